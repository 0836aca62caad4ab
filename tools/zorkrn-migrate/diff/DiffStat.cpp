// DiffStat.cpp - counts of changed lines, and their lines and bars laid
// out in git's widths.
#include "diff/DiffStat.h"

#include "diff/DiffNames.h"
#include "diff/UnifiedDiff.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

namespace zorkrn_migrate {

namespace {

// Counts the changed lines of files and lays the counts out as aligned lines with bars, closed by
// totals. StatOf makes the record of one file; StatText takes all records, sorts them, quotes
// their names and asks LayoutOf for one layout that all lines share. AppendFileLine scales and
// writes each bar from that layout, while the totals add up the unscaled counts. Names are quoted
// before they are measured, so widths are in bytes of the quoted form.
int DecimalWidth(std::size_t iNumber)
{
    int width = 1;
    for (; iNumber >= 10; iNumber /= 10)
        ++width;
    return width;
}

// At least one column for any change: scaled as if one column fewer, plus one.
std::size_t ScaleLinear(std::size_t iCount, std::size_t iWidth, std::size_t iMostChanges)
{
    if (iCount == 0)
        return 0;
    // With a width of 10 and 100 as the most changes, 1 change gives 1 column, 50 give 5 and 100
    // give 10. The divisor is not zero here, because a count above zero implies a largest count
    // above zero.
    return 1 + iCount * (iWidth - 1) / iMostChanges;
}

struct StatLayout {
    std::size_t _NameWidth, _GraphWidth;
    int _NumberWidth;
    std::size_t _MostChanges;
};

// The name gets what it needs and the graph as many columns as the most
// changes; where the line would be too wide, the graph gets at most 3/8 of
// it (6 at least) and the name the rest.
StatLayout LayoutOf(const std::vector<FileStat>& iFiles, const std::vector<std::string>& iNames, int iWidth)
{
    StatLayout layout{0, 0, 0, 0};
    for (const std::string& name : iNames)
        layout._NameWidth = std::max(layout._NameWidth, name.size());
    for (const FileStat& file : iFiles) {
        layout._MostChanges = std::max(layout._MostChanges, file._Insertions + file._Deletions);
    }
    layout._NumberWidth = DecimalWidth(layout._MostChanges);
    // A very small iWidth is raised: with two-digit counts the layout never assumes fewer than 24
    // columns.
    const long width = std::max<long>(iWidth, 16 + 6 + layout._NumberWidth);
    layout._GraphWidth = layout._MostChanges;
    // The blanks and the bar sign around name and count take five columns; the sixth stays free at
    // the end of the line.
    const long fixed = layout._NumberWidth + 6;
    if (static_cast<long>(layout._NameWidth + layout._GraphWidth) + fixed > width) {
        // For width 80 and a most of 200, fixed is 9 and graphRoom is 30 - 9 = 21, which leaves 50
        // columns for the name. If the longest name needs only 30, the graph grows to 80 - 9 - 30
        // = 41.
        const long graphRoom = width * 3 / 8 - fixed;
        if (static_cast<long>(layout._GraphWidth) > graphRoom)
            layout._GraphWidth = static_cast<std::size_t>(std::max(6L, graphRoom));
        const long nameRoom = width - fixed - static_cast<long>(layout._GraphWidth);
        if (static_cast<long>(layout._NameWidth) > nameRoom)
            layout._NameWidth = static_cast<std::size_t>(std::max(0L, nameRoom));
        else
            layout._GraphWidth =
                static_cast<std::size_t>(width - fixed - static_cast<long>(layout._NameWidth));
    }
    return layout;
}

// A name too long for iWidth: "..." and its end, from a slash if one is left.
std::string FittedName(const std::string& iName, std::size_t iWidth)
{
    if (iName.size() <= iWidth)
        return iName + std::string(iWidth - iName.size(), ' ');
    // At width 14, "src/lib/alpha.cpp" has room for 11 bytes, "b/alpha.cpp"; cut at the slash and
    // padded, it becomes ".../alpha.cpp" and one blank. LayoutOf leaves at least 10 columns to
    // names it cuts.
    const std::size_t room = iWidth > 3 ? iWidth - 3 : 0;
    std::string end = iName.substr(iName.size() - room);
    const std::size_t slash = end.find('/');
    if (slash != std::string::npos)
        end = end.substr(slash);
    return "..." + end + std::string(room > end.size() ? room - end.size() : 0, ' ');
}

void AppendBar(char iSign, std::size_t iCount, const char* iColour, bool iColoured, std::string& ioText)
{
    if (iCount == 0)
        return;
    if (iColoured)
        ioText += iColour;
    ioText.append(iCount, iSign);
    if (iColoured)
        ioText += "\033[m";
}

void AppendFileLine(const FileStat& iFile, const std::string& iName, const StatLayout& iLayout,
                    bool iColoured, std::string& ioText)
{
    std::size_t added = iFile._Insertions, removed = iFile._Deletions;
    // When both widths are equal, scaling gives each count back unchanged.
    if (iLayout._GraphWidth <= iLayout._MostChanges) {
        std::size_t total = ScaleLinear(added + removed, iLayout._GraphWidth, iLayout._MostChanges);
        // Each sign that occurs needs a column of its own.
        if (total < 2 && added > 0 && removed > 0)
            total = 2;
        // Only the smaller side is scaled and the larger takes the rest, so both add up to total
        // despite rounding. At width 10 and a most of 100, 90 added and 10 removed lines give 9
        // and 1.
        if (added < removed) {
            added = ScaleLinear(added, iLayout._GraphWidth, iLayout._MostChanges);
            removed = total - added;
        } else {
            removed = ScaleLinear(removed, iLayout._GraphWidth, iLayout._MostChanges);
            added = total - removed;
        }
    }
    const std::string count = std::to_string(iFile._Insertions + iFile._Deletions);
    ioText += " " + FittedName(iName, iLayout._NameWidth) + " | " +
              std::string(static_cast<std::size_t>(iLayout._NumberWidth) - count.size(), ' ') + count + " ";
    AppendBar('+', added, "\033[32m", iColoured, ioText);
    AppendBar('-', removed, "\033[31m", iColoured, ioText);
    ioText += '\n';
}

std::string Counted(std::size_t iCount, const char* iOne, const char* iMany)
{
    return std::to_string(iCount) + (iCount == 1 ? iOne : iMany);
}

}  // namespace

FileStat StatOf(const std::string& iPath, std::string_view iOld, std::string_view iNew)
{
    FileStat stat;
    stat._Path = iPath;
    const std::vector<std::string_view> oldLines = SplitLines(iOld), newLines = SplitLines(iNew);
    // Without equal line counts no lines are paired: going from 100 lines to 101 counts as 100
    // deletions and 101 insertions.
    if (oldLines.size() != newLines.size()) {
        stat._Deletions = oldLines.size();
        stat._Insertions = newLines.size();
        return stat;
    }
    // With equal counts, lines are paired by position, and each differing pair is one insertion
    // and one deletion.
    for (std::size_t line = 0; line < oldLines.size(); ++line)
        if (oldLines[line] != newLines[line])
            ++stat._Insertions, ++stat._Deletions;
    return stat;
}

std::string StatText(std::vector<FileStat> iFiles, int iWidth, bool iColoured)
{
    if (iFiles.empty())
        return "";
    // Sorting comes before the names are made, since names and iFiles are read by the same index
    // below.
    std::stable_sort(iFiles.begin(), iFiles.end(),
                     [](const FileStat& iOne, const FileStat& iOther) { return iOne._Path < iOther._Path; });
    std::vector<std::string> names;
    for (const FileStat& file : iFiles)
        names.push_back(QuotedPath(file._Path));
    const StatLayout layout = LayoutOf(iFiles, names, iWidth);
    std::string text;
    std::size_t insertions = 0, deletions = 0;
    for (std::size_t index = 0; index < iFiles.size(); ++index) {
        const FileStat& file = iFiles[index];
        AppendFileLine(file, names[index], layout, iColoured, text);
        insertions += file._Insertions;
        deletions += file._Deletions;
    }
    text += " " + Counted(iFiles.size(), " file changed", " files changed");
    // A side that is zero is left out only when the other is not; with no changed lines at all,
    // both are printed.
    if (insertions > 0 || deletions == 0)
        text += ", " + Counted(insertions, " insertion(+)", " insertions(+)");
    if (deletions > 0 || insertions == 0)
        text += ", " + Counted(deletions, " deletion(-)", " deletions(-)");
    return text + "\n";
}

int StatWidth(int iFd)
{
    const char* columns = std::getenv("COLUMNS");
    // atoi gives 0 for text that is no number, so such a value falls through to the terminal.
    if (columns != nullptr && std::atoi(columns) > 0)
        return std::atoi(columns);
    struct winsize size {};
    if (ioctl(iFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

}  // namespace zorkrn_migrate
