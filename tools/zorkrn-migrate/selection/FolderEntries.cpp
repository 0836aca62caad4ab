// FolderEntries.cpp - the entries of one folder that a walk takes: the files
// selected and, for -o's whole tree, the other files, the links into the
// folder walked and the folders that hold nothing else that is written.
#include "selection/FolderListing.h"

#include "FileReading.h"
#include "Messages.h"
#include "PathNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace zorkrn_migrate {

namespace {

// Whether a folder holds anything that is written (else -o's whole tree
// makes the folder itself).
bool HoldsOutput(const FolderNode& iFolder)
{
    return std::any_of(iFolder._Entries.begin(), iFolder._Entries.end(), [](const FolderNode::Entry& iEntry) {
        return iEntry._IsFolder || !iEntry._Path.empty();
    });
}

}  // namespace

// Fills ioFolder.entries, in name order.
void TreeLister::ListFolder(FolderNode& ioFolder)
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
bool TreeLister::IsListed(const char* iName) const
{
    if (iName[0] != '.')
        return true;
    return _CopiesTree && std::strcmp(iName, ".") != 0 && std::strcmp(iName, "..") != 0 &&
           std::strcmp(iName, ".git") != 0;
}

// Whether a file is taken, and as what: migrated when the selection
// takes it, else copied for -o's whole tree.
bool TreeLister::TakesFile(const FolderNode& iFolder, const std::string& iPath, const std::string& iName,
                           OutputKind& oKind) const
{
    oKind = OutputKind::Migrated;
    if (!iFolder._CopiesOnly && iName[0] != '.' && _Filter.TakesFile(iFolder._Scope, iPath, iName))
        return true;
    oKind = OutputKind::Copied;
    return _CopiesTree && _Filter.KeepsEntry(iFolder._Scope, iPath, iName);
}

void TreeLister::ListEntry(FolderNode& ioFolder, int iFolderFd, const std::string& iName, unsigned char iType)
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
void TreeLister::TakeLink(int iFolderFd, const std::string& iRelativeBase, std::string iPath,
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
        !LiesInside(Resolved(LinkedPath(iPath, target)), _ResolvedRoot)) {
        ioEntry._Note = MessageLine(iPath + " is a symbolic link to " + target +
                                    ", outside the folder walked; not copied");
        return;
    }
    ioEntry._Kind = OutputKind::Link;
    ioEntry._LinkTarget = std::move(target);
    ioEntry._RelativePath = iRelativeBase + ioEntry._Name;
    ioEntry._Path = std::move(iPath);
}

}  // namespace zorkrn_migrate
