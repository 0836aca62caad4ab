// UnnamedFile.cpp - O_TMPFILE, written, then linked under its name.
#include "output/UnnamedFile.h"

#include "output/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace zorkrn_migrate {

namespace {

// Whether the kernel refused to link a descriptor itself (AT_EMPTY_PATH);
// only a speed-up is lost if another cause of the failure is taken for it.
std::atomic<bool> gEmptyPathRefused{false};

// Names the unnamed file iFd. Newer kernels let a process link a file it
// opened itself; older ones ask a capability for AT_EMPTY_PATH (ENOENT or
// EPERM), and the descriptor's entry in /proc is then the way.
int LinkUnder(int iFd, int iFolderFd, const std::string& iName)
{
    if (!gEmptyPathRefused.load(std::memory_order_relaxed)) {
        if (linkat(iFd, "", iFolderFd, iName.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        gEmptyPathRefused.store(true, std::memory_order_relaxed);
    }
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", iFd);
    return linkat(AT_FDCWD, procPath, iFolderFd, iName.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace

UnnamedText::~UnnamedText()
{
    if (_Fd >= 0)
        close(_Fd);
}

UnnamedText& UnnamedText::operator=(UnnamedText&& ioOther) noexcept
{
    if (this != &ioOther) {
        if (_Fd >= 0)
            close(_Fd);
        _Fd = ioOther._Fd;
        ioOther._Fd = -1;
    }
    return *this;
}

UnnamedText UnnamedText::Write(int iFolderFd, mode_t iMode, const OutputText& iText, int& oFailure)
{
    UnnamedText text;
    oFailure = 0;
    // A file system without unnamed files refuses the flag (EOPNOTSUPP, or
    // EISDIR from kernels that do not know it).
    text._Fd = openat(iFolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, iMode & 0777);
    if (text._Fd >= 0)
        oFailure = WriteOutputText(text._Fd, iText);
    if (oFailure != 0)
        text = UnnamedText();
    return text;
}

NewFileOutcome UnnamedText::Name(int iFolderFd, const std::string& iName, int& oFailure)
{
    oFailure = 0;
    // linkat never replaces: a name taken since it was looked at (EEXIST),
    // or /proc not mounted, leaves the work to a temporary file.
    if (LinkUnder(_Fd, iFolderFd, iName) != 0) {
        *this = UnnamedText();
        return NewFileOutcome::NotPossible;
    }
    // The name is ours (the place was free): a text that failed at the close
    // is not left under it. A write may first fail at the close (quotas,
    // network file systems).
    oFailure = close(_Fd) == 0 ? 0 : errno;
    _Fd = -1;
    if (oFailure == 0)
        return NewFileOutcome::Written;
    unlinkat(iFolderFd, iName.c_str(), 0);
    return NewFileOutcome::Failed;
}

NewFileOutcome WriteNewFile(int iFolderFd, const std::string& iName, mode_t iMode, const OutputText& iText,
                            int& oFailure)
{
    UnnamedText text = UnnamedText::Write(iFolderFd, iMode, iText, oFailure);
    if (!text.Holds())
        return oFailure != 0 ? NewFileOutcome::Failed : NewFileOutcome::NotPossible;
    return text.Name(iFolderFd, iName, oFailure);
}

}  // namespace zorkrn_migrate
