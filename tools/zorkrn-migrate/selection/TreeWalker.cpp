// TreeWalker.cpp - the PATHs and the list's lines, taken into the feed.
#include "selection/TreeWalker.h"

#include "FileReading.h"
#include "Messages.h"
#include "PathNames.h"
#include "selection/FolderListing.h"
#include "selection/Shards.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace zorkrn_migrate {

TreeWalker::TreeWalker(const Options& iOptions, unsigned iThreads, Selection& ioSelection)
    : _Options(iOptions), _Threads(iThreads), _Filter(iOptions, _GitIgnore), _Selection(ioSelection)
{
}

void TreeWalker::TakeNamed(const std::string& iGivenPath, bool iFromList)
{
    const std::string path = ShortPath(iGivenPath);
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        Fail(SystemFailure("read", path, errno));
        return;
    }
    if (S_ISLNK(status.st_mode)) {
        Skip(path, kSymbolicLink);
    } else if (S_ISDIR(status.st_mode)) {
        _Selection._NamedFolders.push_back(path);
        IgnoreScope scope;
        const std::string problem = _Filter.ScopeAt(path, scope);
        if (!problem.empty()) {
            Fail(problem);
            return;
        }
        TreeLister lister(_Filter, _Threads, WalkIdentifiesFiles(_Options), CopiesWholeTree(_Options));
        Take(lister, lister.Start(path, iFromList ? Joined(path, "") : std::string(), scope));
    } else if (!S_ISREG(status.st_mode)) {
        Skip(path, kNotRegularFile);
    } else if (!iFromList || _Filter.TakesFile(IgnoreScope(), path, BaseNameOf(path))) {
        Add({path,
             iFromList ? path : BaseNameOf(path),
             status.st_dev,
             status.st_ino,
             {},
             OutputKind::Migrated,
             {}});
    }
}

// Takes a tree in name order, depth first, as it is listed, moving its
// files' names out.
void TreeWalker::Take(TreeLister& ioLister, FolderNode& ioFolder)
{
    ioLister.AwaitListed(ioFolder);
    if (!ioFolder._Failure.empty()) {
        Fail(ioFolder._Failure);
        return;
    }
    for (FolderNode::Entry& entry : ioFolder._Entries) {
        if (!entry._Failure.empty())
            Fail(entry._Failure);
        else if (!entry._Note.empty())
            Note(entry._Note);
        else if (entry._IsFolder)
            Take(ioLister, *entry._pFolder);
        else
            Add({std::move(entry._Path),
                 std::move(entry._RelativePath),
                 entry._Device,
                 entry._Inode,
                 {},
                 entry._Kind,
                 std::move(entry._LinkTarget)});
    }
}

// The first name of a file takes it (--shard: when its slice is the one
// kept); its other names are kept with it for -o, and a file that one of
// its names selects is migrated for all of them.
void TreeWalker::Add(SelectedFile iFile)
{
    FileFeed& files = _Selection._Files;
    const bool isFile = iFile._Kind == OutputKind::Migrated || iFile._Kind == OutputKind::Copied;
    if (!WalkIdentifiesFiles(_Options) || !isFile) {  // the run leaves out the later names
        if (IsInShard(iFile._RelativePath))
            files.Add(std::move(iFile));
        return;
    }
    const auto seen = _Seen.emplace(FileId{iFile._Device, iFile._Inode}, files.AddedCount());
    if (seen.second) {
        if (IsInShard(iFile._RelativePath))
            files.Add(std::move(iFile));
        else
            seen.first->second = kOutsideShard;
        return;
    }
    if (_Options._Mode != Mode::OutputDir || seen.first->second == kOutsideShard)
        return;
    SelectedFile& first = files.Added(seen.first->second);
    if (iFile._Kind == OutputKind::Migrated)
        first._Kind = OutputKind::Migrated;
    KeepOtherName(first, iFile._RelativePath);
}

bool TreeWalker::IsInShard(const std::string& iRelativePath) const
{
    return _Options._ShardCount <= 1 || ShardOf(iRelativePath, _Options._ShardCount) == _Options._ShardIndex;
}

void TreeWalker::KeepOtherName(SelectedFile& ioFile, const std::string& iRelativePath)
{
    std::vector<std::string>& others = ioFile._OtherRelativePaths;
    if (iRelativePath != ioFile._RelativePath &&
        std::find(others.begin(), others.end(), iRelativePath) == others.end())
        others.push_back(iRelativePath);
}

// An entry -o's whole tree passes over.
void TreeWalker::Note(const std::string& iMessage)
{
    if (!_Options._Quiet)
        std::fputs(iMessage.c_str(), stderr);
    ++_Selection._Skipped;
}

void TreeWalker::Fail(const std::string& iMessage)
{
    std::fputs(iMessage.c_str(), stderr);
    ++_Selection._Failed;
}

// iReason: kSymbolicLink or kNotRegularFile, told as when a file read is refused.
void TreeWalker::Skip(const std::string& iPath, int iReason)
{
    if (TellsSkippedFiles(_Options))
        std::fputs(ReadProblemMessage(iPath, iReason).c_str(), stderr);
    ++_Selection._Skipped;
}

}  // namespace zorkrn_migrate
