// LineHighlight.cpp - the common beginning and end of two lines.
#include "diff/LineHighlight.h"

#include <algorithm>

namespace zorkrn_migrate {

namespace {

bool IsContinuationByte(char iChar) { return (static_cast<unsigned char>(iChar) & 0xC0) == 0x80; }

bool IsBlank(char iChar)
{
    return iChar == ' ' || iChar == '\t' || iChar == '\n' || iChar == '\r' || iChar == '\f' || iChar == '\v';
}

bool AllBlank(std::string_view iText) { return std::all_of(iText.begin(), iText.end(), IsBlank); }

std::string_view WithoutNewline(std::string_view iLine)
{
    if (!iLine.empty() && iLine.back() == '\n')
        iLine.remove_suffix(1);
    return iLine;
}

}  // namespace

LineHighlight HighlightOf(std::string_view iOld, std::string_view iNew)
{
    iOld = WithoutNewline(iOld);
    iNew = WithoutNewline(iNew);
    // Both sizes are taken without the newline, and this bound keeps the two loops below inside
    // the shorter line.
    const std::size_t shorter = std::min(iOld.size(), iNew.size());
    std::size_t prefix = 0;
    while (prefix < shorter && iOld[prefix] == iNew[prefix])
        ++prefix;
    // Not inside a character: back to the first byte of the one that differs.
    while (prefix > 0 && ((prefix < iOld.size() && IsContinuationByte(iOld[prefix])) ||
                          (prefix < iNew.size() && IsContinuationByte(iNew[prefix]))))
        --prefix;
    std::size_t suffix = 0;
    // The bytes of the prefix are not counted again: for "aa" and "aaa" the prefix is 2 and leaves
    // no room for a suffix, so just the third a differs.
    while (suffix < shorter - prefix && iOld[iOld.size() - 1 - suffix] == iNew[iNew.size() - 1 - suffix])
        ++suffix;
    // A suffix that starts inside a character shrinks to the next whole one. Looking at the old
    // line is enough, since the suffix has the same bytes in both.
    while (suffix > 0 && IsContinuationByte(iOld[iOld.size() - suffix]))
        --suffix;
    LineHighlight highlight;
    // Prefix and suffix are equal in both lines, so the old one answers for both. Empty text
    // counts as blank, so lines with nothing in common are not marked.
    highlight._Marks = !AllBlank(iOld.substr(0, prefix)) || !AllBlank(iOld.substr(iOld.size() - suffix));
    highlight._Old = {prefix, suffix};
    highlight._New = {prefix, suffix};
    return highlight;
}

}  // namespace zorkrn_migrate
