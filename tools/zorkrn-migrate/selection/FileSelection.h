// FileSelection.h - which files a run migrates, in which order.
//
// Folders are walked in sorted order; hidden names, symbolic links and files
// of other extensions found there are passed over. Each physical file is
// taken once (by device and inode), and --shard keeps one slice of the rest.
#ifndef ZORKRN_MIGRATE_FILESELECTION_H
#define ZORKRN_MIGRATE_FILESELECTION_H

#include "Options.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zorkrn_migrate {

struct SelectedFile {
    std::string _Path;          // to open; also printed and used in diffs
    std::string _RelativePath;  // its place under the output folder
    dev_t _Device;
    ino_t _Inode;
    // With -o, the places of the file's other names (hard links) under the
    // PATHs: the file is migrated once and written to each of them.
    std::vector<std::string> _OtherRelativePaths;
};

struct Selection {
    std::vector<SelectedFile> _Files;
    std::size_t _Skipped = 0;                // symbolic links and special files named
    std::size_t _Failed = 0;                 // paths that could not be read
    std::vector<std::string> _NamedFolders;  // on the command line or in the list
};

// Walks the PATHs and the --files-from list. Problems with single paths are
// printed on standard error as they are met (the walk has one thread, so
// their order is fixed) and counted in the result.
Selection SelectFiles(const Options& iOptions);

// An empty string when the output folder may receive the selection; else the
// reason it may not (it lies inside a source folder, a file would be written
// outside it or onto a source, two files would land on one path).
std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection);

// The slice (0-based, of iShardCount) that a file belongs to, by its path
// relative to the PATH that selected it (its relativePath), so that the
// spelling of the PATH does not matter.
unsigned ShardOf(const std::string& iKey, unsigned iShardCount);

}  // namespace zorkrn_migrate

#endif
