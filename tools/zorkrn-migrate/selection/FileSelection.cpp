// FileSelection.cpp - walking the PATHs and the --files-from list.
#include "selection/FileSelection.h"

#include "selection/FilesFromList.h"
#include "selection/SourceClash.h"
#include "selection/TreeWalker.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

void SelectFiles(const Options& iOptions, unsigned iThreads, Selection& ioSelection)
{
    // Whatever ends the walk, nothing waits for more files.
    struct Closer {
        FileFeed& _Feed;
        ~Closer() { _Feed.Close(); }
    } closer{ioSelection._Files};
    // A list can come from a program that is still at work on the tree: no
    // file is read before the list has ended.
    const bool readsList = !iOptions._FilesFrom.empty();
    if (readsList)
        ioSelection._Files.Hold();
    TreeWalker walker(iOptions, iThreads, ioSelection);
    for (const std::string& path : iOptions._Paths)
        walker.TakeNamed(path, false);
    if (readsList) {
        std::vector<std::string> lines;
        const bool listRead = ReadList(iOptions._FilesFrom, iOptions._NullSeparated ? '\0' : '\n', lines);
        // The report, where a line names it, would be written over a source.
        const std::string& report = iOptions._ReportPath;
        if (listRead && !report.empty() && report != "-")
            ioSelection._Refusal = SourceClash(iOptions, lines, report, "the report " + report);
        if (!ioSelection._Refusal.empty()) {
            ioSelection._Files.Abandon();
            return;
        }
        ioSelection._Files.Release();
        if (listRead)
            for (const std::string& line : lines)
                walker.TakeNamed(line, true);
        else
            ++ioSelection._Failed;
    }
}

}  // namespace zorkrn_migrate
