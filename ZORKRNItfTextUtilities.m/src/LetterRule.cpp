// LetterRule.cpp - the class name of a letter becomes "ZOR" or "ZORI", the
// tag "KRN" or "VRN", and the rest of the name: ZORBody -> ZORIKRNBody.
#include "ClassNameLandmarks.h"
#include "MigrationRun.h"
#include "ZORKRNLetterAndItf.h"

namespace zorkrn {

namespace {

// A creation name found by the whole word or behind its Create marker only
// ever gets "ZOR" as its prefix piece.
bool AlwaysZor(const ClassNameLandmarks& iMarks, const char* iMatched)
{
    return iMarks._pAfterCreate != nullptr && iMatched != iMarks._pAfterPrefix;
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

// The replacement of the letter's word, as the word buffer holds it: "ZOR"
// or "ZORI", the tag, the rest of the name.
void HandOver(MigrationRun& ioRun, const char* iWord, const MigrationRun::LetterReplacement& iReplacement)
{
    const ZORKRNLetterAndItf& letter = *iReplacement._pLetter;
    ioRun.BeginReplacement(iWord);
    ioRun.HandOverPiece(!iReplacement._AlwaysZor && letter._Interfaced != 0 ? kZoriPiece : kZorPrefix);
    ioRun.HandOverPiece(ioRun.TagPiece(letter));
    ioRun.HandOverPiece(ioRun.WordBuffer() + iReplacement._RestOffset);
    ioRun.EndReplacement(iWord + iReplacement._Length);
    ioRun.Trace(ZORKRNLetterRule, iWord, iWord + iReplacement._Length, iReplacement._pLetter, nullptr,
                iReplacement._Matched);
}

}  // namespace

void ApplyLetterRule(MigrationRun& ioRun, const char* iWord, std::size_t iLength)
{
    if (const MigrationRun::LetterReplacement* const last = ioRun.LastLetterReplacement(iWord, iLength)) {
        HandOver(ioRun, iWord, *last);
        return;
    }
    const ClassNameLandmarks marks = CutLandmarks(iWord);
    const LetterMatch match = ioRun.FindLetterToRename(iWord, iLength, marks);
    if (match._pLetter == nullptr)
        return;
    // Prefix, tag and Create marker: already a migrated creation name.
    if (marks._pAfterPrefix != nullptr && marks._pAfterTag != nullptr && marks._pAfterCreate != nullptr)
        return;

    const MigrationRun::LetterReplacement replacement{
        iLength, match._pLetter, AlwaysZor(marks, match._pMatched),
        static_cast<std::size_t>(RestStart(iWord, marks) - iWord), match._Matched};
    ioRun.KeepLetterReplacement(iWord, replacement);
    HandOver(ioRun, iWord, replacement);
}

}  // namespace zorkrn
