// SubstitutionRule.cpp - a word whose chain holds a record that matches the
// text there is replaced by that record's new word: GetBody() -> GetShape().
#include "MigrationRun.h"
#include "ZORKRNWordToReplace.h"

#include <cstring>
#include <string>

namespace zorkrn {

namespace {

// A record of the word's length holds exactly the word (its key equals the
// word); a longer one matches when the text goes on as it says. strncmp stops
// at the text's NUL, which no record holds.
bool Matches(const ZORKRNWordToReplace& iRecord, const char* iWord, std::size_t iLength)
{
    const ZORString& wordToReplace = iRecord._WordToReplace;
    const std::size_t recordLength = static_cast<std::size_t>(wordToReplace.GetLengthInChar());
    return recordLength == iLength ||
           std::strncmp(iWord, static_cast<const char*>(wordToReplace), recordLength) == 0;
}

// The first matching record of the chain, or in protected mode the last one.
const ZORKRNWordToReplace* FindWinner(const ZORKRNWordToReplace* iHead, const char* iWord,
                                      std::size_t iLength, bool iProtectedMode)
{
    const ZORKRNWordToReplace* winner = nullptr;
    for (const ZORKRNWordToReplace* record = iHead; record != nullptr; record = record->_pNext) {
        if (!Matches(*record, iWord, iLength))
            continue;
        winner = record;
        if (!iProtectedMode)
            break;
    }
    return winner;
}

}  // namespace

}  // namespace zorkrn

const ZORKRNWordToReplace* FindSubstitutionWinner(const char* iWord, std::size_t iLength,
                                                  const ZORSysSimpleHashTable& iSubstHTab,
                                                  unsigned char iProtectedMode)
{
    const std::string key(iWord, iLength);
    const ZORKRNWordToReplace* const head = FindFirstWordToReplace(key.c_str(), iSubstHTab);
    return head == nullptr ? nullptr : zorkrn::FindWinner(head, iWord, iLength, iProtectedMode != 0);
}

namespace zorkrn {

const char* ApplySubstitutionRule(MigrationRun& ioRun, const char* iWord, std::size_t iLength,
                                  const WordIndex::WordProbe& iProbe)
{
    const ZORKRNWordToReplace* const head = ioRun.FindChain(iProbe, iWord);
    if (head == nullptr)
        return nullptr;
    const ZORKRNWordToReplace* const winner = FindWinner(head, iWord, iLength, ioRun.ProtectedMode());
    if (winner == nullptr)
        return nullptr;

    // The replaced text may end inside a later word; the scan goes on there.
    const char* const end = iWord + winner->_WordToReplace.GetLengthInChar();
    ioRun.BeginReplacement(iWord);
    ioRun.HandOverPiece(winner->_NewWord);
    ioRun.EndReplacement(end);
    ioRun.Trace(ZORKRNSubstitutionRule, iWord, end, nullptr, winner);
    return end;
}

}  // namespace zorkrn
