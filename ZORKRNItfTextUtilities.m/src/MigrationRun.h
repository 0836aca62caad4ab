// MigrationRun.h - the state of one migration of a text, and what its three
// rules share: the lookups, the word buffer and the hand-over of pieces.
//
//   zorkrn::MigrationRun run(text, noSubsts, substs, &Write, protectedMode);
//   run.Scan();
//   run.HandOverRest(alwaysOutput);
#ifndef ZORKRN_MIGRATIONRUN_H
#define ZORKRN_MIGRATIONRUN_H

#include "ClassNameLandmarks.h"
#include "WordIndex.h"
#include "ZORKRNItfTextUtilities.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

class ZORKRNLetterAndItf;
class ZORKRNWordToReplace;
class ZORSysSimpleHashTable;

namespace zorkrn {

// A word of this many characters or more is passed over unchanged.
constexpr std::size_t kWordBufferSize = 4096;
// The output function takes an int length: longer runs go in several pieces.
constexpr std::size_t kLongestPiece = INT_MAX;

// The prefix of an interface's name; the other constant pieces of the
// replacements are the landmarks (ClassNameLandmarks.h).
inline constexpr char kZoriPiece[] = "ZORI";

class MigrationRun {
public:
    typedef void (*Output)(const char*, int);

    MigrationRun(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                 const ZORSysSimpleHashTable& iSubstHTab, Output iOutput, unsigned char iProtectedMode,
                 std::size_t iLongestPiece = kLongestPiece);
    MigrationRun(const MigrationRun&) = delete;
    MigrationRun& operator=(const MigrationRun&) = delete;

    // Each replacement, once handed over, is also told to iTrace.
    void SetTrace(ZORKRNTraceFunction iTrace, void* ioContext)
    {
        _pTrace = iTrace;
        _pTraceContext = ioContext;
    }

    // Scan returns after the rule at which iStop became true, before the
    // rest of the text.
    void StopOnceSet(const bool& iStop) { _pStop = &iStop; }

    // Walks the text word by word and hands every replacement over.
    void Scan();
    // The end call: the rest from the flush position, when anything was
    // replaced or iAlways is set.
    void HandOverRest(bool iAlways);

    // -- for the rules ---------------------------------------------------
    bool ProtectedMode() const { return _ProtectedMode; }
    // "VRN" for a protected letter or in protected mode, else "KRN".
    const char* TagPiece(const ZORKRNLetterAndItf& iLetter) const;

    // The head of the chain keyed by the word iWord.., or null; for a word
    // whose probe may be a key.
    ZORKRNWordToReplace* FindChain(const WordIndex::WordProbe& iProbe, const char* iWord) const
    {
        return _Index.FindKey(iProbe, iWord);
    }
    // The letter the word names (whole, behind its prefix, behind its Create
    // marker), unless the no-substitution table holds it.
    LetterMatch FindLetterToRename(const char* iWord, std::size_t iLength, const ClassNameLandmarks& iMarks);

    // Starts a replacement at iStart: hands over the pending text before it.
    void BeginReplacement(const char* iStart);
    // A NUL-terminated piece of a replacement.
    void HandOverPiece(const char* iPiece) { _Output(iPiece, -1); }
    // A piece of the caller's text, with its length (one call when empty).
    void HandOverTextPiece(const char* iBegin, const char* iEnd);
    // Ends a replacement: the text up to iEnd counts as handed over.
    void EndReplacement(const char* iEnd) { _pFlush = iEnd; }
    // Tells the trace function, if any, what a rule did with iOld..iOldEnd.
    void Trace(ZORKRNRule iRule, const char* iOld, const char* iOldEnd, const ZORKRNLetterAndItf* iLetter,
               const ZORKRNWordToReplace* iRecord, ZORKRNMatchedText iMatched = ZORKRNNoMatchedText) const
    {
        if (_pTrace != nullptr)
            _pTrace(ZORKRNReplacement{iRule, iOld, iOldEnd, iLetter, iRecord, iMatched}, _pTraceContext);
    }
    // What the letter rule found for the word it replaced last, which the
    // word buffer still holds: a class name tends to recur in a text, and
    // the same word again gives the same replacement without a lookup.
    struct LetterReplacement {
        std::size_t _Length = 0;  // of the word; 0 while there is none
        ZORKRNLetterAndItf* _pLetter = nullptr;
        bool _AlwaysZor = false;                           // a creation name's prefix piece
        std::size_t _RestOffset = 0;                       // where the rest piece begins in the word
        ZORKRNMatchedText _Matched = ZORKRNNoMatchedText;  // for the trace
    };
    // The last letter replacement when iWord is its word, else null.
    const LetterReplacement* LastLetterReplacement(const char* iWord, std::size_t iLength) const
    {
        return _LastLetter._Length == iLength && std::memcmp(_WordBuffer, iWord, iLength) == 0 ? &_LastLetter
                                                                                               : nullptr;
    }
    // Copies iWord to the word buffer and keeps iReplacement as its last
    // letter replacement.
    void KeepLetterReplacement(const char* iWord, const LetterReplacement& iReplacement)
    {
        CopyToWordBuffer(iWord, iReplacement._Length);
        _LastLetter = iReplacement;
    }
    const char* WordBuffer() const { return _WordBuffer; }

private:
    // A NUL-terminated copy of the word in the word buffer.
    void CopyToWordBuffer(const char* iWord, std::size_t iLength);
    // The rules for a word that passed the index's first test: where the
    // scan goes on, or null once the run is to stop.
    [[gnu::noinline]] const char* ProbeAndApplyRules(const WordIndex::WordProber& iIndex, const char* iWord,
                                                     const char* iWordEnd);
    const char* ApplyRules(const char* iWord, const char* iWordEnd, const WordIndex::WordProbe& iProbe);

    const char* const _pText;
    const char* _pFlush;
    bool _Replaced = false;
    const bool _ProtectedMode;
    const Output _Output;
    const std::size_t _LongestPiece;
    ZORKRNTraceFunction _pTrace = nullptr;
    void* _pTraceContext = nullptr;
    const bool* _pStop = nullptr;
    // Held for the run: which words may be a key, and the letters.
    const WordIndex::Holder _IndexHolder;
    const WordIndex& _Index;
    LetterReplacement _LastLetter;
    char _WordBuffer[kWordBufferSize];
};

// The three rules, in the order the scan tries them. Each gives the position
// where the scan goes on.
//
// At "new" followed by a blank: the new rule, always.
const char* ApplyNewRule(MigrationRun& ioRun, const char* iNew);
// At a word that may be a key (iProbe: the index's probe of it): the end of
// the replaced text, or null when no record matches.
const char* ApplySubstitutionRule(MigrationRun& ioRun, const char* iWord, std::size_t iLength,
                                  const WordIndex::WordProbe& iProbe);
// At a word that the substitution rule left: replaces it or not.
void ApplyLetterRule(MigrationRun& ioRun, const char* iWord, std::size_t iLength);

}  // namespace zorkrn

#endif
