// FolderListing.cpp - which thread lists which folder of a tree, and when.
#include "selection/FolderListing.h"

#include "PathNames.h"

#include <algorithm>
#include <system_error>

namespace zorkrn_migrate {

TreeLister::TreeLister(const EntryFilter& iFilter, unsigned iThreads, bool iIdentifies, bool iCopiesTree)
    : _Filter(iFilter),
      _Helpers(std::max(1u, iThreads) - 1),
      _Identifies(iIdentifies),
      _CopiesTree(iCopiesTree)
{
}

TreeLister::~TreeLister()
{
    for (Thread& helper : _Threads)
        helper.Join();
}

FolderNode& TreeLister::Start(const std::string& iFolder, const std::string& iRelativeBase,
                              const IgnoreScope& iScope)
{
    FolderNode& root = NewFolder(iFolder, iRelativeBase, iScope, false);
    if (_CopiesTree)
        _ResolvedRoot = Resolved(iFolder);
    _Pending.push_back(&root);
    _Unfinished = 1;
    try {
        for (unsigned i = 0; i < _Helpers; ++i)
            _Threads.emplace_back([this] { ListFolders(); });
    } catch (const std::system_error&) {
        // Fewer helpers (or none): the taker lists what they leave.
    }
    return root;
}

void TreeLister::AwaitListed(FolderNode& ioFolder)
{
    std::unique_lock<std::mutex> lock(_Mutex);
    while (ioFolder._State != FolderNode::State::Listed) {
        if (ioFolder._State == FolderNode::State::Unlisted) {
            ListClaimed(ioFolder, lock);
            return;
        }
        if (FolderNode* other = TakePendingUnlisted()) {
            ListClaimed(*other, lock);
            continue;
        }
        _pAwaited = &ioFolder;
        _Listed.wait(lock, [&ioFolder] { return ioFolder._State == FolderNode::State::Listed; });
        _pAwaited = nullptr;
    }
}

FolderNode& TreeLister::NewFolder(const std::string& iPath, const std::string& iRelativeBase,
                                  const IgnoreScope& iScope, bool iCopiesOnly)
{
    _Folders.emplace_back();
    FolderNode& folder = _Folders.back();
    folder._Path = iPath;
    folder._RelativeBase = iRelativeBase;
    folder._Scope = iScope;
    folder._CopiesOnly = iCopiesOnly;
    return folder;
}

void TreeLister::ListFolders()
{
    std::unique_lock<std::mutex> lock(_Mutex);
    for (;;) {
        if (_Pending.empty() && _Unfinished > 0) {
            ++_IdleHelpers;
            _PendingAdded.wait(lock, [this] { return !_Pending.empty() || _Unfinished == 0; });
            --_IdleHelpers;
        }
        if (_Pending.empty())
            return;
        if (FolderNode* folder = TakePendingUnlisted())
            ListClaimed(*folder, lock);
    }
}

// The pending folder nearest the front that nobody lists yet, or null;
// with the lock held. Those the taker came to first are dropped.
FolderNode* TreeLister::TakePendingUnlisted()
{
    while (!_Pending.empty()) {
        FolderNode* folder = _Pending.back();
        _Pending.pop_back();
        if (folder->_State == FolderNode::State::Unlisted)
            return folder;
    }
    return nullptr;
}

// Lists ioFolder, which nobody lists yet, with ioLock held on entry and
// on return but not while listing.
void TreeLister::ListClaimed(FolderNode& ioFolder, std::unique_lock<std::mutex>& ioLock)
{
    ioFolder._State = FolderNode::State::Listing;
    ioLock.unlock();
    ListFolder(ioFolder);
    ioLock.lock();
    // The last subfolder is pushed first, so that the first is listed first.
    std::size_t added = 0;
    for (auto entry = ioFolder._Entries.rbegin(); entry != ioFolder._Entries.rend(); ++entry) {
        if (!entry->_IsFolder)
            continue;
        entry->_pFolder =
            &NewFolder(Joined(ioFolder._Path, entry->_Name), ioFolder._RelativeBase + entry->_Name + "/",
                       entry->_Scope, entry->_CopiesOnly);
        _Pending.push_back(entry->_pFolder);
        ++added;
    }
    _Unfinished += added;
    ioFolder._State = FolderNode::State::Listed;
    --_Unfinished;
    // Wake-ups cost the migration threads their cores: only as many
    // helpers as there are new folders, and the taker only for its own.
    if (_Unfinished == 0)
        _PendingAdded.notify_all();
    else
        for (std::size_t wake = std::min(added, _IdleHelpers); wake > 0; --wake)
            _PendingAdded.notify_one();
    if (_pAwaited == &ioFolder)
        _Listed.notify_one();
}

}  // namespace zorkrn_migrate
