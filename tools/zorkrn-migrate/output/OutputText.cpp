// OutputText.cpp - the kernel's ways of copying a file, each falling back to
// the next where the file systems refuse it.
#include "output/OutputText.h"

#include "output/TemporaryFile.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// The most one call of the kernel is asked to copy: the calls return after
// a part anyway, and a smaller count would only add calls.
constexpr std::size_t kCopyStep = std::size_t{1} << 30;

// Errors that say this way of copying does not serve these two files (other
// file systems, a kind of file the call does not take), not that the copy
// failed: the next way is tried.
bool RefusesTheWay(int iError)
{
    return iError == EXDEV || iError == EINVAL || iError == ENOSYS || iError == EOPNOTSUPP ||
           iError == ENOTTY || iError == EBADF || iError == EPERM;
}

enum class CopyResult { Done, Refused, Failed };

// Whether a file system refused to share a file's data (FICLONE): a run
// writes to one output folder, so the next copies are not asked to; only a
// speed-up is lost if another file system would have taken it.
std::atomic<bool> gCloneRefused{false};

// Copies with iStep (a copy_file_range or sendfile call from *ioOffset) to
// the end of the source. A way that copies nothing at its first call where
// the source is not empty is refused: some file systems give 0 for what
// they cannot copy this way.
template <typename Step>
CopyResult CopyWith(Step iStep, const OutputText& iText, off_t& ioOffset, int& oFailure)
{
    for (bool first = true;; first = false) {
        const ssize_t copied = iStep(&ioOffset, kCopyStep);
        // A file that gave its stated size and less than asked for is at its
        // end: no call is spent to hear so.
        if (copied > 0 && static_cast<std::size_t>(ioOffset) >= iText._Size &&
            static_cast<std::size_t>(copied) < kCopyStep)
            return CopyResult::Done;
        if (copied > 0)
            continue;
        if (copied == 0)
            return first && iText._Size > 0 ? CopyResult::Refused : CopyResult::Done;
        if (errno == EINTR)
            continue;
        if (first && RefusesTheWay(errno))
            return CopyResult::Refused;
        oFailure = errno;
        return CopyResult::Failed;
    }
}

// Reads up to iSize bytes at iOffset of iFd (from its offset, where iOffset
// is negative) into oPiece; the count, or -1.
ssize_t ReadPiece(int iFd, char* oPiece, std::size_t iSize, off_t iOffset)
{
    for (;;) {
        const ssize_t count = iOffset < 0 ? read(iFd, oPiece, iSize) : pread(iFd, oPiece, iSize, iOffset);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

int ReadAndWrite(int iFromFd, int iToFd, off_t iOffset)
{
    char piece[65536];
    for (;;) {
        const ssize_t count = ReadPiece(iFromFd, piece, sizeof piece, iOffset);
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
        const int failure = WriteAllBytes(iToFd, piece, static_cast<std::size_t>(count));
        if (failure != 0)
            return failure;
        iOffset += count;
    }
}

int CopySourceFile(int iToFd, const OutputText& iText)
{
    const int from = iText._SourceFd;
    if (iText._Size > 0 && !gCloneRefused.load(std::memory_order_relaxed)) {
        if (ioctl(iToFd, FICLONE, from) == 0)
            return 0;
        if (RefusesTheWay(errno))
            gCloneRefused.store(true, std::memory_order_relaxed);
    }
    int failure = 0;
    off_t offset = 0;
    const auto copyRange = [from, iToFd](off_t* ioOffset, std::size_t iCount) {
        return copy_file_range(from, ioOffset, iToFd, nullptr, iCount, 0);
    };
    CopyResult result = CopyWith(copyRange, iText, offset, failure);
    if (result == CopyResult::Refused && offset == 0) {
        const auto sendFile = [from, iToFd](off_t* ioOffset, std::size_t iCount) {
            return sendfile(iToFd, from, ioOffset, iCount);
        };
        result = CopyWith(sendFile, iText, offset, failure);
    }
    if (result == CopyResult::Refused)
        return ReadAndWrite(from, iToFd, offset);
    return result == CopyResult::Done ? 0 : failure;
}

// Whether iFd holds what the source file iSourceFd holds, to their ends.
bool ReadsAsSource(int iFd, int iSourceFd)
{
    char piece[16384], source[16384];
    for (off_t offset = 0;;) {
        const ssize_t count = ReadPiece(iFd, piece, sizeof piece, -1);
        if (count < 0)
            return false;
        // A short read of the output is met by as many bytes of the source.
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(count)) {
            const ssize_t part = ReadPiece(iSourceFd, source + got, static_cast<std::size_t>(count) - got,
                                           offset + static_cast<off_t>(got));
            if (part <= 0)
                return false;
            got += static_cast<std::size_t>(part);
        }
        if (count == 0)
            return ReadPiece(iSourceFd, source, 1, offset) == 0;
        if (std::memcmp(piece, source, got) != 0)
            return false;
        offset += count;
    }
}

// Whether iFd holds just the iSize bytes iBytes.
bool ReadsAsBytes(int iFd, const char* iBytes, std::size_t iSize)
{
    char piece[16384];
    std::size_t compared = 0;
    for (;;) {
        const ssize_t count = ReadPiece(iFd, piece, sizeof piece, -1);
        if (count <= 0)
            return count == 0 && compared == iSize;
        const std::size_t length = static_cast<std::size_t>(count);
        if (length > iSize - compared || std::memcmp(piece, iBytes + compared, length) != 0)
            return false;
        compared += length;
    }
}

}  // namespace

int WriteOutputText(int iFd, const OutputText& iText)
{
    if (iText._SourceFd < 0)
        return WriteAllBytes(iFd, iText._Bytes, iText._Size);
    return CopySourceFile(iFd, iText);
}

bool ReadsAsText(int iFd, const OutputText& iText)
{
    if (iText._SourceFd < 0)
        return ReadsAsBytes(iFd, iText._Bytes, iText._Size);
    return ReadsAsSource(iFd, iText._SourceFd);
}

}  // namespace zorkrn_migrate
