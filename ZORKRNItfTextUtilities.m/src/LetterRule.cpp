// LetterRule.cpp - the class name of a letter becomes "ZOR" or "ZORI", the
// tag "KRN" or "VRN", and the rest of the name: ZORBody -> ZORIKRNBody.
#include "ClassNameLandmarks.h"
#include "MigrationRun.h"
#include "ZORKRNLetterAndItf.h"

namespace zorkrn {

namespace {

// "ZORI" for an interfaced letter, but a creation name found by the whole
// word or behind its Create marker only ever gets "ZOR".
const char* PrefixPiece(const ZORKRNLetterAndItf& iLetter, const ClassNameLandmarks& iMarks,
                        const char* iMatched)
{
    if (iMarks._pAfterCreate != nullptr && iMatched != iMarks._pAfterPrefix)
        return kZorPiece;
    return iLetter._Interfaced != 0 ? kZoriPiece : kZorPiece;
}

// The old prefix and a tag behind it are dropped; a word without a prefix
// (it has a Create marker) stays whole.
const char* RestStart(const char* iWord, const ClassNameLandmarks& iMarks)
{
    if (iMarks._pAfterTag != nullptr && iMarks._pAfterCreate == nullptr)
        return iMarks._pAfterTag;
    if (iMarks._pAfterPrefix != nullptr)
        return iMarks._pAfterPrefix;
    return iWord;
}

}  // namespace

void ApplyLetterRule(MigrationRun& ioRun, const char* iWord, std::size_t iLength)
{
    const ClassNameLandmarks marks = CutLandmarks(iWord);
    const LetterMatch match = ioRun.FindLetterToRename(iWord, iLength, marks);
    if (match._pLetter == nullptr)
        return;
    // Prefix, tag and Create marker: already a migrated creation name.
    if (marks._pAfterPrefix != nullptr && marks._pAfterTag != nullptr && marks._pAfterCreate != nullptr)
        return;

    const char* const restInBuffer =
        ioRun.CopyToWordBuffer(iWord, iLength) + (RestStart(iWord, marks) - iWord);
    ioRun.BeginReplacement(iWord);
    ioRun.HandOverPiece(PrefixPiece(*match._pLetter, marks, match._pMatched));
    ioRun.HandOverPiece(ioRun.TagPiece(*match._pLetter));
    ioRun.HandOverPiece(restInBuffer);
    ioRun.EndReplacement(iWord + iLength);
    ioRun.Trace(ZORKRNLetterRule, iWord, iWord + iLength, match._pLetter, nullptr, match._Matched);
}

}  // namespace zorkrn
