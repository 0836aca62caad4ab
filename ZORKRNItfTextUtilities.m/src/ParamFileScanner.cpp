// ParamFileScanner.cpp - the one-pass scanner of parameter texts.
#include "ParamFileScanner.h"

#include "KeywordCharClass.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"

#include <cstring>

namespace zorkrn {
namespace {

enum class Section { None, Framework, Interfaced, Renamed, LetterNoSubst, Subst };

struct SectionName {
    const char* _Name;
    Section _Section;
};

const SectionName kSectionNames[] = {
    {"framework", Section::Framework},
    {"interfaced", Section::Interfaced},
    {"renamed", Section::Renamed},
    {"letter_no_subst", Section::LetterNoSubst},
    {"subst", Section::Subst},
};

int LengthBetween(const char* iBegin, const char* iEnd) { return static_cast<int>(iEnd - iBegin); }

// Passes the one or more blanks that separate two fields; false when the
// cursor stands on no blank.
bool PassBlanks(const char*& ioCursor)
{
    if (!IsBlank(*ioCursor))
        return false;
    SkipSpaces(ioCursor);
    return true;
}

class Scanner {
public:
    Scanner(const char* iText, ZORKRNParamReader& ioReader)
        : _p(iText), _pLineStart(iText), _Reader(ioReader)
    {
    }

    ParamScanResult Run();

private:
    enum class State { Normal, BlockComment, LineComment };
    // What stood just before the current character: the first column
    // follows a newline, and a block comment ends at a star and a slash.
    enum class Mark { Newline, Star, Other };

    bool StepNormal();
    void StepBlockComment();
    void StepLineComment();
    void PassNewline(Mark iMark);
    bool ScanHeader();
    bool ScanEntry();
    bool ScanFramework(const char* iFirst, const char* iFirstEnd);
    bool ScanLetter(const char* iFirst, const char* iFirstEnd, unsigned char iInterfaced);
    bool ScanNoSubst(const char* iFirst, const char* iFirstEnd);
    bool ScanSubst(const char* iFirst);
    bool Fail(const char* iAt, const char* iExcerptStart);
    bool Fail(const char* iAt) { return Fail(iAt, _pLineStart); }

