// param_scanner_fuzzer.cpp - scans arbitrary parameter texts.
//
// The text is copied into a buffer of exactly its size and a NUL, so ASan
// sees any read past the text. The receiver checks that every field lies
// inside the scanned text, has the shape its section allows, and that the
// entries arrive in text order.
#include "KeywordCharClass.h"
#include "ParamFileScanner.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Larger inputs only slow the search down: the scanner's cost is linear.
const size_t kMaxInputSize = 64 * 1024;

void Require(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

class CheckingReceiver : public ZORKRNParamReader {
public:
    CheckingReceiver(const char* iText, const char* iEnd) : _pText(iText), _pEnd(iEnd), _pLastEnd(iText) {}

    void AddFramework(const char* iField1, int iLength1, const char* iField2, int iLength2,
                      const char* iField3, int iLength3) override
    {
        RequireFirstField(iField1, iLength1);
        RequireField(iField2, iLength2);
        Require(IsKeywordRun(iField2, iLength2));
        RequireField(iField3, iLength3);
        for (int i = 0; i < iLength3; ++i)
            Require(zorkrn::IsKeywordByte(iField3[i]) || iField3[i] == '+');
    }
    void AddLetter(const char* iName, int iLength, unsigned char iInterfaced, unsigned char iPublic) override
    {
        RequireFirstField(iName, iLength);
        Require(iInterfaced <= 1 && iPublic <= 1);
    }
    void AddNoSubst(const char* iName, int iLength) override { RequireFirstField(iName, iLength); }
    void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) override
    {
        RequireEntryStart(iWord);
        RequireField(iWord, iLength);
        Require(zorkrn::IsKeywordByte(iWord[0]) && HasNoBlankOrLineEnd(iWord, iLength));
        RequireField(iNewWord, iNewLength);
        Require(HasNoBlankOrLineEnd(iNewWord, iNewLength));
    }

private:
    // Each entry begins in the first column, behind every earlier field.
    void RequireEntryStart(const char* iField)
    {
        Require(iField >= _pLastEnd);
        Require(iField == _pText || iField[-1] == '\n');
    }
    void RequireFirstField(const char* iField, int iLength)
    {
        RequireEntryStart(iField);
        RequireField(iField, iLength);
        Require(iLength <= LineSize && IsKeywordRun(iField, iLength));
    }
    void RequireField(const char* iField, int iLength)
    {
        Require(iLength >= 1);
        Require(iField >= _pLastEnd && iField + iLength <= _pEnd);
        _pLastEnd = iField + iLength;
    }
    static bool IsKeywordRun(const char* iField, int iLength)
    {
        for (int i = 0; i < iLength; ++i) {
            if (!zorkrn::IsKeywordByte(iField[i]))
                return false;
        }
        return true;
    }
    static bool HasNoBlankOrLineEnd(const char* iField, int iLength)
    {
        for (int i = 0; i < iLength; ++i) {
            if (zorkrn::IsBlank(iField[i]) || iField[i] == '\n')
                return false;
        }
        return true;
    }

    const char* _pText;
    const char* _pEnd;
    const char* _pLastEnd;
};

// A header that names no section is a keyword run behind a bracket in the
// first column, and the section that stays is one of the five or none.
class CheckingObserver : public zorkrn::ParamScanObserver {
public:
    CheckingObserver(const char* iText, const char* iEnd) : _pText(iText), _pEnd(iEnd) {}

    void AddUnknownHeader(const char* iName, int iLength, const char* iCurrentSection) override
    {
        Require(iName > _pText && iName + iLength < _pEnd && iLength >= 1);
        Require(iName[-1] == '[' && iName[iLength] == ']');
        Require(iName - 1 == _pText || iName[-2] == '\n');
        for (int i = 0; i < iLength; ++i)
            Require(zorkrn::IsKeywordByte(iName[i]));
        Require(iCurrentSection == nullptr || std::strcmp(iCurrentSection, "framework") == 0 ||
                std::strcmp(iCurrentSection, "interfaced") == 0 ||
                std::strcmp(iCurrentSection, "renamed") == 0 ||
                std::strcmp(iCurrentSection, "letter_no_subst") == 0 ||
                std::strcmp(iCurrentSection, "subst") == 0);
    }

private:
    const char* _pText;
    const char* _pEnd;
};

// The line-end rule the straightforward way, to compare against.
std::string WithoutCarriageReturnsBeforeNewlines(const std::string& iText)
{
    std::string kept;
    for (size_t i = 0; i < iText.size(); ++i) {
        if (!(iText[i] == '\r' && i + 1 < iText.size() && iText[i + 1] == '\n'))
            kept += iText[i];
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize > kMaxInputSize)
        return 0;
    std::unique_ptr<char[]> buffer(new char[iSize + 1]);
    char* const text = buffer.get();
    std::memcpy(text, iData, iSize);
    const int length = zorkrn::DropCarriageReturnsBeforeNewlines(text, static_cast<int>(iSize));
    Require(length >= 0 && std::string(text, static_cast<size_t>(length)) ==
                               WithoutCarriageReturnsBeforeNewlines(
                                   std::string(reinterpret_cast<const char*>(iData), iSize)));
    text[length] = '\0';

    const char* const end = text + std::strlen(text);
    CheckingReceiver receiver(text, end);
    CheckingObserver observer(text, end);
    const zorkrn::ParamScanResult result = zorkrn::ScanParamText(text, receiver, &observer);
    Require((result._pFault != nullptr) == result.IsSyntaxError());
    if (result.IsSyntaxError()) {
        Require(result._pExcerptStart >= text && result._pExcerptStart <= result._pErrorAt);
        Require(result._pErrorAt <= end);
        FillLine(result._pExcerptStart, 0);
        Require(std::strlen(Line) <= static_cast<size_t>(LineSize));
    } else {
        Require(result._pExcerptStart == nullptr);
    }
    return 0;
}
