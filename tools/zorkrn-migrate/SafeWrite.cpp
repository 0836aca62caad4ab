// SafeWrite.cpp - temporary file, fsync and rename.
#include "SafeWrite.h"

#include "Messages.h"
#include "PathNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Writes migrated text to disk in two ways, both reporting an empty string on success or a message
// on failure. ReplaceFile fills a temporary file, gives it the attributes of the file that was
// read, syncs it, checks that the target has not changed, and only then renames it over the
// target. WriteOutputFile writes straight into its path and creates missing parent folders when
// the first open finds none. The helpers return 0 or an errno value, so a later step runs only
// while the failure is still 0.
int WriteAllBytes(int iFd, const char* iBytes, std::size_t iSize) {
    while (iSize > 0) {
        const ssize_t count = write(iFd, iBytes, iSize);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        iBytes += count;
        iSize -= static_cast<std::size_t>(count);
    }
    return 0;
}

bool IsWritable(const std::string& iPath, const struct stat& iStatus) {
    // Root may write anything; a file without write bits still says "keep off".
    if ((iStatus.st_mode & 0222) == 0) return false;
    return geteuid() == 0 || access(iPath.c_str(), W_OK) == 0;
}

// Compares device, inode, size and modification time with the status taken when the file was read.
// lstat does not follow links, so a symbolic link put in the file's place fails the regular-file
// test.
bool IsStillTheFileRead(const std::string& iPath, const struct stat& iReadStatus) {
    struct stat now;
    return lstat(iPath.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
           now.st_dev == iReadStatus.st_dev && now.st_ino == iReadStatus.st_ino &&
           now.st_size == iReadStatus.st_size &&
           now.st_mtim.tv_sec == iReadStatus.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == iReadStatus.st_mtim.tv_nsec;
}

// Gives the temporary file the original's owner and permission bits; the
// owner first, since changing it clears the set-user-ID bits.
int TakeOverAttributes(int iFd, const struct stat& iStatus) {
    if (geteuid() == 0 && fchown(iFd, iStatus.st_uid, iStatus.st_gid) != 0) return errno;
    if (fchmod(iFd, iStatus.st_mode & 07777) != 0) return errno;
    return 0;
}

int MakeParentFolders(const std::string& iPath) {
    // The search starts at 1 to pass over a leading slash: "/a/b/c.txt" makes "/a" and "/a/b", and
    // the last part is left for the file itself.
    for (std::size_t slash = iPath.find('/', 1); slash != std::string::npos;
         slash = iPath.find('/', slash + 1)) {
        if (mkdir(iPath.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

}  // namespace

std::string ReplaceFile(const std::string& iPath, const struct stat& iReadStatus,
                        const char* iBytes, std::size_t iSize) {
    if (!IsWritable(iPath, iReadStatus)) return SystemFailure("write", iPath, EACCES);
    // Hidden, so a run killed before its rename leaves nothing a later walk takes.
    std::string temporary = FolderOf(iPath) + "/." + BaseNameOf(iPath) + ".zorkrn-XXXXXX";
    // mkostemp writes the chosen name into its argument, so it needs a changeable, null-terminated
    // buffer.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return SystemFailure("write", iPath, errno);
    temporary = name.data();

    int failure = TakeOverAttributes(fd, iReadStatus);
    if (failure == 0) failure = WriteAllBytes(fd, iBytes, iSize);
    // Synced before the rename, so that the new name does not reach the disk ahead of the bytes it
    // stands for.
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    // Closed even after a failure, and the first failure is the one kept.
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && !IsStillTheFileRead(iPath, iReadStatus)) {
        unlink(temporary.c_str());
        return MessageLine(iPath + " changed while it was migrated; left as it is");
    }
    if (failure == 0 && rename(temporary.c_str(), iPath.c_str()) != 0) failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        return SystemFailure("write", iPath, failure);
    }
    return "";
}

std::string WriteOutputFile(const std::string& iPath, mode_t iMode,
                            const char* iBytes, std::size_t iSize) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    const mode_t mode = iMode & 0777;
    int fd = open(iPath.c_str(), flags, mode);
    // Folders are made only when the open reports a missing path, so the usual case costs one
    // call.
    if (fd < 0 && errno == ENOENT) {
        const int failure = MakeParentFolders(iPath);
        if (failure != 0) return SystemFailure("write", iPath, failure);
        fd = open(iPath.c_str(), flags, mode);
    }
    if (fd < 0) return SystemFailure("write", iPath, errno);
    int failure = WriteAllBytes(fd, iBytes, iSize);
    if (close(fd) != 0 && failure == 0) failure = errno;
    return failure == 0 ? "" : SystemFailure("write", iPath, failure);
}

// Syncing a folder makes the renames in it durable. This is best effort: the caller learns of no
// failure.
void SyncFolder(const std::string& iFolder) {
    const int fd = open(iFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace zorkrn_migrate
