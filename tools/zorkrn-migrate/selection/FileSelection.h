// FileSelection.h - which files a run migrates, in which order.
//
// Folders are walked in sorted order; hidden names, symbolic links and files
// of other extensions found there are passed over. Each physical file is
// migrated once (by device and inode), and --shard keeps one slice of the rest.
#ifndef ZORKRN_MIGRATE_FILESELECTION_H
#define ZORKRN_MIGRATE_FILESELECTION_H

#include "Options.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// A physical file, as stat tells it.
struct FileId {
    dev_t _Device;
    ino_t _Inode;
    bool operator==(const FileId& iOther) const
    {
        return _Device == iOther._Device && _Inode == iOther._Inode;
    }
};

struct FileIdHash {
    std::size_t operator()(const FileId& iId) const
    {
        return std::hash<ino_t>()(iId._Inode) ^ (std::hash<dev_t>()(iId._Device) * 0x9e3779b97f4a7c15ULL);
    }
};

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

// What a run makes of an entry of the selection. Only -o's whole tree holds
// other kinds than the files migrated.
enum class OutputKind : unsigned char {
    Migrated,  // a file the selection takes: read and migrated
    Copied,    // another file of a folder walked: copied byte for byte
    Link,      // a symbolic link into the folder walked: made again
    Folder,    // a folder that holds nothing else that is written: made
};

struct SelectedFile {
    std::string _Path;          // to open; also printed and used in diffs
    std::string _RelativePath;  // its place under the output folder
    dev_t _Device;              // both 0 for a file the walk did not tell apart
    ino_t _Inode;
    // With -o, the places of the file's other names (hard links) under the
    // PATHs: the file is migrated once and written to each of them.
    std::vector<std::string> _OtherRelativePaths;
    OutputKind _Kind = OutputKind::Migrated;
    std::string _LinkTarget;  // of a link, as it reads
};

// The selected files in selection order, handed from the walk to the
// migration threads while the walk goes on. A file keeps its place and its
// address once added, until the feed is destroyed.
class FileFeed {
public:
    // --- the walk's side (one thread) ---
    void Add(SelectedFile iFile);
    // A file already added, to give it another name (-o; nothing takes files
    // then before the walk has ended).
    SelectedFile& Added(std::size_t iIndex) { return _Files[iIndex]; }
    std::size_t AddedCount() const { return _Files.size(); }
    // No file is taken from Hold() until Release() or Close().
    void Hold();
    void Release();
    // The walk has ended: no file is added any more.
    void Close();
    // Drops the files added, while held, before any is taken.
    void Abandon();

    // --- the migration's side ---
    // The next file not yet taken, with its index, once the walk has added
    // it; null once the walk has ended and every file is taken.
    const SelectedFile* TakeNext(std::size_t& oIndex);
    void AwaitClosed();

    // --- once closed ---
    const std::deque<SelectedFile>& Files() const { return _Files; }

private:
    const SelectedFile* Taken(std::size_t iIndex, std::size_t& oIndex);

    std::mutex _Mutex;                 // guards _Files' growth and the fields below
    std::condition_variable _Changed;  // for the files taken
    std::condition_variable _Ended;
    std::deque<SelectedFile> _Files;
    std::atomic<std::size_t> _Taken{0};  // written under the lock until closed
    std::size_t _Waiting = 0;            // takers waiting for a file
    std::size_t _Woken = 0;              // of them, woken and not yet running
    bool _Held = false;
    std::atomic<bool> _Closed{false};  // written under the lock
};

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

// An empty string when the output folder may receive the selection; else the
// reason it may not (it lies inside a source folder, a file would be written
// outside it or onto a source, two files would land on one path).
std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection);

// Why the run may not write a file of its own (the report) at iPath, which
// iShown names in the message: it is a source, one of iSources (the PATHs,
// or the lines of the list) by the file it names, or a name with a source's
// extension (--ext, what a walk could take) inside a source folder among
// them or, for the PATHs, inside -o's output folder. Empty when it may.
std::string SourceClash(const Options& iOptions, const std::vector<std::string>& iSources,
                        const std::string& iPath, const std::string& iShown);

// The slice (0-based, of iShardCount) that a file belongs to, by its path
// relative to the PATH that selected it (its relativePath), so that the
// spelling of the PATH does not matter.
unsigned ShardOf(const std::string& iKey, unsigned iShardCount);

}  // namespace zorkrn_migrate

#endif
