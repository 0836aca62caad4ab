// TreeWalker.h - the walk of the named paths: each folder's tree in name
// order, each physical file once, the slice --shard keeps.
#ifndef ZORKRN_MIGRATE_TREEWALKER_H
#define ZORKRN_MIGRATE_TREEWALKER_H

#include "Options.h"
#include "selection/EntryFilter.h"
#include "selection/FileSelection.h"
#include "selection/GitIgnore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace zorkrn_migrate {

struct FolderNode;
class TreeLister;

class TreeWalker {
public:
    TreeWalker(const Options& iOptions, unsigned iThreads, Selection& ioSelection);

    // A path named on the command line (iFromList false) or in the list.
    void TakeNamed(const std::string& iGivenPath, bool iFromList);

private:
    // Takes a tree in name order, depth first, as it is listed, moving its
    // files' names out.
    void Take(TreeLister& ioLister, FolderNode& ioFolder);

    // The first name of a file takes it (--shard: when its slice is the one
    // kept); its other names are kept with it for -o, and a file that one of
    // its names selects is migrated for all of them.
    void Add(SelectedFile iFile);
    bool IsInShard(const std::string& iRelativePath) const;
    static void KeepOtherName(SelectedFile& ioFile, const std::string& iRelativePath);

    // An entry -o's whole tree passes over.
    void Note(const std::string& iMessage);
    void Fail(const std::string& iMessage);
    // iReason: kSymbolicLink or kNotRegularFile, told as when a file read is refused.
    void Skip(const std::string& iPath, int iReason);

    const Options& _Options;
    const unsigned _Threads;  // that list folders, the calling one among them
    GitIgnore _GitIgnore;     // before _Filter, which refers to it
    const EntryFilter _Filter;
    Selection& _Selection;
    static constexpr std::size_t kOutsideShard = SIZE_MAX;
    std::unordered_map<FileId, std::size_t, FileIdHash> _Seen;  // file -> its index, or kOutsideShard
};

}  // namespace zorkrn_migrate

#endif
