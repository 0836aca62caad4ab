// ZORKRNReplaceParamReader.cpp - the receiver that fills the migration tables
// from the entries of a parameter file.
#include "ZORKRNReplaceParamReader.h"

#include "ClassNameLandmarks.h"
#include "FatalReportPlaces.h"
#include "SubstChainEnd.h"
#include "ZORFatalError.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <cstdio>
#include <cstring>

// Sorts the entries of a parameter file into three places: letters go to the process-wide letter
// table, substitutions to the caller's table, and the names of letters to leave alone to a list in
// the reader. Substitutions that share a leading keyword hang as a chain from one table entry. The
// listed names are resolved to letters only by FillLetterNotToSubstHTab, so it must run after the
// entries have been read. The substitution table is held by address and must outlive the reading.
ZORKRNReplaceParamReader::ZORKRNReplaceParamReader(const char* iParamFileName,
                                                   ZORSysSimpleHashTable& ioSubstHTab)
    : _ParamFileName(iParamFileName), _SubstHTab(&ioSubstHTab)
{
}

ZORKRNReplaceParamReader::~ZORKRNReplaceParamReader() { _SubstHTab = nullptr; }

void ZORKRNReplaceParamReader::AddFramework(const char*, int, const char*, int, const char*, int) {}

void ZORKRNReplaceParamReader::AddLetter(const char* iName, int iLength, unsigned char iInterfaced,
                                         unsigned char iPublic)
{
    ZORKRNLetterAndItf::AddLetter(_ParamFileName, iName, iLength, iInterfaced, iPublic);
}

// Only the name is kept here, so it may come before the entry that declares its letter.
void ZORKRNReplaceParamReader::AddNoSubst(const char* iName, int iLength)
{
    FillLine(iName, iLength);
    _LetterNoSubstList.Append(ZORString(Line));
}

void ZORKRNReplaceParamReader::AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength)
{
    ZORKRNWordToReplace* const record = new ZORKRNWordToReplace(iWord, iLength, iNewWord, iNewLength);
    if (record->_Keyword1.GetLengthInChar() == 0) {
        // The record's constructor left the new word in Line, so the word to replace is put back
        // for the message.
        FillLine(iWord, iLength);
        std::fprintf(stderr, "Parameter file %s: the word to replace %s doesn't begin with a C++ keyword\n",
                     static_cast<const char*>(_ParamFileName), Line);
        delete record;
        return;
    }
    if (_SubstHTab->Insert(record) != 0)
        return;
    // A head with the same key is in the table: the record joins its chain.
    ZORKRNWordToReplace* const head = static_cast<ZORKRNWordToReplace*>(_SubstHTab->Locate(record));
    if (head == nullptr)
        ZORFatalError("AssertionFailed:pWordToReplace2 != NULL", nullptr, nullptr, nullptr,
                      zorkrn::kLostChainHead._SourceFile, zorkrn::kLostChainHead._Line);
    zorkrn::AppendToChain(*this, head, record);
}

// The name is tried whole first, less a leading "ZOR": "ZORFoo" looks up "Foo". Only if that fails
// is a leading create marker skipped too, so a letter whose own name begins with the marker wins.
ZORKRNLetterAndItf* FindLetterNotToSubst(const char* iName)
{
    const char* const afterZor = zorkrn::SkipLiteral(iName, zorkrn::kZorPrefix);
    const char* const rest = afterZor != nullptr ? afterZor : iName;
    ZORString probe(rest);
    ZORKRNLetterAndItf* letter = ZORKRNLetterAndItf::FindLetterWithCutName(probe);
    const char* const afterCreate = zorkrn::SkipLiteral(rest, zorkrn::kCreateMarker);
    if (letter == nullptr && afterCreate != nullptr) {
        probe = afterCreate;
        letter = ZORKRNLetterAndItf::FindLetterWithCutName(probe);
    }
    return letter;
}

void ZORKRNReplaceParamReader::FillLetterNotToSubstHTab(ZORSysSimpleHashTable& ioNoSubstHTab) const
{
    // Emptied first, so a second call rebuilds the table from the whole list.
    ioNoSubstHTab.RemoveAll();
    // The list counts from 1, hence the inclusive bound.
    for (int index = 1; index <= _LetterNoSubstList.Size(); ++index) {
        const ZORString& name = _LetterNoSubstList[index];
        ZORKRNLetterAndItf* const letter = FindLetterNotToSubst(name);
        if (letter != nullptr)
            ioNoSubstHTab.Insert(letter);  // a letter named twice stays in once
        else
            std::fprintf(stderr, "Parameter file %s: the letter %s is not known\n",
                         static_cast<const char*>(_ParamFileName), static_cast<const char*>(name));
    }
}
