// MigrationRun.cpp - the scan of one text and the services its rules share.
#include "MigrationRun.h"

#include "KeywordCharClass.h"
#include "WordScan.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <cstring>

namespace zorkrn {

namespace {

bool IsNewBeforeBlank(const char* iWord, std::size_t iLength)
{
    return iLength == sizeof kNewWord - 1 && SkipLiteral(iWord, kNewWord) != nullptr &&
           IsBlank(iWord[iLength]);
}

// A word with a prefix or a Create marker begins with the first letter of a
// prefix, a tag or the Create marker; the words that reached the rules only
// as possible keys skip the letter rule here.
bool MayNameALetter(char iFirst)
{
    return iFirst == kZorPrefix[0] || iFirst == kHydPrefix[0] || iFirst == kCreateMarker[0] ||
           iFirst == kKrnTag[0] || iFirst == kGmTag[0];
}

}  // namespace

MigrationRun::MigrationRun(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                           const ZORSysSimpleHashTable& iSubstHTab, Output iOutput,
                           unsigned char iProtectedMode, std::size_t iLongestPiece)
    : _pText(iText),
      _pFlush(iText),
      _ProtectedMode(iProtectedMode != 0),
      _Output(iOutput),
      _LongestPiece(iLongestPiece),
      _IndexHolder(
          WordIndex::For(iSubstHTab, ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR, iNoSubstHTab)),
      _Index(*_IndexHolder)
{
}

void MigrationRun::Scan()
{
    ChunkWordWalk words(_pText);
    const WordIndex::WordProber index = _Index.ProberFor(_pText);
    words.Walk([this, &index](const char* iWord, const char* iWordEnd, std::uint32_t iFirst) {
        // Nearly every word is no key, not "new" and names no letter: the
        // index's first test says so, and the walk goes on behind it.
        if (!index.MayStart(iFirst, static_cast<std::size_t>(iWordEnd - iWord)))
            return iWordEnd;
        return ProbeAndApplyRules(index, iWord, iWordEnd);
    });
}

// Out of the scan's loop, which then keeps its registers for the word walk
// and the first test: the words that pass it are few.
const char* MigrationRun::ProbeAndApplyRules(const WordIndex::WordProber& iIndex, const char* iWord,
                                             const char* iWordEnd)
{
    const WordIndex::WordProbe probe = iIndex.ProbeFurther(iWord, iWordEnd);
    if (!probe._MayStartReplacement)
        return iWordEnd;
    const char* const resume = ApplyRules(iWord, iWordEnd, probe);
    return (_pStop != nullptr && *_pStop) ? nullptr : resume;
}

// The rules in their order, for a word that the index did not rule out;
// gives the position where the scan goes on. iProbe is the index's probe of
// the word.
const char* MigrationRun::ApplyRules(const char* iWord, const char* iWordEnd,
                                     const WordIndex::WordProbe& iProbe)
{
    const std::size_t length = static_cast<std::size_t>(iWordEnd - iWord);
    if (IsNewBeforeBlank(iWord, length))
        return ApplyNewRule(*this, iWord);
    // No key and no cut name is that long: nothing to look up.
    if (length >= kWordBufferSize)
        return iWordEnd;
    if (iProbe._MayBeKey)
        if (const char* const replacedEnd = ApplySubstitutionRule(*this, iWord, length, iProbe))
            return replacedEnd;
    if (MayNameALetter(*iWord))
        ApplyLetterRule(*this, iWord, length);
    return iWordEnd;
}

void MigrationRun::HandOverRest(bool iAlways)
{
    if (_Replaced || iAlways)
        _Output(_pFlush, -1);
}

const char* MigrationRun::TagPiece(const ZORKRNLetterAndItf& iLetter) const
{
    return (_ProtectedMode || iLetter._Public == 0) ? kVrnTag : kKrnTag;
}

// The letters come from the index, which has already asked the
// no-substitution table about each one.
LetterMatch MigrationRun::FindLetterToRename(const char* iWord, std::size_t iLength,
                                             const ClassNameLandmarks& iMarks)
{
    bool notToSubst = false;
    const LetterMatch match =
        FindLetterOfWord(iWord, iLength, iMarks, [this, &notToSubst](const char* iText, int iTextLength) {
            const WordIndex::Letter* const found = _Index.FindLetter(iText, iText + iTextLength, _pText);
            if (found == nullptr)
                return static_cast<ZORKRNLetterAndItf*>(nullptr);
            notToSubst = found->_NotToSubst;
            return found->_pLetter;
        });
    return notToSubst ? LetterMatch() : match;
}

void MigrationRun::BeginReplacement(const char* iStart)
{
    // An empty pending text gives no call.
    if (iStart != _pFlush)
        HandOverTextPiece(_pFlush, iStart);
    _Replaced = true;
}

void MigrationRun::HandOverTextPiece(const char* iBegin, const char* iEnd)
{
    // The output function takes an int length: a longer run goes in pieces.
    while (static_cast<std::size_t>(iEnd - iBegin) > _LongestPiece) {
        _Output(iBegin, static_cast<int>(_LongestPiece));
        iBegin += _LongestPiece;
    }
    _Output(iBegin, static_cast<int>(iEnd - iBegin));
}

void MigrationRun::CopyToWordBuffer(const char* iWord, std::size_t iLength)
{
    std::memcpy(_WordBuffer, iWord, iLength);
    _WordBuffer[iLength] = '\0';
}

}  // namespace zorkrn
