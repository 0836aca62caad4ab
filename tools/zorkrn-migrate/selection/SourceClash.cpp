// SourceClash.cpp - the run's own files against the sources.
#include "selection/SourceClash.h"

#include "PathNames.h"
#include "selection/EntryFilter.h"
#include "selection/FileSelection.h"

#include <sys/stat.h>

namespace zorkrn_migrate {

std::string SourceClash(const Options& iOptions, const std::vector<std::string>& iSources,
                        const std::string& iPath, const std::string& iShown)
{
    struct stat file;
    // A report not yet written fails here, leaving the struct unset, so exists must be tested
    // before its fields are read.
    const bool exists = stat(iPath.c_str(), &file) == 0;
    const std::string resolved = Resolved(iPath);
    const bool sourceName = HasWantedExtension(iOptions, BaseNameOf(resolved));
    for (const std::string& path : iSources) {
        struct stat source;
        if (stat(path.c_str(), &source) != 0)
            continue;
        // Device and inode also catch a hard link or a symbolic link to the source, whatever its
        // spelling.
        if (exists && S_ISREG(source.st_mode) && source.st_dev == file.st_dev && source.st_ino == file.st_ino)
            return iShown + " is the source " + path;
        // Needs no existing file: a new name counts too, since a walk could take it.
        if (sourceName && S_ISDIR(source.st_mode) && LiesInside(resolved, Resolved(path)))
            return iShown + " lies inside the source folder " + path + " and has a source's extension";
    }
    // -o's whole tree may write any name there.
    if (&iSources == &iOptions._Paths && iOptions._Mode == Mode::OutputDir &&
        (sourceName || CopiesWholeTree(iOptions)) && LiesInside(resolved, Resolved(iOptions._OutputDir)))
        return iShown + " lies inside the output folder " + iOptions._OutputDir +
               (sourceName ? " and has a source's extension" : ", where -o writes the folders' whole trees");
    return "";
}

}  // namespace zorkrn_migrate
