// TemporaryFile.cpp - hidden temporary files beside their targets.
#include "output/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <random>

namespace zorkrn_migrate {

namespace {

constexpr const char* kTemporarySuffix = ".zorkrn-";
constexpr std::size_t kRandomLength = 6;
constexpr int kCreateAttempts = 100;

// Cuts a name to at most iLimit bytes without splitting a UTF-8 sequence.
std::string CutName(const std::string& iName, std::size_t iLimit)
{
    if (iName.size() <= iLimit)
        return iName;
    std::size_t end = iLimit;
    while (end > 0 && (static_cast<unsigned char>(iName[end]) & 0xC0) == 0x80)
        --end;
    return iName.substr(0, end);
}

// ".NAME.zorkrn-XXXXXX" with iName shortened, where needed, so that the
// whole fits in NAME_MAX; the X stand for the random part.
std::string TemporaryNameTemplate(const std::string& iName)
{
    const std::size_t fixed = 1 + std::char_traits<char>::length(kTemporarySuffix) + kRandomLength;
    return "." + CutName(iName, NAME_MAX - fixed) + kTemporarySuffix + std::string(kRandomLength, 'X');
}

std::string RandomPart()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i)
        part += kLetters[pick(generator)];
    return part;
}

// The temporary files that exist now, for the handlers that remove them when
// the run is ended by a signal or std::terminate. Lock-free, so a signal
// handler may use it. A slot's owner fills it while it holds it (kOwned) and
// publishes it (kReady); a handler takes a ready slot (kReading) to read it,
// and the owner waits for it to be given back before changing it.
constexpr std::size_t kRegistrySlots = 8192;  // more than -j's writers and jobs at once
enum SlotState : int { kFree, kOwned, kReady, kReading };
// All zeros when free, so the registry takes no space in the program file.
static_assert(kFree == 0, "a free slot is zero-initialised");
struct RegisteredFile {
    std::atomic<int> _State{kFree};
    int _FolderFd = 0;  // read only while the slot is ready
    char _Name[NAME_MAX + 1] = {};
};
RegisteredFile gRegistry[kRegistrySlots];

std::atomic<bool> gEnding{false};  // set by the signal handler: create no more
// The threads between their look at gEnding and the registration of the file
// they make, which the handler waits for; whether this thread is one of them.
std::atomic<int> gCreating{0};
thread_local bool tCreating = false;

int ClaimSlot()
{
    for (std::size_t slot = 0; slot < kRegistrySlots; ++slot) {
        int expected = kFree;
        if (gRegistry[slot]._State.compare_exchange_strong(expected, kOwned))
            return static_cast<int>(slot);
    }
    return -1;  // not removed by the handlers, only by the usual paths
}

// Takes the owner's slot back from the handlers.
void HoldSlot(RegisteredFile& ioFile)
{
    for (;;) {
        int expected = kReady;
        if (ioFile._State.compare_exchange_weak(expected, kOwned, std::memory_order_acquire) ||
            expected == kOwned)
            return;
    }
}

// Registers the name before the file is made, so the handler cannot miss it.
void SetSlot(int iSlot, int iFolderFd, const std::string& iName)
{
    if (iSlot < 0)
        return;
    RegisteredFile& file = gRegistry[iSlot];
    HoldSlot(file);
    file._FolderFd = iFolderFd;
    iName.copy(file._Name, NAME_MAX);
    file._Name[std::min<std::size_t>(iName.size(), NAME_MAX)] = '\0';
    file._State.store(kReady, std::memory_order_release);
}

void Unregister(int iSlot)
{
    if (iSlot < 0)
        return;
    HoldSlot(gRegistry[iSlot]);
    gRegistry[iSlot]._State.store(kFree, std::memory_order_release);
}

// Async-signal-safe: atomics and unlinkat only.
void RemoveRegisteredFiles()
{
    for (RegisteredFile& file : gRegistry) {
        int expected = kReady;
        if (!file._State.compare_exchange_strong(expected, kReading, std::memory_order_acquire))
            continue;
        unlinkat(file._FolderFd, file._Name, 0);
        file._State.store(kReady, std::memory_order_release);
    }
}

