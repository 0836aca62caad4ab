// ClassNameLandmarks.h - the landmarks of a class name (its prefixes, tags
// and Create marker) and the word of the new rule, where they lie in a word,
// and the order in which a word is looked up in the letter table.
//
// Shared by CutWord and WordToRename, the letters, the reader and the
// migration engine, so that the landmarks, their rules and the lookup order
// exist once.
//
//   const zorkrn::ClassNameLandmarks marks = zorkrn::CutLandmarks(word);
//   const zorkrn::LetterMatch match = zorkrn::FindLetterOfWord(word, length, marks);
#ifndef ZORKRN_CLASSNAMELANDMARKS_H
#define ZORKRN_CLASSNAMELANDMARKS_H

#include "ZORKRNLetterAndItf.h"
#include "ZORString.h"

#include <cstddef>

namespace zorkrn {

// The prefixes: "ZOR", "HYD", and "HYD" followed by "BRS". A letter's cut
// name is its class name less one leading "ZOR".
inline constexpr char kZorPrefix[] = "ZOR";
inline constexpr char kHydPrefix[] = "HYD";
inline constexpr char kBrsBehindHyd[] = "BRS";
// The tags behind a prefix, and the tag that the rules write for a
// protected letter (which no word is cut by).
inline constexpr char kGmTag[] = "GM";
inline constexpr char kKrnTag[] = "KRN";
inline constexpr char kVrnTag[] = "VRN";
inline constexpr char kCreateMarker[] = "Create";
// The word that, before blanks and a letter's class name, starts the new rule.
inline constexpr char kNewWord[] = "new";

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
    if (const char* afterZor = SkipLiteral(cursor, kZorPrefix)) {
        cursor = marks._pAfterPrefix = afterZor;
    } else if (const char* afterHyd = SkipLiteral(cursor, kHydPrefix)) {
        const char* afterBrs = SkipLiteral(afterHyd, kBrsBehindHyd);
        cursor = marks._pAfterPrefix = afterBrs != nullptr ? afterBrs : afterHyd;
    }
    const char* afterTag = SkipLiteral(cursor, kGmTag);
    if (afterTag == nullptr)
        afterTag = SkipLiteral(cursor, kKrnTag);
    if (afterTag != nullptr)
        cursor = marks._pAfterTag = afterTag;
    marks._pAfterCreate = SkipLiteral(cursor, kCreateMarker);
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
