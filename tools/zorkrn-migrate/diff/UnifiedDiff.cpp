// UnifiedDiff.cpp - hunks of changed lines with their context.
#include "diff/UnifiedDiff.h"

#include "diff/DiffNames.h"
#include "diff/DiffPalette.h"
#include "diff/LineHighlight.h"
#include "diff/WordDiff.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

namespace {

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

// iMarker and iLine in iColour; iHighlight, if given, marks part of it.
void AppendLine(char iMarker, std::string_view iLine, std::string_view iColour,
                const HighlightedSpan* iHighlight, const DiffPalette& iPalette, std::string& ioDiff)
{
    const bool hasNewline = !iLine.empty() && iLine.back() == '\n';
    if (hasNewline)
        iLine.remove_suffix(1);
    if (iHighlight == nullptr) {
        AppendPainted(iColour, std::string_view(&iMarker, 1), iLine, iPalette, ioDiff);
    } else {
        const std::size_t end = iLine.size() - iHighlight->_Suffix;
        const std::string marked = std::string(iLine.substr(0, iHighlight->_Prefix)) +
                                   std::string(iPalette._Highlight) +
                                   std::string(iLine.substr(iHighlight->_Prefix, end - iHighlight->_Prefix)) +
                                   std::string(iPalette._HighlightEnd) + std::string(iLine.substr(end));
        AppendPainted(iColour, std::string_view(&iMarker, 1), marked, iPalette, ioDiff);
    }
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
                      std::size_t iNewCount, const DiffStyle& iStyle, std::string& ioDiff)
{
    const DiffPalette& palette = iStyle._Coloured ? kColouredDiff : kPlainDiff;
    AppendPainted(palette._HunkHeader, "@@ ",
                  Range('-', iOldStart, iOldCount) + " " + Range('+', iNewStart, iNewCount) + " @@", palette,
                  ioDiff);
}

// The text of lines [iBegin, iEnd), which follow each other.
std::string_view LinesText(const std::vector<std::string_view>& iLines, std::size_t iBegin, std::size_t iEnd)
{
    if (iBegin == iEnd)
        return {};
    return std::string_view(
        iLines[iBegin].data(),
        static_cast<std::size_t>(iLines[iEnd - 1].data() + iLines[iEnd - 1].size() - iLines[iBegin].data()));
}

// The lines [iBegin, iEnd) of iOld replaced by [iNewBegin, iNewEnd) of iNew:
// all removals, then all additions, or the words that changed. A pair of
// lines at the same place in a coloured diff has its changed words marked.
void AppendChangedRun(const std::vector<std::string_view>& iOld, std::size_t iBegin, std::size_t iEnd,
                      const std::vector<std::string_view>& iNew, std::size_t iNewBegin, std::size_t iNewEnd,
                      const DiffStyle& iStyle, std::string& ioDiff)
{
    const DiffPalette& palette = iStyle._Coloured ? kColouredDiff : kPlainDiff;
    if (iStyle._WordDiff) {
        // A last line without newline still ends with one, as in git's.
        AppendWordDiff(LinesText(iOld, iBegin, iEnd), LinesText(iNew, iNewBegin, iNewEnd), palette, ioDiff);
        if (ioDiff.back() != '\n')
            ioDiff += '\n';
        return;
    }
    const bool paired = iStyle._Coloured && iEnd - iBegin == iNewEnd - iNewBegin;
    std::vector<LineHighlight> highlights;
    for (std::size_t line = 0; paired && iBegin + line < iEnd; ++line)
        highlights.push_back(HighlightOf(iOld[iBegin + line], iNew[iNewBegin + line]));
    const auto marks = [&](std::size_t iPair, bool iOldSide) -> const HighlightedSpan* {
        if (!paired || !highlights[iPair]._Marks)
            return nullptr;
        return iOldSide ? &highlights[iPair]._Old : &highlights[iPair]._New;
    };
    for (std::size_t line = iBegin; line < iEnd; ++line)
        AppendLine('-', iOld[line], palette._Removed, marks(line - iBegin, true), palette, ioDiff);
    for (std::size_t line = iNewBegin; line < iNewEnd; ++line)
        AppendLine('+', iNew[line], palette._Added, marks(line - iNewBegin, false), palette, ioDiff);
}

// An unchanged line; the word diff shows it without its marker and with a
// newline even at the end of a file without one (and, coloured, a line
// that is not empty ends with the colour's end, as git writes it).
void AppendContext(std::string_view iLine, const DiffStyle& iStyle, std::string& ioDiff)
{
    if (!iStyle._WordDiff) {
        AppendLine(' ', iLine, {}, nullptr, kPlainDiff, ioDiff);
        return;
    }
    if (!iLine.empty() && iLine.back() == '\n')
        iLine.remove_suffix(1);
    // The colour ends before a carriage return at the end, as in git's.
    const bool carriageReturn = !iLine.empty() && iLine.back() == '\r';
    if (carriageReturn)
        iLine.remove_suffix(1);
    ioDiff += iLine;
    if (iStyle._Coloured && !iLine.empty())
        ioDiff += kColouredDiff._Reset;
    ioDiff += carriageReturn ? "\r\n" : "\n";
}

// Lines [iBegin, iEnd) of two texts of equal line count.
void AppendPairedHunk(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                      std::size_t iBegin, std::size_t iEnd, const DiffStyle& iStyle, std::string& ioDiff)
{
    AppendHunkHeader(iBegin, iEnd - iBegin, iBegin, iEnd - iBegin, iStyle, ioDiff);
    for (std::size_t line = iBegin; line < iEnd;) {
        if (iOld[line] == iNew[line]) {
            AppendContext(iOld[line++], iStyle, ioDiff);
            continue;
        }
        std::size_t runEnd = line;
        while (runEnd < iEnd && iOld[runEnd] != iNew[runEnd])
            ++runEnd;
        AppendChangedRun(iOld, line, runEnd, iNew, line, runEnd, iStyle, ioDiff);
        line = runEnd;
    }
}

}  // namespace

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

