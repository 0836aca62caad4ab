// FileSelection.cpp - walking the PATHs and the --files-from list.
#include "FileSelection.h"

#include "FileMigration.h"
#include "Fnv1a.h"
#include "GitIgnore.h"
#include "Messages.h"
#include "OutputTree.h"
#include "PathNames.h"
#include "Thread.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace zorkrn_migrate {

namespace {

std::string Resolved(const std::string& iPath);
bool LiesInside(const std::string& iInner, const std::string& iOuter);

// "./src/" and "src" name the same folder; paths are kept in the short form.
std::string Normalised(std::string iPath)
{
    while (iPath.size() > 2 && iPath.compare(0, 2, "./") == 0) {
        iPath.erase(0, 2);
        while (iPath.size() > 1 && iPath[0] == '/')
            iPath.erase(0, 1);
    }
    while (iPath.size() > 1 && iPath.back() == '/')
        iPath.pop_back();
    return iPath;
}

bool HasWantedExtension(const Options& iOptions, const std::string& iName)
{
    for (const std::string& extension : iOptions._Extensions)
        if (iName.size() > extension.size() &&
            iName.compare(iName.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

// Which entries of a folder the walk takes: the one place that decides,
// from an entry's path and name and the ignore rules of its folder, whether
// a folder is entered or a file kept. Safe to use from several threads.
class EntryFilter {
public:
    EntryFilter(const Options& iOptions, GitIgnore& ioGitIgnore) : _Options(iOptions), _GitIgnore(ioGitIgnore)
    {
    }

    // The ignore rules of the folder iPath where a walk starts, into oScope;
    // an empty string, or the message when its repository cannot be read.
    std::string ScopeAt(const std::string& iPath, IgnoreScope& oScope) const
    {
        std::string problem;
        oScope = _Options._NoIgnore ? IgnoreScope() : _GitIgnore.ScopeAt(iPath, problem);
        return ScopeProblem(iPath, problem);
    }

    // The same for the sub-folder iName (at iPath) of a folder of scope iParent.
    std::string ScopeInside(const IgnoreScope& iParent, const std::string& iPath, const std::string& iName,
                            IgnoreScope& oScope) const
    {
        std::string problem;
        oScope = _Options._NoIgnore ? IgnoreScope() : _GitIgnore.ScopeInside(iParent, iPath, iName, problem);
        return ScopeProblem(iPath, problem);
    }

    bool EntersFolder(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return !IsExcluded(iPath, iName) && !_GitIgnore.Ignores(iScope, iName, true);
    }

    bool TakesFile(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return HasWantedExtension(_Options, iName) && !IsExcluded(iPath, iName) &&
               !_GitIgnore.Ignores(iScope, iName, false);
    }

    // Whether -o's whole tree keeps an entry that is not a folder, whatever its name.
    bool KeepsEntry(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return !IsExcluded(iPath, iName) && !_GitIgnore.Ignores(iScope, iName, false);
    }

private:
    static std::string ScopeProblem(const std::string& iPath, const std::string& iProblem)
    {
        if (iProblem.empty())
            return "";
        return MessageLine("cannot read the git ignore rules of " + iPath + ": " + iProblem +
                           " (--no-ignore walks it without them)");
    }

    bool IsExcluded(const std::string& iPath, const std::string& iName) const
    {
        for (const std::string& glob : _Options._Excludes)
            if (fnmatch(glob.c_str(), iPath.c_str(), 0) == 0 || fnmatch(glob.c_str(), iName.c_str(), 0) == 0)
                return true;
        return false;
    }

    const Options& _Options;
    GitIgnore& _GitIgnore;
};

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
    TreeLister(const EntryFilter& iFilter, unsigned iThreads, bool iIdentifies, bool iCopiesTree)
        : _Filter(iFilter),
          _Helpers(std::max(1u, iThreads) - 1),
          _Identifies(iIdentifies),
          _CopiesTree(iCopiesTree)
    {
    }
    TreeLister(const TreeLister&) = delete;
    TreeLister& operator=(const TreeLister&) = delete;

    // The helpers end once every folder of the tree is listed, which taking
    // the whole tree waits for.
    ~TreeLister()
    {
        for (Thread& helper : _Threads)
            helper.Join();
    }

    FolderNode& Start(const std::string& iFolder, const std::string& iRelativeBase, const IgnoreScope& iScope)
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

    // Returns once ioFolder is listed. While a helper lists it, the taker
    // lists a folder that comes later instead of waiting: the helpers also
    // work nearest the front, so with one helper the two would otherwise take
    // turns.
    void AwaitListed(FolderNode& ioFolder)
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

private:
    FolderNode& NewFolder(const std::string& iPath, const std::string& iRelativeBase,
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

    void ListFolders()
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
    FolderNode* TakePendingUnlisted()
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
    void ListClaimed(FolderNode& ioFolder, std::unique_lock<std::mutex>& ioLock)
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

    // Fills ioFolder.entries, in name order.
    void ListFolder(FolderNode& ioFolder)
    {
        const int fd = open(ioFolder._Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
        if (!listing) {
            ioFolder._Failure = SystemFailure("read", ioFolder._Path, errno);
            if (fd >= 0)
                close(fd);
            return;
        }
        std::vector<std::pair<std::string, unsigned char>> names;
        while (const dirent* entry = readdir(listing))
            if (IsListed(entry->d_name))
                names.emplace_back(entry->d_name, entry->d_type);
        std::sort(names.begin(), names.end());
        ioFolder._Entries.reserve(names.size());
        for (const auto& [name, type] : names)
            ListEntry(ioFolder, dirfd(listing), name, type);
        closedir(listing);
        if (_CopiesTree && !ioFolder._RelativeBase.empty() && !HoldsOutput(ioFolder)) {
            FolderNode::Entry folder;
            folder._Kind = OutputKind::Folder;
            folder._Path = ioFolder._Path;
            folder._RelativePath = ioFolder._RelativeBase.substr(0, ioFolder._RelativeBase.size() - 1);
            ioFolder._Entries.push_back(std::move(folder));
        }
    }

    // Hidden names are passed over, but for -o's whole tree, which leaves
    // out only the repository.
    bool IsListed(const char* iName) const
    {
        if (iName[0] != '.')
            return true;
        return _CopiesTree && std::strcmp(iName, ".") != 0 && std::strcmp(iName, "..") != 0 &&
               std::strcmp(iName, ".git") != 0;
    }

    static bool HoldsOutput(const FolderNode& iFolder)
    {
        return std::any_of(
            iFolder._Entries.begin(), iFolder._Entries.end(),
            [](const FolderNode::Entry& iEntry) { return iEntry._IsFolder || !iEntry._Path.empty(); });
    }

    // Whether a file is taken, and as what: migrated when the selection
    // takes it, else copied for -o's whole tree.
    bool TakesFile(const FolderNode& iFolder, const std::string& iPath, const std::string& iName,
                   OutputKind& oKind) const
    {
        oKind = OutputKind::Migrated;
        if (!iFolder._CopiesOnly && iName[0] != '.' && _Filter.TakesFile(iFolder._Scope, iPath, iName))
            return true;
        oKind = OutputKind::Copied;
        return _CopiesTree && _Filter.KeepsEntry(iFolder._Scope, iPath, iName);
    }

    void ListEntry(FolderNode& ioFolder, int iFolderFd, const std::string& iName, unsigned char iType)
    {
        if (iType == DT_LNK && !_CopiesTree)
            return;
        std::string path = Joined(ioFolder._Path, iName);
        FolderNode::Entry entry;
        // The entry's type from the listing spares a stat of what is not taken.
        if (iType == DT_REG && !TakesFile(ioFolder, path, iName, entry._Kind))
            return;
        entry._Name = iName;
        if (iType == DT_REG && !_Identifies) {
            entry._Path = std::move(path);
            entry._RelativePath = ioFolder._RelativeBase + iName;
            ioFolder._Entries.push_back(std::move(entry));
            return;
        }
        struct stat status;
        if (iType == DT_DIR) {
            status.st_mode = S_IFDIR;
        } else if (iType == DT_LNK) {
            status.st_mode = S_IFLNK;
        } else if (fstatat(iFolderFd, iName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            entry._Failure = SystemFailure("read", path, errno);
            ioFolder._Entries.push_back(std::move(entry));
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            if (!_Filter.EntersFolder(ioFolder._Scope, path, iName))
                return;
            entry._Failure = _Filter.ScopeInside(ioFolder._Scope, path, iName, entry._Scope);
            entry._IsFolder = entry._Failure.empty();
            entry._CopiesOnly = ioFolder._CopiesOnly || iName[0] == '.';
        } else if (S_ISREG(status.st_mode)) {
            if (iType != DT_REG && !TakesFile(ioFolder, path, iName, entry._Kind))  // DT_REG: taken above
                return;
            entry._Device = status.st_dev;
            entry._Inode = status.st_ino;
            entry._Path = std::move(path);
            entry._RelativePath = ioFolder._RelativeBase + iName;
        } else if (!_CopiesTree || !_Filter.KeepsEntry(ioFolder._Scope, path, iName)) {
            return;  // links and special files, passed over but by -o's whole tree
        } else if (S_ISLNK(status.st_mode)) {
            TakeLink(iFolderFd, ioFolder._RelativeBase, std::move(path), entry);
        } else {
            entry._Note = ReadProblemMessage(path, kNotRegularFile);
        }
        ioFolder._Entries.push_back(std::move(entry));
    }

    // A link is made again where what it names lies inside the folder
    // walked, by a relative path, so that in the output tree it names the
    // output; else it is passed over with a note.
    void TakeLink(int iFolderFd, const std::string& iRelativeBase, std::string iPath,
                  FolderNode::Entry& ioEntry) const
    {
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlinkat(iFolderFd, ioEntry._Name.c_str(), &target[0], target.size());
        if (length < 0) {
            ioEntry._Failure = SystemFailure("read", iPath, errno);
            return;
        }
        target.resize(static_cast<std::size_t>(length));
        // What the link names, from its folder, links on the way followed
        // (a link itself does not resolve where what it names is missing).
        if (target.empty() || target[0] == '/' ||
            !LiesInside(Resolved(Joined(FolderOf(iPath), target)), _ResolvedRoot)) {
            ioEntry._Note = MessageLine(iPath + " is a symbolic link to " + target +
                                        ", outside the folder walked; not copied");
            return;
        }
        ioEntry._Kind = OutputKind::Link;
        ioEntry._LinkTarget = std::move(target);
        ioEntry._RelativePath = iRelativeBase + ioEntry._Name;
        ioEntry._Path = std::move(iPath);
    }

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

class Walker {
public:
    Walker(const Options& iOptions, unsigned iThreads, Selection& ioSelection)
        : _Options(iOptions), _Threads(iThreads), _Filter(iOptions, _GitIgnore), _Selection(ioSelection)
    {
    }

    // A path named on the command line (iFromList false) or in the list.
    void TakeNamed(const std::string& iGivenPath, bool iFromList)
    {
        const std::string path = Normalised(iGivenPath);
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

private:
    // Takes a tree in name order, depth first, as it is listed, moving its
    // files' names out.
    void Take(TreeLister& ioLister, FolderNode& ioFolder)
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
    void Add(SelectedFile iFile)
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

    bool IsInShard(const std::string& iRelativePath) const
    {
        return _Options._ShardCount <= 1 ||
               ShardOf(iRelativePath, _Options._ShardCount) == _Options._ShardIndex;
    }

    static void KeepOtherName(SelectedFile& ioFile, const std::string& iRelativePath)
    {
        std::vector<std::string>& others = ioFile._OtherRelativePaths;
        if (iRelativePath != ioFile._RelativePath &&
            std::find(others.begin(), others.end(), iRelativePath) == others.end())
            others.push_back(iRelativePath);
    }

    // An entry -o's whole tree passes over.
    void Note(const std::string& iMessage)
    {
        if (!_Options._Quiet)
            std::fputs(iMessage.c_str(), stderr);
        ++_Selection._Skipped;
    }

    void Fail(const std::string& iMessage)
    {
        std::fputs(iMessage.c_str(), stderr);
        ++_Selection._Failed;
    }

    // iReason: kSymbolicLink or kNotRegularFile, told as when a file read is refused.
    void Skip(const std::string& iPath, int iReason)
    {
        if (TellsSkippedFiles(_Options))
            std::fputs(ReadProblemMessage(iPath, iReason).c_str(), stderr);
        ++_Selection._Skipped;
    }

    const Options& _Options;
    const unsigned _Threads;  // that list folders, the calling one among them
    GitIgnore _GitIgnore;     // before _Filter, which refers to it
    const EntryFilter _Filter;
    Selection& _Selection;
    static constexpr std::size_t kOutsideShard = SIZE_MAX;
    std::unordered_map<FileId, std::size_t, FileIdHash> _Seen;  // file -> its index, or kOutsideShard
};

// Reads the --files-from list, names ending with iEnd; false (after a
// message) when it cannot.
bool ReadList(const std::string& iListPath, char iEnd, std::vector<std::string>& oLines)
{
    const bool standardInput = iListPath == "-";
    const int fd = standardInput ? STDIN_FILENO : open(iListPath.c_str(), O_RDONLY | O_CLOEXEC);
    FileText text;
    // A folder opens, but reading it fails (EISDIR) like any unreadable list.
    const int failure = fd < 0 ? errno : ReadAll(fd, text);
    if (fd >= 0 && !standardInput)
        close(fd);
    const std::string listName = standardInput ? "standard input" : iListPath;
    if (failure != 0) {
        std::fputs(SystemFailure("read", listName, failure).c_str(), stderr);
        return false;
    }
    const std::string_view list(text._Bytes.get(), text._Size);
    // No name holds a NUL: such a list is one of names that end with it.
    if (iEnd != '\0' && list.find('\0') != std::string_view::npos) {
        PrintError("the list " + listName +
                   " holds a NUL byte: for names that end with NUL (git ls-files -z, "
                   "find -print0) give -0");
        return false;
    }
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(iEnd, start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            oLines.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// The path with symbolic links and dots resolved, also for a path whose last
// components do not exist yet: those are made as plain folders, so their ".."
// goes back lexically ("new/../src/out" is "src/out"). Without a trailing slash.
std::string Resolved(const std::string& iPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(iPath, error);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)  // a folder on the way that cannot be looked at
        resolved = absolute.lexically_normal();
    if (!resolved.has_filename())
        resolved = resolved.parent_path();
    return resolved.string();
}

bool LiesInside(const std::string& iInner, const std::string& iOuter)
{
    if (iOuter == "/")
        return true;
    return iInner == iOuter ||
           (iInner.size() > iOuter.size() && iInner.compare(0, iOuter.size(), iOuter) == 0 &&
            iInner[iOuter.size()] == '/');
}

bool LeavesFolder(const std::string& iRelativePath)
{
    // Nearly every path holds neither a leading slash nor "..".
    if (!iRelativePath.empty() && iRelativePath[0] != '/' && iRelativePath.find("..") == std::string::npos)
        return false;
    const std::filesystem::path path(iRelativePath);
    return path.empty() || path.is_absolute() || std::find(path.begin(), path.end(), "..") != path.end();
}

// The resolved paths of the sources' folders, each found once. A folder
// whose own name is a folder, not a link, resolves to its parent's resolved
// path and its name: one lstat where realpath looks at every component.
class ResolvedFolders {
public:
    const std::string& Of(const std::string& iFolder)
    {
        const auto known = _Resolved.find(iFolder);
        if (known != _Resolved.end())
            return known->second;
        std::string resolved;
        const std::size_t slash = iFolder.find_last_of('/');
        const std::string name = slash == std::string::npos ? "" : iFolder.substr(slash + 1);
        struct stat status;
        if (slash != std::string::npos && slash > 0 && !name.empty() && name != "." && name != ".." &&
            lstat(iFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            resolved = Joined(Of(iFolder.substr(0, slash)), name);
        else
            resolved = Resolved(iFolder);
        return _Resolved.emplace(iFolder, std::move(resolved)).first->second;
    }

private:
    std::unordered_map<std::string, std::string> _Resolved;  // references stay valid as it grows
};

}  // namespace

void FileFeed::Add(SelectedFile iFile)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Files.push_back(std::move(iFile));
        // One wake-up at a time from the walk: the taker it wakes passes it on
        // while files are left (TakeNext), so that the walk, which is what the
        // takers wait for, does not spend itself on a wake-up for each file.
        if (!_Held && _Waiting > 0 && _Woken == 0) {
            ++_Woken;
            wake = true;
        }
    }
    if (wake)
        _Changed.notify_one();
}

void FileFeed::Hold()
{
    std::lock_guard<std::mutex> lock(_Mutex);
    _Held = true;
}

void FileFeed::Release()
{
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Held = false;
    }
    _Changed.notify_all();
}

void FileFeed::Abandon()
{
    std::lock_guard<std::mutex> lock(_Mutex);
    _Files.clear();
}

void FileFeed::Close()
{
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Held = false;
        _Closed = true;
    }
    _Changed.notify_all();
    _Ended.notify_all();
}

const SelectedFile* FileFeed::TakeNext(std::size_t& oIndex)
{
    // Once the walk has ended the files no longer change: no lock then.
    if (_Closed.load(std::memory_order_acquire))
        return Taken(_Taken.fetch_add(1), oIndex);
    std::unique_lock<std::mutex> lock(_Mutex);
    const auto ready = [this] { return !_Held && (_Taken < _Files.size() || _Closed); };
    if (!ready()) {
        ++_Waiting;
        do {
            _Changed.wait(lock);
            if (_Woken > 0)
                --_Woken;
        } while (!ready());
        --_Waiting;
    }
    const SelectedFile* const file = Taken(_Taken.fetch_add(1), oIndex);
    const bool passOn = !_Held && _Taken < _Files.size() && _Waiting > _Woken;
    if (passOn)
        ++_Woken;
    lock.unlock();
    if (passOn)
        _Changed.notify_one();
    return file;
}

const SelectedFile* FileFeed::Taken(std::size_t iIndex, std::size_t& oIndex)
{
    if (iIndex >= _Files.size())  // the walk has ended: no file is added any more
        return nullptr;
    oIndex = iIndex;
    return &_Files[iIndex];
}

void FileFeed::AwaitClosed()
{
    std::unique_lock<std::mutex> lock(_Mutex);
    _Ended.wait(lock, [this] { return _Closed.load(); });
}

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
    Walker walker(iOptions, iThreads, ioSelection);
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

unsigned ShardOf(const std::string& iKey, unsigned iShardCount)
{
    std::uint64_t hash = Fnv1a(iKey);
    // FNV-1a's low bits are weak (its lowest is the parity of the odd bytes):
    // a finalising mix spreads every input bit over the whole word.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<unsigned>(hash % iShardCount);
}

namespace {

// Whether a folder named as a source and the output folder iOutput
// (resolved) lie one inside the other.
std::string SourceFolderProblem(const Options& iOptions, const Selection& iSelection,
                                const std::string& iOutput)
{
    std::vector<std::string> folders = iSelection._NamedFolders;
    folders.insert(folders.end(), iOptions._Paths.begin(), iOptions._Paths.end());  // links too
    for (const std::string& path : folders) {
        struct stat status;
        if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        const std::string source = Resolved(path);
        if (LiesInside(iOutput, source))
            return "the output folder " + iOptions._OutputDir + " lies inside the source folder " + path;
        if (LiesInside(source, iOutput))
            return "the source folder " + path + " lies inside the output folder " + iOptions._OutputDir;
    }
    return "";
}

// The outputs' names beneath the output folder, each checked as it is added.
// The names are views of the selection's, which outlives them.
class OutputNames {
public:
    OutputNames(const std::string& iOutputDir, std::size_t iFileCount)
        : _OutputDir(iOutputDir), _Places(iOutputDir)
    {
        _Targets.reserve(iFileCount);
        _Names.reserve(iFileCount);
        _Files.reserve(iFileCount);
    }

    // Empty, or why iFile may not be written to iName.
    std::string Add(const SelectedFile& iFile, const std::string& iName)
    {
        if (LeavesFolder(iName))
            return "refusing to write " + iFile._Path + " outside the output folder " +
                   "(an absolute path or one with ..)";
        // A folder may be made where another output makes it too.
        if (iFile._Kind == OutputKind::Folder)
            return PlaceProblem(iFile, iName, _Places.FolderProblemOf(iName));
        const auto target = _Targets.emplace(iName, _Names.size());
        if (!target.second)
            return _Files[target.first->second]->_Path + " and " + iFile._Path +
                   " would both be written to " + Joined(_OutputDir, iName);
        _Names.push_back(iName);
        _Files.push_back(&iFile);
        return PlaceProblem(
            iFile, iName,
            iFile._Kind == OutputKind::Link ? _Places.LinkProblemOf(iName) : _Places.ProblemOf(iName));
    }

    // Empty, or which two outputs would need one place as a file and a folder.
    std::string FileOnTheWayProblem() const
    {
        std::size_t asFile = 0, beneath = 0;
        if (!FindFileOnTheWay(_Names, _Targets, asFile, beneath))
            return "";
        return _Files[asFile]->_Path + " and " + _Files[beneath]->_Path +
               " cannot both be written: " + Joined(_OutputDir, std::string(_Names[asFile])) +
               " would be both a file and a folder";
    }

private:
    std::string PlaceProblem(const SelectedFile& iFile, const std::string& iName,
                             const std::string& iProblem) const
    {
        if (iProblem.empty())
            return "";
        return "refusing to write " + iFile._Path + " to " + Joined(_OutputDir, iName) + ": " + iProblem;
    }

    const std::string& _OutputDir;
    OutputPlaces _Places;
    std::unordered_map<std::string_view, std::size_t> _Targets;  // each name's index in _Names
    std::vector<std::string_view> _Names;                        // in the order added
    std::vector<const SelectedFile*> _Files;                     // of each name
};

}  // namespace

std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection)
{
    const std::string output = Resolved(iOptions._OutputDir);
    std::string problem = SourceFolderProblem(iOptions, iSelection, output);
    if (!problem.empty())
        return problem;
    // No source lies inside an output folder that is not there yet: a fresh
    // output tree spares resolving every source folder.
    struct stat status;
    const bool outputExists = stat(output.c_str(), &status) == 0 || errno != ENOENT;
    ResolvedFolders resolvedFolders;
    OutputNames names(iOptions._OutputDir, iSelection._Files.Files().size());
    std::string folder;
    const std::string* resolvedFolder = nullptr;
    for (const SelectedFile& file : iSelection._Files.Files()) {
        if (outputExists) {
            // A folder's files follow one another.
            const std::size_t slash = file._Path.find_last_of('/');
            if (resolvedFolder == nullptr || slash != folder.size() ||
                file._Path.compare(0, slash, folder) != 0) {
                folder = FolderOf(file._Path);
                resolvedFolder = &resolvedFolders.Of(folder);
            }
            if (LiesInside(*resolvedFolder, output))
                return "the source " + file._Path + " lies inside the output folder " + iOptions._OutputDir;
        }
        problem = names.Add(file, file._RelativePath);
        for (std::size_t other = 0; problem.empty() && other < file._OtherRelativePaths.size(); ++other)
            problem = names.Add(file, file._OtherRelativePaths[other]);
        if (!problem.empty())
            return problem;
    }
    return names.FileOnTheWayProblem();
}

std::string SourceClash(const Options& iOptions, const std::vector<std::string>& iSources,
                        const std::string& iPath, const std::string& iShown)
{
    struct stat file;
    const bool exists = stat(iPath.c_str(), &file) == 0;
    const std::string resolved = Resolved(iPath);
    const bool sourceName = HasWantedExtension(iOptions, BaseNameOf(resolved));
    for (const std::string& path : iSources) {
        struct stat source;
        if (stat(path.c_str(), &source) != 0)
            continue;
        if (exists && S_ISREG(source.st_mode) && source.st_dev == file.st_dev && source.st_ino == file.st_ino)
            return iShown + " is the source " + path;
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
