// NewRule.cpp - "new", blanks and the class name of a letter become the name
// of the letter's creation function: new ZORBody -> ZORKRNCreateBody.
#include "ClassNameLandmarks.h"
#include "KeywordCharClass.h"
#include "MigrationRun.h"
#include "WordScan.h"
#include "ZORKRNLetterAndItf.h"

namespace zorkrn {

const char* ApplyNewRule(MigrationRun& ioRun, const char* iNew)
{
    const char* name = iNew + (sizeof kNewWord - 1);
    while (IsBlank(*name))
        ++name;
    const char* const nameEnd = SkipKeywordChars(name);
    if (nameEnd == name)
        return name;  // no word right behind the blanks
    const std::size_t length = static_cast<std::size_t>(nameEnd - name);
    if (length >= kWordBufferSize)
        return nameEnd;

    const ClassNameLandmarks marks = CutLandmarks(name);
    const LetterMatch match = ioRun.FindLetterToRename(name, length, marks);
    if (match._pLetter == nullptr) {
        ioRun.Trace(ZORKRNNewRuleUnchanged, name, nameEnd, nullptr, nullptr);
        return nameEnd;
    }

    // "new" and the blanks are dropped; of the name only a leading "ZOR" is.
    ioRun.BeginReplacement(iNew);
    ioRun.HandOverPiece(kZorPrefix);
    ioRun.HandOverPiece(ioRun.TagPiece(*match._pLetter));
    ioRun.HandOverPiece(kCreateMarker);
    const char* const afterZor = SkipLiteral(name, kZorPrefix);
    ioRun.HandOverTextPiece(afterZor != nullptr ? afterZor : name, nameEnd);
    ioRun.EndReplacement(nameEnd);
    ioRun.Trace(ZORKRNNewRule, iNew, nameEnd, match._pLetter, nullptr, match._Matched);
    return nameEnd;
}

}  // namespace zorkrn