extern "C" void RemoveAndResignal(int iSignal)
{
    const int savedErrno = errno;  // of the call the signal interrupted
    gEnding.store(true);
    // A thread that looked at gEnding before it was set may still be making
    // its file: once every such thread has registered what it made (this
    // thread aside, if it is one), nothing more is made. The wait is bounded,
    // so that a thread stopped for good cannot hold the end of the run.
    const timespec moment = {0, 5 * 1000 * 1000};
    const int ownShare = tCreating ? 1 : 0;
    for (int wait = 0; wait < 400 && gCreating.load() > ownShare; ++wait)
        nanosleep(&moment, nullptr);
    RemoveRegisteredFiles();
    // The default action restored, the signal raised again ends the process
    // once this handler returns.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(iSignal, &defaultAction, nullptr);
    raise(iSignal);
    errno = savedErrno;
}

std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void RemoveAndTerminate()
{
    RemoveRegisteredFiles();
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

}  // namespace

void RemoveTemporaryFilesWhenEnded()
{
    struct sigaction action {};
    action.sa_handler = &RemoveAndResignal;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
    // A reader that went away ends the run as it ends any other program that
    // writes to it, unless SIGPIPE was ignored when the run began: then the
    // write fails with EPIPE and is reported. Any thread may write to the
    // broken pipe, while another's handler is still at work: the handler
    // stays in place until it restores the default action itself.
    struct sigaction inherited {};
    if (sigaction(SIGPIPE, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
        action.sa_flags = 0;
        sigaction(SIGPIPE, &action, nullptr);
    }
    gPreviousTerminate = std::set_terminate(&RemoveAndTerminate);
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
    Create([this, iMode](const std::string& iName) {
        return openat(_FolderFd, iName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      iMode & 0777);
    });
}

TemporaryFile::TemporaryFile(int iFolderFd, const std::string& iTargetName, const std::string& iLinkTarget)
    : _FolderFd(iFolderFd), _TargetName(iTargetName)
{
    Create([this, &iLinkTarget](const std::string& iName) {
        return symlinkat(iLinkTarget.c_str(), _FolderFd, iName.c_str()) == 0 ? kMadeWithoutFd : -1;
    });
}

template <typename Make>
void TemporaryFile::Create(Make iMake)
{
    std::string name = TemporaryNameTemplate(_TargetName);
    _Slot = ClaimSlot();
    int made = -1;
    gCreating.fetch_add(1);
    tCreating = true;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        name.replace(name.size() - kRandomLength, kRandomLength, RandomPart());
        SetSlot(_Slot, _FolderFd, name);
        if (gEnding.load()) {
            errno = EINTR;
            break;
        }
        made = iMake(name);
        if (made != -1 || errno != EEXIST)
            break;
    }
    const int madeErrno = errno;
    tCreating = false;
    gCreating.fetch_sub(1);
    errno = madeErrno;
    if (made == -1) {
        _Failure = errno;
        return;
    }
    _Fd = made == kMadeWithoutFd ? -1 : made;
    _Name = name;
}

TemporaryFile::~TemporaryFile()
{
    Close();
    if (!_Name.empty() && !_Renamed)
        unlinkat(_FolderFd, _Name.c_str(), 0);
    Unregister(_Slot);
}

int TemporaryFile::Close()
{
    if (_Fd < 0)
        return 0;
    const int failure = close(_Fd) == 0 ? 0 : errno;
    _Fd = -1;
    return failure;
}

int TemporaryFile::RenameOverTarget()
{
    const int failure = Close();
    if (failure != 0)
        return failure;
    if (renameat(_FolderFd, _Name.c_str(), _FolderFd, _TargetName.c_str()) != 0)
        return errno;
    _Renamed = true;
    return 0;
}

}  // namespace zorkrn_migrate
