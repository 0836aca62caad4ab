// DiffColour.cpp - escape sequences around the lines of a unified diff.
#include "DiffColour.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zorkrn_migrate {

namespace {

constexpr std::string_view kBold = "\033[1m";
constexpr std::string_view kCyan = "\033[36m";
constexpr std::string_view kRed = "\033[31m";
constexpr std::string_view kGreen = "\033[32m";
constexpr std::string_view kReset = "\033[m";

bool IsSet(const char* iVariable)
{
    const char* value = std::getenv(iVariable);
    return value && *value;
}

// The line count of one side of a hunk header ("-START,COUNT" or "-START");
// iAt is moved past it.
std::size_t SideCount(std::string_view iLine, std::size_t& ioAt)
{
    while (ioAt < iLine.size() && iLine[ioAt] >= '0' && iLine[ioAt] <= '9')
        ++ioAt;
    if (ioAt >= iLine.size() || iLine[ioAt] != ',')
        return 1;
    std::size_t count = 0;
    for (++ioAt; ioAt < iLine.size() && iLine[ioAt] >= '0' && iLine[ioAt] <= '9'; ++ioAt)
        count = count * 10 + static_cast<std::size_t>(iLine[ioAt] - '0');
    return count;
}

// "@@ -A,B +C,D @@": B and D, the lines the hunk holds of each side.
bool ParseHunkHeader(std::string_view iLine, std::size_t& oOldCount, std::size_t& oNewCount)
{
    if (iLine.compare(0, 4, "@@ -") != 0)
        return false;
    std::size_t at = 4;
    const std::size_t oldCount = SideCount(iLine, at);
    if (iLine.compare(at, 2, " +") != 0)
        return false;
    at += 2;
    const std::size_t newCount = SideCount(iLine, at);
    if (iLine.compare(at, 3, " @@") != 0)
        return false;
    oOldCount = oldCount;
    oNewCount = newCount;
    return true;
}

void AppendPainted(std::string_view iColour, std::string_view iLine, std::string& ioOut)
{
    const bool hasNewline = !iLine.empty() && iLine.back() == '\n';
    if (hasNewline)
        iLine.remove_suffix(1);
    ioOut += iColour;
    ioOut += iLine;
    ioOut += kReset;
    if (hasNewline)
        ioOut += '\n';
}

}  // namespace

bool UsesColour(ColourChoice iChoice, int iFd)
{
    if (iChoice != ColourChoice::Auto)
        return iChoice == ColourChoice::Always;
    if (!isatty(iFd) || IsSet("NO_COLOR"))
        return false;
    const char* term = std::getenv("TERM");
    return !term || std::strcmp(term, "dumb") != 0;
}

std::string ColouredDiff(std::string_view iDiff)
{
    std::string coloured;
    coloured.reserve(iDiff.size() + iDiff.size() / 4);
    // Lines of each side still due in the current hunk; outside a hunk both are 0.
    std::size_t oldLeft = 0, newLeft = 0;
    for (std::size_t start = 0; start < iDiff.size();) {
        const std::size_t newline = iDiff.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? iDiff.size() : newline + 1;
        const std::string_view line = iDiff.substr(start, end - start);
        start = end;
        const bool inHunk = oldLeft > 0 || newLeft > 0;
        if (line[0] == '\\') {
            coloured += line;
        } else if (!inHunk) {
            AppendPainted(ParseHunkHeader(line, oldLeft, newLeft) ? kCyan : kBold, line, coloured);
        } else if (line[0] == '-') {
            if (oldLeft > 0)
                --oldLeft;
            AppendPainted(kRed, line, coloured);
        } else if (line[0] == '+') {
            if (newLeft > 0)
                --newLeft;
            AppendPainted(kGreen, line, coloured);
        } else {
            if (oldLeft > 0)
                --oldLeft;
            if (newLeft > 0)
                --newLeft;
            coloured += line;
        }
    }
    return coloured;
}

}  // namespace zorkrn_migrate
