// LookupMemos.h - what the word lookups of the migrations on one thread gave,
// kept from one call to the next.
//
// Each memo remembers the stamps of the tables its results come from; a run
// renews them first thing, and a memo whose tables changed starts empty.
// Tables do not change during a run, so once per run is enough.
//
//   memos.Renew(substHTab, letterHTab, noSubstHTab);
//   if (memos._KeyMisses.Contains(key)) ...
#ifndef ZORKRN_LOOKUPMEMOS_H
#define ZORKRN_LOOKUPMEMOS_H

#include "ClassNameLandmarks.h"
#include "KeyMissMemo.h"
#include "WordMemo.h"
#include "ZORSysSimpleHashTable.h"

#include <cstddef>

namespace zorkrn {

// What the letter lookups gave for a word: the letter to rename, or null,
// and where in the word its cut name begins.
struct LetterFound {
    ZORKRNLetterAndItf* _pLetter;
    std::size_t _MatchedOffset;

    static LetterFound Of(const LetterMatch& iMatch, const char* iWord)
    {
        return {iMatch._pLetter, iMatch._pLetter == nullptr ? 0 : static_cast<std::size_t>(iMatch._pMatched - iWord)};
    }
    LetterMatch InWord(const char* iWord) const
    {
        return _pLetter == nullptr ? LetterMatch() : LetterMatch{_pLetter, iWord + _MatchedOffset};
    }
};

struct LookupMemos {
    typedef WordMemo<LetterFound, 12> LetterMemo;

    // Clears each memo whose tables are not those, unchanged, of the last run.
    void Renew(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
               const ZORSysSimpleHashTable& iNoSubstHTab)
    {
        if (_SubstStamp != iSubstHTab.GetStamp()) {
            _KeyMisses.Clear();
            _SubstStamp = iSubstHTab.GetStamp();
        }
        if (_LetterStamp != iLetterHTab.GetStamp() || _NoSubstStamp != iNoSubstHTab.GetStamp()) {
            _KnownLetters.Clear();
            _LetterStamp = iLetterHTab.GetStamp();
            _NoSubstStamp = iNoSubstHTab.GetStamp();
        }
    }

    // The short words that are no substitution key.
    KeyMissMemo _KeyMisses;
    // The letter to rename for short words, after the no-substitution check.
    LetterMemo _KnownLetters;
    // No table has stamp 0: fresh memos match no table.
    unsigned long long _SubstStamp = 0;
    unsigned long long _LetterStamp = 0;
    unsigned long long _NoSubstStamp = 0;
};

}  // namespace zorkrn

#endif
