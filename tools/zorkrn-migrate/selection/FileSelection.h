// FileSelection.h - which files a run migrates, in which order.
//
// Folders are walked in sorted order; hidden names, symbolic links and files
// of other extensions found there are passed over. Each physical file is
// migrated once (by device and inode), and --shard keeps one slice of the rest.
#ifndef ZORKRN_MIGRATE_FILESELECTION_H
#define ZORKRN_MIGRATE_FILESELECTION_H

#include "Options.h"
#include "selection/FileFeed.h"
#include "selection/SelectedFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// Whether the walk tells the files apart itself, with a stat of each: the
// writing modes need every name of a file before anything is written, and
// --shard gives a file the slice of its first name. The other modes take
// every name and leave out a file's later names when they report it, by the
// status of the file they read.
inline bool WalkIdentifiesFiles(const Options& iOptions)
{
    return iOptions._Mode == Mode::OutputDir || iOptions._Mode == Mode::InPlace || iOptions._ShardCount > 1;
}

// Whether -o writes the whole tree of each folder walked, not only the
// selected files.
inline bool CopiesWholeTree(const Options& iOptions)
{
    return iOptions._Mode == Mode::OutputDir && !iOptions._SelectedOnly;
}

struct Selection {
    FileFeed _Files;
    std::size_t _Skipped = 0;                // symbolic links and special files named or not copied
    std::size_t _Failed = 0;                 // paths that could not be read
    std::vector<std::string> _NamedFolders;  // on the command line or in the list
    // Why the run stops before any file is read (a usage error): a line of
    // the list names the report. The feed holds no file then.
    std::string _Refusal;
};

// Walks the PATHs and the --files-from list into ioSelection, and closes its
// feed at the end; iThreads list the folders (the calling one among them).
// Problems with single paths are printed on standard error as they are met
// (the files are taken on one thread, in order, so their order is fixed) and
// counted in ioSelection.
void SelectFiles(const Options& iOptions, unsigned iThreads, Selection& ioSelection);

}  // namespace zorkrn_migrate

#endif
