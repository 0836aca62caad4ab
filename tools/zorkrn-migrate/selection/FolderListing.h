// FolderListing.h - the folders of a tree, listed by helper threads ahead of
// the thread that takes the tree in order.
#ifndef ZORKRN_MIGRATE_FOLDERLISTING_H
#define ZORKRN_MIGRATE_FOLDERLISTING_H

#include "Thread.h"
#include "selection/EntryFilter.h"
#include "selection/GitIgnore.h"
#include "selection/SelectedFile.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// One folder of a walk, listed by some thread of the walk: what it holds,
// in name order, ready to be taken in that order.
struct FolderNode {
    struct Entry {
        std::string _Name;
        // For a file, its path and its place under the output folder, made
        // by the listing thread so that taking the tree in order only moves them.
        std::string _Path;
        std::string _RelativePath;
        bool _IsFolder = false;
        FolderNode* _pFolder = nullptr;  // for a subfolder, once its node is made
        std::string _Failure;            // the message for an entry that could not be read
        std::string _Note;               // the message for an entry passed over
        OutputKind _Kind = OutputKind::Migrated;
        std::string _LinkTarget;
        bool _CopiesOnly = false;  // a subfolder whose files are all copied
        dev_t _Device = 0;
        ino_t _Inode = 0;
        IgnoreScope _Scope;  // of a subfolder
    };
    enum class State { Unlisted, Listing, Listed };
    std::string _Path;
    std::string _RelativeBase;
    IgnoreScope _Scope;
    bool _CopiesOnly = false;        // a hidden folder, or one inside it: nothing is migrated
    State _State = State::Unlisted;  // guarded by the lister's mutex
    std::string _Failure;            // the folder itself could not be read
    std::vector<Entry> _Entries;
};

// Lists the folders of a tree with helper threads while the calling thread
// takes the tree in order. Each folder's listing is kept apart, so the files
// are taken in the same order as by a walk on one thread, and its failures
// printed in that order. The helpers list the folders nearest to the front of
// that order first; a folder the taker reaches before any helper did, it
// lists itself (so the walk also goes without helpers).
class TreeLister {
public:
    // iIdentifies: each file taken is looked at (stat) for its device and
    // inode. iCopiesTree: the other entries that -o's whole tree keeps are
    // listed too.
    TreeLister(const EntryFilter& iFilter, unsigned iThreads, bool iIdentifies, bool iCopiesTree);
    TreeLister(const TreeLister&) = delete;
    TreeLister& operator=(const TreeLister&) = delete;
    // The helpers end once every folder of the tree is listed, which taking
    // the whole tree waits for.
    ~TreeLister();

    FolderNode& Start(const std::string& iFolder, const std::string& iRelativeBase,
                      const IgnoreScope& iScope);

    // Returns once ioFolder is listed. While a helper lists it, the taker
    // lists a folder that comes later instead of waiting: the helpers also
    // work nearest the front, so with one helper the two would otherwise take
    // turns.
    void AwaitListed(FolderNode& ioFolder);

private:
    // --- the threads' turns (FolderListing.cpp) ---
    FolderNode& NewFolder(const std::string& iPath, const std::string& iRelativeBase,
                          const IgnoreScope& iScope, bool iCopiesOnly);
    void ListFolders();
    FolderNode* TakePendingUnlisted();
    void ListClaimed(FolderNode& ioFolder, std::unique_lock<std::mutex>& ioLock);

    // --- one folder's entries (FolderEntries.cpp) ---
    void ListFolder(FolderNode& ioFolder);
    bool IsListed(const char* iName) const;
    bool TakesFile(const FolderNode& iFolder, const std::string& iPath, const std::string& iName,
                   OutputKind& oKind) const;
    void ListEntry(FolderNode& ioFolder, int iFolderFd, const std::string& iName, unsigned char iType);
    void TakeLink(int iFolderFd, const std::string& iRelativeBase, std::string iPath,
                  FolderNode::Entry& ioEntry) const;

    const EntryFilter& _Filter;
    const unsigned _Helpers;
    const bool _Identifies;
    const bool _CopiesTree;
    std::string _ResolvedRoot;  // of the folder walked, for its links
    std::vector<Thread> _Threads;
    std::mutex _Mutex;
    std::condition_variable _PendingAdded;  // for the helpers
    std::condition_variable _Listed;        // for the taker
    std::size_t _IdleHelpers = 0;
    const FolderNode* _pAwaited = nullptr;  // by the taker
    std::deque<FolderNode> _Folders;        // stable addresses while it grows
    std::vector<FolderNode*> _Pending;      // also some the taker has listed since
    std::size_t _Unfinished = 0;            // folders not listed yet
};

}  // namespace zorkrn_migrate

#endif
