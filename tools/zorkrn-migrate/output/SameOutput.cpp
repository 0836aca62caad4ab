// SameOutput.cpp - an earlier output compared with the new text, piece by piece.
#include "output/SameOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zorkrn_migrate {

namespace {

bool IsSameFile(const struct stat& iOne, const struct stat& iOther)
{
    return iOne.st_dev == iOther.st_dev && iOne.st_ino == iOther.st_ino;
}

// Whether the file looks like the output to be written, before its bytes are read.
bool HasOutputsShape(const struct stat& iStatus, mode_t iNewMode, std::size_t iSize)
{
    return S_ISREG(iStatus.st_mode) && iStatus.st_nlink == 1 && iStatus.st_uid == geteuid() &&
           iStatus.st_gid == getegid() && (iStatus.st_mode & 07777) == iNewMode &&
           static_cast<std::size_t>(iStatus.st_size) == iSize;
}

}  // namespace

bool ReadUmask(mode_t& oMask)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return false;
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
        unsigned mask = 0;
        if (std::sscanf(line, "Umask: %o", &mask) == 1) {
            oMask = static_cast<mode_t>(mask & 0777);
            found = true;
        }
    }
    std::fclose(status);
    return found;
}

bool HoldsSameOutput(int iFolderFd, const std::string& iName, const struct stat& iStatus, mode_t iNewMode,
                     const OutputText& iText)
{
    if (!HasOutputsShape(iStatus, iNewMode, iText._Size))
        return false;
    const int fd = openat(iFolderFd, iName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file opened must be the one looked at.
    struct stat opened;
    const bool same = fstat(fd, &opened) == 0 && IsSameFile(opened, iStatus) &&
                      HasOutputsShape(opened, iNewMode, iText._Size) && ReadsAsText(fd, iText);
    close(fd);
    return same;
}

}  // namespace zorkrn_migrate
