// UnifiedDiff.cpp - hunks of changed lines with their context.
#include "UnifiedDiff.h"

#include "DiffNames.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Each line with its newline; the last one may have none.
std::vector<std::string_view> SplitLines(std::string_view iText)
{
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

void AppendLine(char iMarker, std::string_view iLine, std::string& ioDiff)
{
    ioDiff += iMarker;
    ioDiff.append(iLine.data(), iLine.size());
    if (iLine.empty() || iLine.back() != '\n')
        ioDiff += "\n\\ No newline at end of file\n";
}

// "-START,COUNT"; an empty range starts at the line before it.
std::string Range(char iSign, std::size_t iStart, std::size_t iCount)
{
    return iSign + std::to_string(iCount == 0 ? iStart : iStart + 1) + "," + std::to_string(iCount);
}

void AppendHunkHeader(std::size_t iOldStart, std::size_t iOldCount, std::size_t iNewStart,
                      std::size_t iNewCount, std::string& ioDiff)
{
    ioDiff += "@@ " + Range('-', iOldStart, iOldCount) + " " + Range('+', iNewStart, iNewCount) + " @@\n";
}

// Lines [iBegin, iEnd) of two texts of equal line count.
void AppendPairedHunk(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                      std::size_t iBegin, std::size_t iEnd, std::string& ioDiff)
{
    AppendHunkHeader(iBegin, iEnd - iBegin, iBegin, iEnd - iBegin, ioDiff);
    for (std::size_t line = iBegin; line < iEnd;) {
        if (iOld[line] == iNew[line]) {
            AppendLine(' ', iOld[line++], ioDiff);
            continue;
        }
        // A run of changed lines: all removals, then all additions.
        std::size_t runEnd = line;
        while (runEnd < iEnd && iOld[runEnd] != iNew[runEnd])
            ++runEnd;
        for (std::size_t removed = line; removed < runEnd; ++removed)
            AppendLine('-', iOld[removed], ioDiff);
        for (std::size_t added = line; added < runEnd; ++added)
            AppendLine('+', iNew[added], ioDiff);
        line = runEnd;
    }
}

void AppendPairedHunks(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                       std::string& ioDiff)
{
    const std::size_t count = iOld.size();
    const std::size_t context = kContextLines;
    std::size_t hunkBegin = 0, hunkEnd = 0;
    bool open = false;
    for (std::size_t line = 0; line < count; ++line) {
        if (iOld[line] == iNew[line])
            continue;
        const std::size_t begin = line > context ? line - context : 0;
        const std::size_t end = std::min(count, line + 1 + context);
        if (open && begin <= hunkEnd) {
            hunkEnd = end;
            continue;
        }
        if (open)
            AppendPairedHunk(iOld, iNew, hunkBegin, hunkEnd, ioDiff);
        hunkBegin = begin;
        hunkEnd = end;
        open = true;
    }
    if (open)
        AppendPairedHunk(iOld, iNew, hunkBegin, hunkEnd, ioDiff);
}

void AppendWholeReplacement(const std::vector<std::string_view>& iOld,
                            const std::vector<std::string_view>& iNew, std::string& ioDiff)
{
    AppendHunkHeader(0, iOld.size(), 0, iNew.size(), ioDiff);
    for (std::string_view line : iOld)
        AppendLine('-', line, ioDiff);
    for (std::string_view line : iNew)
        AppendLine('+', line, ioDiff);
}

}  // namespace

void AppendUnifiedDiff(const std::string& iPath, std::string_view iOld, std::string_view iNew,
                       std::string& ioDiff)
{
    const std::vector<std::string_view> oldLines = SplitLines(iOld);
    const std::vector<std::string_view> newLines = SplitLines(iNew);
    ioDiff += "--- " + DiffHeaderName("a/", iPath) + "\n+++ " + DiffHeaderName("b/", iPath) + "\n";
    if (oldLines.size() == newLines.size())
        AppendPairedHunks(oldLines, newLines, ioDiff);
    else
        AppendWholeReplacement(oldLines, newLines, ioDiff);
}

}  // namespace zorkrn_migrate
