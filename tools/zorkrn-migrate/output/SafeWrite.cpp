// SafeWrite.cpp - temporary file, fsync and rename.
#include "output/SafeWrite.h"

#include "Messages.h"
#include "PathNames.h"
#include "output/ExtendedAttributes.h"
#include "output/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

bool IsStillTheFileRead(const std::string& iPath, const struct stat& iReadStatus)
{
    struct stat now;
    return lstat(iPath.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == iReadStatus.st_dev &&
           now.st_ino == iReadStatus.st_ino && now.st_size == iReadStatus.st_size &&
           now.st_mtim.tv_sec == iReadStatus.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == iReadStatus.st_mtim.tv_nsec;
}

}  // namespace

bool MayReplace(const std::string& iPath, const struct stat& iStatus)
{
    if ((iStatus.st_mode & 0222) == 0)
        return false;
    return geteuid() == 0 || access(iPath.c_str(), W_OK) == 0;
}

// The owner first, since changing it clears the set-user-ID bits.
int TakeOverAttributes(int iFd, const struct stat& iStatus)
{
    if (geteuid() == 0 && fchown(iFd, iStatus.st_uid, iStatus.st_gid) != 0)
        return errno;
    if (fchmod(iFd, iStatus.st_mode & 07777) != 0)
        return errno;
    return 0;
}

std::string ReplaceFile(const std::string& iPath, const struct stat& iReadStatus, const char* iBytes,
                        std::size_t iSize)
{
    if (!MayReplace(iPath, iReadStatus))
        return SystemFailure("write", iPath, EACCES);
    const int folderFd = open(FolderOf(iPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return SystemFailure("write", iPath, errno);
    std::string message;
    {
        // Hidden, so a run killed before its rename leaves nothing a later walk takes.
        TemporaryFile temporary(folderFd, BaseNameOf(iPath), 0600);
        int failure = temporary.Failure();
        if (failure == 0)
            failure = TakeOverAttributes(temporary.Fd(), iReadStatus);
        std::string attribute;
        if (failure == 0)
            failure = CopyExtendedAttributes(iPath, temporary.Fd(), attribute);
        if (failure == 0)
            failure = WriteAllBytes(temporary.Fd(), iBytes, iSize);
        if (failure == 0 && fsync(temporary.Fd()) != 0)
            failure = errno;
        if (failure == 0)
            failure = temporary.Close();
        if (failure == 0 && !IsStillTheFileRead(iPath, iReadStatus))
            message = MessageLine(iPath + " changed while it was migrated; left as it is");
        else if (failure == 0)
            failure = temporary.RenameOverTarget();
        if (failure != 0 && !attribute.empty())
            message = MessageLine("cannot keep the extended attribute " + attribute + " of " + iPath + ": " +
                                  std::strerror(failure) + "; left as it is");
        else if (failure != 0)
            message = SystemFailure("write", iPath, failure);
    }
    close(folderFd);
    return message;
}

void SyncFolder(const std::string& iFolder)
{
    const int fd = open(iFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace zorkrn_migrate