    const char* _p;
    const char* _pLineStart;
    ZORKRNParamReader& _Reader;
    State _State = State::Normal;
    Section _Section = Section::None;
    Mark _Mark = Mark::Newline;
    ParamScanResult _Result = {nullptr, nullptr};
};

ParamScanResult Scanner::Run()
{
    while (*_p != '\0') {
        switch (_State) {
        case State::Normal:
            if (!StepNormal())
                return _Result;
            break;
        case State::BlockComment:
            StepBlockComment();
            break;
        case State::LineComment:
            StepLineComment();
            break;
        }
    }
    return _Result;
}

bool Scanner::StepNormal()
{
    const char c = *_p;
    if (c == '/') {
        if (_p[1] != '*' && _p[1] != '/')
            return Fail(_p, _p);
        _State = _p[1] == '*' ? State::BlockComment : State::LineComment;
        _p += 2;
        _Mark = Mark::Other;
        return true;
    }
    if (c == '[')
        return ScanHeader();
    if (IsKeywordByte(c))
        return ScanEntry();
    if (IsBlank(c)) {
        ++_p;
        _Mark = Mark::Other;
        return true;
    }
    if (c == '\n') {
        PassNewline(Mark::Newline);
        return true;
    }
    return Fail(_p);
}

void Scanner::StepBlockComment()
{
    const char c = *_p;
    if (c == '/' && _Mark == Mark::Star) {
        ++_p;
        _Mark = Mark::Other;
        _State = State::Normal;
    } else if (c == '\n') {
        // A header or an entry may not follow a comment on its line, so the
        // line after a newline inside a comment does not start a first column.
        PassNewline(Mark::Other);
    } else {
        ++_p;
        _Mark = c == '*' ? Mark::Star : Mark::Other;
    }
}

void Scanner::StepLineComment()
{
    if (*_p == '\n') {
        PassNewline(Mark::Newline);
        _State = State::Normal;
    } else {
        ++_p;
    }
}

void Scanner::PassNewline(Mark iMark)
{
    ++_p;
    _pLineStart = _p;
    _Mark = iMark;
}

bool Scanner::ScanHeader()
{
    const char* name = _p + 1;
    const char* nameEnd = name;
    SkipWord(nameEnd);
    if (_Mark != Mark::Newline || nameEnd == name || *nameEnd != ']')
        return Fail(_p);
    const size_t length = static_cast<size_t>(nameEnd - name);
    for (const SectionName& known : kSectionNames) {
        if (std::strlen(known._Name) == length && std::memcmp(known._Name, name, length) == 0)
            _Section = known._Section;
    }
    _p = nameEnd + 1;
    _Mark = Mark::Other;
    return true;
}

bool Scanner::ScanEntry()
{
    const char* first = _p;
    const char* firstEnd = first;
    SkipWord(firstEnd);
    if (_Mark != Mark::Newline || _Section == Section::None || LengthBetween(first, firstEnd) > LineSize)
        return Fail(_p);
    _Mark = Mark::Other;
    switch (_Section) {
    case Section::Framework:
        return ScanFramework(first, firstEnd);
    case Section::Interfaced:
        return ScanLetter(first, firstEnd, 1);
    case Section::Renamed:
        return ScanLetter(first, firstEnd, 0);
    case Section::LetterNoSubst:
        return ScanNoSubst(first, firstEnd);
    case Section::Subst:
        return ScanSubst(first);
    case Section::None:
        break;
    }
    return Fail(_p);
}

bool Scanner::ScanFramework(const char* iFirst, const char* iFirstEnd)
{
    const char* cursor = iFirstEnd;
    if (!PassBlanks(cursor))
        return Fail(cursor);
    const char* second = cursor;
    SkipWord(cursor);
    if (cursor == second)
        return Fail(cursor);
    const char* secondEnd = cursor;
    // The third field may touch the second only through a leading plus sign.
    SkipSpaces(cursor);
    const char* third = cursor;
    while (IsKeywordByte(*cursor) || *cursor == '+')
        ++cursor;
    if (cursor == third)
        return Fail(cursor);
    _Reader.AddFramework(iFirst, LengthBetween(iFirst, iFirstEnd), second, LengthBetween(second, secondEnd),
                         third, LengthBetween(third, cursor));
    _p = cursor;
    return true;
}

bool Scanner::ScanLetter(const char* iFirst, const char* iFirstEnd, unsigned char iInterfaced)
{
    const char* cursor = iFirstEnd;
    if (!PassBlanks(cursor))
        return Fail(cursor);
    const char* visibility = cursor;
    SkipWord(cursor);
    unsigned char isPublic = 0;
    if (!SetPubItfOrProItf(visibility, LengthBetween(visibility, cursor), isPublic))
        return Fail(visibility);
    _Reader.AddLetter(iFirst, LengthBetween(iFirst, iFirstEnd), iInterfaced, isPublic);
    _p = cursor;
    return true;
}

bool Scanner::ScanNoSubst(const char* iFirst, const char* iFirstEnd)
{
    _Reader.AddNoSubst(iFirst, LengthBetween(iFirst, iFirstEnd));
    _p = iFirstEnd;
    return true;
}

bool Scanner::ScanSubst(const char* iFirst)
{
    // Both fields run to the next blank or line end, whatever they hold.
    const char* cursor = iFirst;
    SkipNonSpaces(cursor);
    const char* wordEnd = cursor;
    if (!PassBlanks(cursor))
        return Fail(cursor);
    const char* newWord = cursor;
    SkipNonSpaces(cursor);
    if (cursor == newWord)
        return Fail(cursor);
    _Reader.AddSubst(iFirst, LengthBetween(iFirst, wordEnd), newWord, LengthBetween(newWord, cursor));
    _p = cursor;
    return true;
}

bool Scanner::Fail(const char* iAt, const char* iExcerptStart)
{
    _Result._pErrorAt = iAt;
    _Result._pExcerptStart = iExcerptStart;
    return false;
}

}  // namespace

ParamScanResult ScanParamText(const char* iText, ZORKRNParamReader& ioReader)
{
    return Scanner(iText, ioReader).Run();
}

int DropCarriageReturnsBeforeNewlines(char* ioText, int iLength)
{
    // Most files hold no carriage return at all: one memchr finds that out.
    const char* const end = ioText + iLength;
    const char* from = static_cast<const char*>(std::memchr(ioText, '\r', static_cast<size_t>(iLength)));
    if (from == nullptr)
        return iLength;
    char* to = ioText + (from - ioText);
    // Each piece runs from one carriage return to the next; the return is
    // kept unless a newline follows it.
    while (from < end) {
        const char* keepFrom = (from + 1 < end && from[1] == '\n') ? from + 1 : from;
        const char* next =
            static_cast<const char*>(std::memchr(from + 1, '\r', static_cast<size_t>(end - from - 1)));
        if (next == nullptr)
            next = end;
        const size_t kept = static_cast<size_t>(next - keepFrom);
        std::memmove(to, keepFrom, kept);
        to += kept;
        from = next;
    }
    return static_cast<int>(to - ioText);
}

}  // namespace zorkrn
