// UnifiedDiff.cpp - hunks of changed lines with their context.
#include "UnifiedDiff.h"

#include "DiffNames.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

namespace {

// git's default colours; a plain diff gets the empty palette.
struct DiffPalette {
    std::string_view _FileHeader, _HunkHeader, _Removed, _Added, _Reset;
};

constexpr DiffPalette kPlain{};
constexpr DiffPalette kColoured{"\033[1m", "\033[36m", "\033[31m", "\033[32m", "\033[m"};

// One line of the diff, iPrefix then iText (without its newline), in iColour.
void AppendPainted(std::string_view iColour, std::string_view iPrefix, std::string_view iText,
                   const DiffPalette& iPalette, std::string& ioDiff)
{
    ioDiff += iColour;
    ioDiff += iPrefix;
    ioDiff += iText;
    // An empty colour gets no reset either, so context lines hold no escape sequence even in a
    // coloured diff.
    if (!iColour.empty())
        ioDiff += iPalette._Reset;
    ioDiff += '\n';
}

// Each line with its newline; the last one may have none.
std::vector<std::string_view> SplitLines(std::string_view iText)
{
    // The views point into iText, which must outlive them. "a\nb" gives "a\n" and "b"; an empty
    // text gives no line at all.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < iText.size()) {
        const std::size_t newline = iText.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? iText.size() : newline + 1;
        lines.push_back(iText.substr(start, end - start));
        start = end;
    }
    return lines;
}

void AppendLine(char iMarker, std::string_view iLine, std::string_view iColour, const DiffPalette& iPalette,
                std::string& ioDiff)
{
    // The newline is taken off here because AppendPainted adds its own after the colour reset. A
    // line without one still gets that newline, and the marker below tells the reader it is not in
    // the text.
    const bool hasNewline = !iLine.empty() && iLine.back() == '\n';
    if (hasNewline)
        iLine.remove_suffix(1);
    AppendPainted(iColour, std::string_view(&iMarker, 1), iLine, iPalette, ioDiff);
    if (!hasNewline)
        ioDiff += "\\ No newline at end of file\n";
}

// "-START,COUNT"; an empty range starts at the line before it.
std::string Range(char iSign, std::size_t iStart, std::size_t iCount)
{
    // iStart counts from 0 and the header from 1: start 4 with 7 lines gives "-5,7", while start 0
    // with none gives "-0,0".
    return iSign + std::to_string(iCount == 0 ? iStart : iStart + 1) + "," + std::to_string(iCount);
}

void AppendHunkHeader(std::size_t iOldStart, std::size_t iOldCount, std::size_t iNewStart,
                      std::size_t iNewCount, const DiffPalette& iPalette, std::string& ioDiff)
{
    AppendPainted(iPalette._HunkHeader, "@@ ",
                  Range('-', iOldStart, iOldCount) + " " + Range('+', iNewStart, iNewCount) + " @@", iPalette,
                  ioDiff);
}

// Lines [iBegin, iEnd) of two texts of equal line count.
void AppendPairedHunk(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                      std::size_t iBegin, std::size_t iEnd, const DiffPalette& iPalette, std::string& ioDiff)
{
    AppendHunkHeader(iBegin, iEnd - iBegin, iBegin, iEnd - iBegin, iPalette, ioDiff);
    for (std::size_t line = iBegin; line < iEnd;) {
        // The newline is part of each line, so a last line that merely gains or loses its newline
        // counts as changed.
        if (iOld[line] == iNew[line]) {
            AppendLine(' ', iOld[line++], {}, iPalette, ioDiff);
            continue;
        }
        // A run of changed lines: all removals, then all additions.
        std::size_t runEnd = line;
        while (runEnd < iEnd && iOld[runEnd] != iNew[runEnd])
            ++runEnd;
        for (std::size_t removed = line; removed < runEnd; ++removed)
            AppendLine('-', iOld[removed], iPalette._Removed, iPalette, ioDiff);
        for (std::size_t added = line; added < runEnd; ++added)
            AppendLine('+', iNew[added], iPalette._Added, iPalette, ioDiff);
        // The run holds at least the line that differed, so the loop moves on each time.
        line = runEnd;
    }
}

void AppendPairedHunks(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                       const DiffPalette& iPalette, std::string& ioDiff)
{
    // The count of the old lines also bounds the reads of iNew, so both must have the same number
    // of lines; AppendUnifiedDiff checks this before it calls.
    const std::size_t count = iOld.size();
    const std::size_t context = kContextLines;
    std::size_t hunkBegin = 0, hunkEnd = 0;
    bool open = false;
    for (std::size_t line = 0; line < count; ++line) {
        if (iOld[line] == iNew[line])
            continue;
        const std::size_t begin = line > context ? line - context : 0;
        const std::size_t end = std::min(count, line + 1 + context);
        // Hunks that overlap or just touch are joined. In a long enough text, a change at index 10
        // covers [7, 14); one at 17 begins at 14 and extends the hunk to 21, while one at 18
        // begins at 15 and opens a new hunk.
        if (open && begin <= hunkEnd) {
            hunkEnd = end;
            continue;
        }
        if (open)
            AppendPairedHunk(iOld, iNew, hunkBegin, hunkEnd, iPalette, ioDiff);
        hunkBegin = begin;
        hunkEnd = end;
        open = true;
    }
    // A hunk is written once a later change lies too far away, so the last one is still pending
    // here. Equal texts never open one.
    if (open)
        AppendPairedHunk(iOld, iNew, hunkBegin, hunkEnd, iPalette, ioDiff);
}

void AppendWholeReplacement(const std::vector<std::string_view>& iOld,
                            const std::vector<std::string_view>& iNew, const DiffPalette& iPalette,
                            std::string& ioDiff)
{
    // Both ranges start at 0 and cover their whole text: no old lines and two new ones give "@@
    // -0,0 +1,2 @@".
    AppendHunkHeader(0, iOld.size(), 0, iNew.size(), iPalette, ioDiff);
    for (std::string_view line : iOld)
        AppendLine('-', line, iPalette._Removed, iPalette, ioDiff);
    for (std::string_view line : iNew)
        AppendLine('+', line, iPalette._Added, iPalette, ioDiff);
}

}  // namespace

void AppendUnifiedDiff(const std::string& iPath, std::string_view iOld, std::string_view iNew, bool iColoured,
                       std::string& ioDiff)
{
    const DiffPalette& palette = iColoured ? kColoured : kPlain;
    const std::vector<std::string_view> oldLines = SplitLines(iOld);
    const std::vector<std::string_view> newLines = SplitLines(iNew);
    // The two headers are written before any comparison, so equal texts still leave them in
    // ioDiff, without a hunk.
    AppendPainted(palette._FileHeader, "--- ", DiffHeaderName("a/", iPath), palette, ioDiff);
    AppendPainted(palette._FileHeader, "+++ ", DiffHeaderName("b/", iPath), palette, ioDiff);
    if (oldLines.size() == newLines.size())
        AppendPairedHunks(oldLines, newLines, palette, ioDiff);
    else
        AppendWholeReplacement(oldLines, newLines, palette, ioDiff);
}

}  // namespace zorkrn_migrate
