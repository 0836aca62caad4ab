// FileReading.cpp - a file opened without following a link or waiting, and
// read whole.
#include "FileReading.h"

#include "Messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace zorkrn_migrate {

namespace {

// Reads what iFd holds to its end, oText.status being the descriptor's.
int ReadDescribed(int iFd, FileText& oText)
{
    const bool regular = S_ISREG(oText._Status.st_mode);
    const std::size_t statedSize = regular ? static_cast<std::size_t>(oText._Status.st_size) : 0;
    std::size_t capacity = regular ? statedSize + 1 : 65536;
    // Without exceptions: a file too large for memory is reported, not fatal.
    oText._Bytes.reset(new (std::nothrow) char[capacity + 1]);
    if (!oText._Bytes)
        return ENOMEM;
    oText._Size = 0;
    for (;;) {
        if (oText._Size == capacity) {  // grown since fstat, or a pipe
            // A stream (standard input, a list) that goes on and on, /dev/zero
            // say, ends here instead of in all of memory.
            if (!S_ISREG(oText._Status.st_mode) && capacity >= kStreamLimit)
                return EFBIG;
            if (capacity > std::numeric_limits<std::size_t>::max() / 4)
                return ENOMEM;
            std::unique_ptr<char[]> larger(new (std::nothrow) char[2 * capacity + 1]);
            if (!larger)
                return ENOMEM;
            std::memcpy(larger.get(), oText._Bytes.get(), oText._Size);
            oText._Bytes = std::move(larger);
            capacity *= 2;
        }
        const std::size_t wanted = capacity - oText._Size;
        const ssize_t count = read(iFd, oText._Bytes.get() + oText._Size, wanted);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (count == 0)
            break;
        oText._Size += static_cast<std::size_t>(count);
        // A regular file that gave its stated size and less than asked for is
        // at its end: no read is spent to hear so.
        if (regular && oText._Size == statedSize && static_cast<std::size_t>(count) < wanted)
            break;
    }
    oText._Bytes[oText._Size] = '\0';
    return 0;
}

}  // namespace

int ReadAll(int iFd, FileText& oText)
{
    if (fstat(iFd, &oText._Status) != 0)
        return errno;
    return ReadDescribed(iFd, oText);
}

int OpenRegularFile(const char* iPath, int& oFd, struct stat& oStatus)
{
    oFd = open(iPath, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (oFd < 0) {
        const int failure = errno;
        struct stat status;
        if (failure == ELOOP && lstat(iPath, &status) == 0 && S_ISLNK(status.st_mode))
            return kSymbolicLink;
        return failure;
    }
    int failure = fstat(oFd, &oStatus) != 0 ? errno : 0;
    if (failure == 0 && !S_ISREG(oStatus.st_mode))
        failure = kNotRegularFile;
    if (failure != 0) {
        close(oFd);
        oFd = -1;
    }
    return failure;
}

int ReadFileText(const char* iPath, FileText& oText)
{
    int fd = -1;
    int failure = OpenRegularFile(iPath, fd, oText._Status);
    if (failure != 0)
        return failure;
    failure = ReadDescribed(fd, oText);
    close(fd);
    return failure;
}

std::string ReadProblemMessage(const std::string& iPath, int iReadResult)
{
    if (iReadResult == kNotRegularFile)
        return MessageLine(iPath + " is not a regular file; skipped");
    if (iReadResult == kSymbolicLink)
        return MessageLine(iPath + " is a symbolic link; not followed");
    return SystemFailure("read", iPath, iReadResult);
}

}  // namespace zorkrn_migrate
