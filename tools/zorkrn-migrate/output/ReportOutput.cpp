// ReportOutput.cpp - a report's place: a file replaced whole, or a stream.
#include "output/ReportOutput.h"

#include "PathNames.h"
#include "output/SafeWrite.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace zorkrn_migrate {

namespace {

// The links followed on the way to a place, at most, as the system itself.
constexpr int kMostLinks = 40;

enum class PlaceKind { NewFile, RegularFile, Stream };

struct Place {
    PlaceKind _Kind = PlaceKind::Stream;
    std::string _Path;  // of the file, at the end of the links
    struct stat _Status {};
    int _Descriptor = -1;  // a stream that is a descriptor of this process
};

bool SameFolder(const std::string& iOne, const char* iOther)
{
    struct stat one, other;
    return stat(iOne.c_str(), &one) == 0 && stat(iOther, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

// N for a name of /proc/self/fd/N (also as /dev/fd/N): the descriptor is
// written to itself, where it stands, as the shell's 1>&N would.
int OwnDescriptor(const std::string& iLink)
{
    const std::string name = BaseNameOf(iLink);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9 ||
        !SameFolder(FolderOf(iLink), "/proc/self/fd"))
        return -1;
    return std::stoi(name);
}

// A link in /proc leads to an open file of a process (/proc/self/fd/1),
// which is written where the descriptor stands, never replaced.
bool InProcessFileSystem(const std::string& iFolder)
{
    struct statfs fileSystem;
    return statfs(iFolder.c_str(), &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

// The system's rule for links in a folder that everyone may write to and
// nobody may delete others' names from (/tmp, fs.protected_symlinks): a link
// there is followed only when it is this user's or the folder owner's.
bool MayFollow(const std::string& iLink, const struct stat& iLinkStatus)
{
    if (iLinkStatus.st_uid == geteuid())
        return true;
    struct stat folder;
    if (stat(FolderOf(iLink).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || folder.st_uid == iLinkStatus.st_uid;
}

// The target of the link iLink, as a path from where iLink is named.
int LinkTarget(const std::string& iLink, std::string& oTarget)
{
    char text[PATH_MAX];
    const ssize_t length = readlink(iLink.c_str(), text, sizeof text);
    if (length < 0)
        return errno;
    if (static_cast<std::size_t>(length) == sizeof text)
        return ENAMETOOLONG;
    const std::string target(text, static_cast<std::size_t>(length));
    oTarget = LinkedPath(iLink, target);
    return 0;
}

// What stands at iPath, following its links one by one; 0 or the errno.
int PlaceOf(const std::string& iPath, Place& oPlace)
{
    std::string path = iPath;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            // A free name is made; a link to nothing is not followed.
            if (errno != ENOENT || links > 0)
                return errno;
            oPlace._Kind = PlaceKind::NewFile;
            oPlace._Path = path;
            return 0;
        }
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        if (S_ISREG(status.st_mode)) {
            oPlace._Kind = PlaceKind::RegularFile;
            oPlace._Path = path;
            oPlace._Status = status;
            return 0;
        }
        if (!S_ISLNK(status.st_mode) || InProcessFileSystem(FolderOf(path))) {
            oPlace._Kind = PlaceKind::Stream;
            oPlace._Descriptor = S_ISLNK(status.st_mode) ? OwnDescriptor(path) : -1;
            return 0;
        }
        if (!MayFollow(path, status))
            return EACCES;
        const int failure = LinkTarget(path, path);
        if (failure != 0)
            return failure;
    }
    return ELOOP;
}

}  // namespace

ReportOutput::~ReportOutput()
{
    _pTemporary.reset();  // removes the file unless it was put in its place
    if (_ClosesFd && _Fd >= 0)
        close(_Fd);
    if (_FolderFd >= 0)
        close(_FolderFd);
}

int ReportOutput::Open(const std::string& iPath)
{
    if (iPath == "-") {
        _Fd = STDOUT_FILENO;
        return 0;
    }
    Place place;
    const int failure = PlaceOf(iPath, place);
    if (failure != 0)
        return failure;
    switch (place._Kind) {
        case PlaceKind::NewFile:
            return OpenFile(place._Path, nullptr);
        case PlaceKind::RegularFile:
            return OpenFile(place._Path, &place._Status);
        case PlaceKind::Stream:
            break;
    }
    if (place._Descriptor >= 0) {
        _Fd = place._Descriptor;
        return 0;
    }
    return OpenStream(iPath);
}

int ReportOutput::OpenFile(const std::string& iPath, const struct stat* iReplaced)
{
    if (iReplaced != nullptr && !MayReplace(iPath, *iReplaced))
        return EACCES;
    _FolderFd = open(FolderOf(iPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (_FolderFd < 0)
        return errno;
    _TargetName = BaseNameOf(iPath);
    // Hidden, so that a walk of its folder never takes it.
    _pTemporary = std::make_unique<TemporaryFile>(_FolderFd, _TargetName, 0644);
    int failure = _pTemporary->Failure();
    if (failure == 0 && iReplaced != nullptr)
        failure = TakeOverAttributes(_pTemporary->Fd(), *iReplaced);
    if (failure != 0) {
        _pTemporary.reset();
        return failure;
    }
    _Fd = _pTemporary->Fd();
    return 0;
}

int ReportOutput::OpenStream(const std::string& iPath)
{
    // Appended to: a descriptor of the process that is a file (/dev/stdout
    // into a file) keeps what was written there before.
    _Fd = open(iPath.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (_Fd < 0)
        return errno;
    _ClosesFd = true;
    struct stat status;
    if (fstat(_Fd, &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

void ReportOutput::Write(const char* iBytes, std::size_t iSize)
{
    if (_Failure == 0 && _Fd >= 0)
        _Failure = WriteAllBytes(_Fd, iBytes, iSize);
}

int ReportOutput::Finish()
{
    if (_pTemporary != nullptr) {
        _Fd = -1;  // closed by the rename
        // What took the file's place meanwhile is not replaced either.
        struct stat status;
        if (_Failure == 0 && fstatat(_FolderFd, _TargetName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(status.st_mode))
            _Failure = S_ISDIR(status.st_mode) ? EISDIR : EEXIST;
        if (_Failure == 0)
            _Failure = _pTemporary->RenameOverTarget();
        _pTemporary.reset();
    } else if (_ClosesFd && _Fd >= 0) {
        if (close(_Fd) != 0 && _Failure == 0)
            _Failure = errno;
        _Fd = -1;
    }
    return _Failure;
}

}  // namespace zorkrn_migrate
