// ClassNameLandmarks.h - where the prefix, tag and Create marker of a class
// name lie, and the order in which a word is looked up in the letter table.
//
// Shared by CutWord and WordToRename and by the migration engine, so that the
// landmark rules and the lookup order exist once.
//
//   const zorkrn::ClassNameLandmarks marks = zorkrn::CutLandmarks(word);
//   const zorkrn::LetterMatch match = zorkrn::FindLetterOfWord(word, length, marks);
#ifndef ZORKRN_CLASSNAMELANDMARKS_H
#define ZORKRN_CLASSNAMELANDMARKS_H

#include "ZORKRNLetterAndItf.h"
#include "ZORString.h"

#include <cstddef>

namespace zorkrn {

// No cut name is longer: every letter's name was copied through Line.
constexpr std::ptrdiff_t kLongestCutName = 1000;

// Positions just behind each landmark; null where it is absent.
struct ClassNameLandmarks {
    const char* _pAfterPrefix = nullptr;
    const char* _pAfterTag = nullptr;
    const char* _pAfterCreate = nullptr;

    // A word without both is never looked up.
    bool HasPrefixOrCreate() const { return _pAfterPrefix != nullptr || _pAfterCreate != nullptr; }
};

// iText behind iLiteral when iText begins with it, else null. The comparison
// stops at the first differing character, so it never reads past the end of
// a word that is followed by a NUL or by any character the literal lacks.
template <std::size_t N>
inline const char* SkipLiteral(const char* iText, const char (&iLiteral)[N])
{
    for (std::size_t index = 0; index + 1 < N; ++index)
        if (iText[index] != iLiteral[index])
            return nullptr;
    return iText + (N - 1);
}

// The landmarks of iWord: prefix "ZOR", "HYD" or "HYDBRS" at the start, then
// the tag "GM" or "KRN", then "Create", each tried once where the one before
// left off. iWord ends at a NUL or at any non-keyword character; at most its
// first fifteen characters are read.
inline ClassNameLandmarks CutLandmarks(const char* iWord)
{
    ClassNameLandmarks marks;
    const char* cursor = iWord;
    if (const char* afterZor = SkipLiteral(cursor, "ZOR")) {
        cursor = marks._pAfterPrefix = afterZor;
    } else if (const char* afterHyd = SkipLiteral(cursor, "HYD")) {
        const char* afterBrs = SkipLiteral(afterHyd, "BRS");
        cursor = marks._pAfterPrefix = afterBrs != nullptr ? afterBrs : afterHyd;
    }
    const char* afterTag = SkipLiteral(cursor, "GM");
    if (afterTag == nullptr)
        afterTag = SkipLiteral(cursor, "KRN");
    if (afterTag != nullptr)
        cursor = marks._pAfterTag = afterTag;
    marks._pAfterCreate = SkipLiteral(cursor, "Create");
    return marks;
}

// A letter found for a word, and where in the word its cut name begins.
struct LetterMatch {
    ZORKRNLetterAndItf* _pLetter = nullptr;
    const char* _pMatched = nullptr;
    ZORKRNMatchedText _Matched = ZORKRNNoMatchedText;  // which text _pMatched begins
};

// Looks the word iWord of iLength characters up through iFindCutName(text,
// length): whole, then behind its prefix, then behind its Create marker; the
// first letter found wins. A word without prefix and Create marker is not
// looked up at all, nor a text longer than any cut name.
template <typename FindCutName>
inline LetterMatch FindLetterOfWord(const char* iWord, std::size_t iLength, const ClassNameLandmarks& iMarks,
                                    FindCutName&& iFindCutName)
{
    LetterMatch match;
    if (!iMarks.HasPrefixOrCreate())
        return match;
    const char* const end = iWord + iLength;
    const char* const candidates[] = {iWord, iMarks._pAfterPrefix, iMarks._pAfterCreate};
    constexpr ZORKRNMatchedText kCandidates[] = {ZORKRNWholeWordMatched, ZORKRNAfterPrefixMatched,
                                                 ZORKRNAfterCreateMatched};
    for (std::size_t candidate = 0; candidate < 3; ++candidate) {
        const char* const start = candidates[candidate];
        if (start == nullptr || end - start > kLongestCutName)
            continue;
        match._pLetter = iFindCutName(start, static_cast<int>(end - start));
        if (match._pLetter != nullptr) {
            match._pMatched = start;
            match._Matched = kCandidates[candidate];
            return match;
        }
    }
    return match;
}

// The letter table's own lookup, through one probe key reused for every try.
inline LetterMatch FindLetterOfWord(const char* iWord, std::size_t iLength, const ClassNameLandmarks& iMarks)
{
    ZORString probe;
    return FindLetterOfWord(iWord, iLength, iMarks, [&probe](const char* iText, int iTextLength) {
        probe.Assign(iText, iTextLength);
        return ZORKRNLetterAndItf::FindLetterWithCutName(probe);
    });
}

}  // namespace zorkrn

#endif