std::vector<LineHunk> HunksOfChange(const std::vector<std::string_view>& iOld,
                                    const std::vector<std::string_view>& iNew)
{
    std::vector<LineHunk> hunks;
    if (iOld.size() != iNew.size()) {
        hunks.push_back(LineHunk{0, iOld.size(), 0, iNew.size()});
        return hunks;
    }
    const std::size_t count = iOld.size();
    const std::size_t context = kContextLines;
    for (std::size_t line = 0; line < count; ++line) {
        if (iOld[line] == iNew[line])
            continue;
        const std::size_t begin = line > context ? line - context : 0;
        const std::size_t end = std::min(count, line + 1 + context);
        if (!hunks.empty() && begin <= hunks.back()._End)
            hunks.back()._End = hunks.back()._NewEnd = end;
        else
            hunks.push_back(LineHunk{begin, end, begin, end});
    }
    return hunks;
}

void AppendFileHeader(const std::string& iPath, const DiffStyle& iStyle, std::string& ioDiff)
{
    const DiffPalette& palette = iStyle._Coloured ? kColouredDiff : kPlainDiff;
    AppendPainted(palette._FileHeader, "--- ", DiffHeaderName("a/", iPath), palette, ioDiff);
    AppendPainted(palette._FileHeader, "+++ ", DiffHeaderName("b/", iPath), palette, ioDiff);
}

void AppendHunk(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                const LineHunk& iHunk, const DiffStyle& iStyle, std::string& ioDiff)
{
    if (iOld.size() == iNew.size()) {
        AppendPairedHunk(iOld, iNew, iHunk._Begin, iHunk._End, iStyle, ioDiff);
        return;
    }
    AppendHunkHeader(iHunk._Begin, iHunk._End - iHunk._Begin, iHunk._NewBegin,
                     iHunk._NewEnd - iHunk._NewBegin, iStyle, ioDiff);
    AppendChangedRun(iOld, iHunk._Begin, iHunk._End, iNew, iHunk._NewBegin, iHunk._NewEnd, iStyle, ioDiff);
}

std::string WithHunksApplied(const std::vector<std::string_view>& iOld,
                             const std::vector<std::string_view>& iNew, const std::vector<LineHunk>& iHunks,
                             const std::vector<bool>& iApplied)
{
    std::string text;
    std::size_t line = 0;  // of the old text: written up to there
    for (std::size_t index = 0; index < iHunks.size(); ++index) {
        if (!iApplied[index])
            continue;
        const LineHunk& hunk = iHunks[index];
        for (; line < hunk._Begin; ++line)
            text += iOld[line];
        for (std::size_t added = hunk._NewBegin; added < hunk._NewEnd; ++added)
            text += iNew[added];
        line = hunk._End;
    }
    for (; line < iOld.size(); ++line)
        text += iOld[line];
    return text;
}

void AppendUnifiedDiff(const std::string& iPath, std::string_view iOld, std::string_view iNew,
                       const DiffStyle& iStyle, std::string& ioDiff)
{
    const std::vector<std::string_view> oldLines = SplitLines(iOld);
    const std::vector<std::string_view> newLines = SplitLines(iNew);
    AppendFileHeader(iPath, iStyle, ioDiff);
    for (const LineHunk& hunk : HunksOfChange(oldLines, newLines))
        AppendHunk(oldLines, newLines, hunk, iStyle, ioDiff);
}

}  // namespace zorkrn_migrate
