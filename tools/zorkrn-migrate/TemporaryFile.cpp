// TemporaryFile.cpp - hidden temporary files beside their targets.
#include "TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace zorkrn_migrate {

namespace {

// Creates a hidden temporary file next to its target, through a descriptor of their folder, and
// either renames it over the target or removes it. The constructor tries random names until one is
// new, and keeps an errno value in _Failure if none could be opened. RenameOverTarget closes the
// file before it renames it. The destructor closes what is still open and unlinks a file that was
// created but not renamed.
constexpr const char* kTemporarySuffix = ".zorkrn-";
constexpr std::size_t kRandomLength = 6;
constexpr int kCreateAttempts = 100;

// Cuts a name to at most iLimit bytes without splitting a UTF-8 sequence.
std::string CutName(const std::string& iName, std::size_t iLimit)
{
    if (iName.size() <= iLimit)
        return iName;
    std::size_t end = iLimit;
    // iName[end] is the first byte cut off; while it continues a sequence, the cut moves back.
    // With bytes 61 C3 A9 and a limit of 2, A9 moves the end to 1 and C3 stops it, leaving "a".
    while (end > 0 && (static_cast<unsigned char>(iName[end]) & 0xC0) == 0x80)
        --end;
    return iName.substr(0, end);
}

std::string RandomPart()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so drawing a name needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The array holds 62 characters and a null; both bounds are inclusive, so the last index is 63
    // - 2 = 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i)
        part += kLetters[pick(generator)];
    return part;
}

}  // namespace

std::string TemporaryNameTemplate(const std::string& iName)
{
    // The dot, the suffix and the random part take 1 + 8 + 6 = 15 bytes, which the cut name must
    // leave free within NAME_MAX.
    const std::size_t fixed = 1 + std::char_traits<char>::length(kTemporarySuffix) + kRandomLength;
    return "." + CutName(iName, NAME_MAX - fixed) + kTemporarySuffix + std::string(kRandomLength, 'X');
}

int WriteAllBytes(int iFd, const char* iBytes, std::size_t iSize)
{
    while (iSize > 0) {
        const ssize_t count = write(iFd, iBytes, iSize);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        iBytes += count;
        iSize -= static_cast<std::size_t>(count);
    }
    return 0;
}

TemporaryFile::TemporaryFile(int iFolderFd, const std::string& iTargetName, mode_t iMode)
    : _FolderFd(iFolderFd), _TargetName(iTargetName)
{
    std::string name = TemporaryNameTemplate(iTargetName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        name.replace(name.size() - kRandomLength, kRandomLength, RandomPart());
        _Fd = openat(_FolderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     iMode & 0777);
        // Only a name already taken is worth another try; O_EXCL makes openat refuse it.
        if (_Fd >= 0 || errno != EEXIST)
            break;
    }
    if (_Fd < 0) {
        _Failure = errno;
        return;
    }
    // Set only once the file exists, so the destructor never unlinks a name this object did not
    // create.
    _Name = name;
}

TemporaryFile::~TemporaryFile()
{
    Close();
    if (!_Name.empty() && !_Renamed)
        unlinkat(_FolderFd, _Name.c_str(), 0);
}

int TemporaryFile::Close()
{
    if (_Fd < 0)
        return 0;
    const int failure = close(_Fd) == 0 ? 0 : errno;
    // Forgotten even when close fails: the number may already belong to another file, so it must
    // not be closed twice.
    _Fd = -1;
    return failure;
}

int TemporaryFile::RenameOverTarget()
{
    // A write error can show up only at close, and then the target must stay as it is.
    const int failure = Close();
    if (failure != 0)
        return failure;
    if (renameat(_FolderFd, _Name.c_str(), _FolderFd, _TargetName.c_str()) != 0)
        return errno;
    _Renamed = true;
    return 0;
}

}  // namespace zorkrn_migrate
