// perf-floor.cpp - the least a tool can do with a list of files: read each
// one whole, or copy each one to another tree, with N threads and nothing
// else. scripts/perf-compare.sh measures zorkrn-migrate against it.
//
//   zorkrn-perf-floor read JOBS ROOT LIST
//   zorkrn-perf-floor copy JOBS ROOT LIST OUTPUT
//   zorkrn-perf-floor copy-unnamed JOBS ROOT LIST OUTPUT
//   zorkrn-perf-floor compute JOBS
//
// copy creates each file by its name; copy-unnamed writes it without a name
// (O_TMPFILE) and links it in, which makes fewer folder changes and is the
// faster of the two with many threads on some file systems, the slower with
// one: the script takes the faster as the floor.
//
// compute runs the same fixed work, held in the cache, on each of
// JOBS threads: on a machine whose cores all run at full speed at once it
// takes as long with JOBS threads as with one, so the ratio of the two times
// tells how far this machine scales at all.
//
// LIST holds paths relative to ROOT, each ended by a NUL byte (find -print0).
// The threads take the files one after another from a shared counter; each
// thread keeps one buffer and grows it to the largest file it meets. A copy
// creates the folders it needs as it meets them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

enum class Way { Read, Copy, CopyUnnamed };

struct Task {
    Way _Way = Way::Read;
    std::string _Root;
    std::string _Output;
    std::vector<std::string> _Files;
    std::atomic<std::size_t> _Next{0};
    std::atomic<bool> _Failed{false};
};

void Fail(Task& ioTask, const std::string& iWhat, const std::string& iPath)
{
    std::fprintf(stderr, "zorkrn-perf-floor: %s %s: %s\n", iWhat.c_str(), iPath.c_str(),
                 std::strerror(errno));
    ioTask._Failed = true;
}

// Fail, then closes iFd (when open); always false.
bool FailClosing(Task& ioTask, const std::string& iWhat, const std::string& iPath, int iFd)
{
    Fail(ioTask, iWhat, iPath);
    if (iFd >= 0)
        close(iFd);
    return false;
}

// Reads the file whole into ioBuffer; false after a message.
bool ReadWhole(Task& ioTask, const std::string& iPath, std::vector<char>& ioBuffer, std::size_t& oSize)
{
    const int fd = open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0)
        return FailClosing(ioTask, "read", iPath, fd);
    const std::size_t size = static_cast<std::size_t>(status.st_size);
    if (ioBuffer.size() < size + 1)
        ioBuffer.resize(size + 1);
    oSize = 0;
    for (;;) {
        const std::size_t wanted = ioBuffer.size() - oSize;
        const ssize_t count = read(fd, ioBuffer.data() + oSize, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return FailClosing(ioTask, "read", iPath, fd);
        if (count == 0)
            break;
        oSize += static_cast<std::size_t>(count);
        // The stated size and less than asked for: the end, as the tool reads it.
        if (oSize == size && static_cast<std::size_t>(count) < wanted)
            break;
        if (oSize == ioBuffer.size())
            ioBuffer.resize(2 * ioBuffer.size());
    }
    close(fd);
    return true;
}

bool MakeParentFolders(const std::string& iPath)
{
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(iPath).parent_path(), failure);
    errno = failure.value();
    return !failure;
}

// Opens iPath for writing, or an unnamed file in its folder; the folders on
// the way are made when missing.
int OpenForWriting(const Task& iTask, const std::string& iPath)
{
    const bool unnamed = iTask._Way == Way::CopyUnnamed;
    const std::string opened = unnamed ? iPath.substr(0, iPath.rfind('/')) : iPath;
    const int flags = O_WRONLY | O_CLOEXEC | (unnamed ? O_TMPFILE : O_CREAT | O_TRUNC);
    int fd = open(opened.c_str(), flags, 0644);
    if (fd < 0 && errno == ENOENT && MakeParentFolders(iPath))
        fd = open(opened.c_str(), flags, 0644);
    return fd;
}

bool LinkUnnamed(int iFd, const std::string& iPath)
{
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", iFd);
    return linkat(AT_FDCWD, procPath, AT_FDCWD, iPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool WriteWhole(Task& ioTask, const std::string& iPath, const char* iBytes, std::size_t iSize)
{
    const int fd = OpenForWriting(ioTask, iPath);
    if (fd < 0)
        return FailClosing(ioTask, "write", iPath, fd);
    while (iSize > 0) {
        const ssize_t count = write(fd, iBytes, iSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return FailClosing(ioTask, "write", iPath, fd);
        iBytes += count;
        iSize -= static_cast<std::size_t>(count);
    }
    if (ioTask._Way == Way::CopyUnnamed && !LinkUnnamed(fd, iPath))
        return FailClosing(ioTask, "link", iPath, fd);
    close(fd);
    return true;
}

void Work(Task& ioTask)
{
    std::vector<char> buffer;
    for (;;) {
        const std::size_t index = ioTask._Next.fetch_add(1);
        if (index >= ioTask._Files.size())
            return;
        const std::string& file = ioTask._Files[index];
        std::size_t size = 0;
        if (!ReadWhole(ioTask, ioTask._Root + "/" + file, buffer, size))
            continue;
        if (ioTask._Way != Way::Read)
            WriteWhole(ioTask, ioTask._Output + "/" + file, buffer.data(), size);
    }
}

// About a quarter of a second of one core: the words of a 32 KB text counted
// byte by byte, 12,000 times over. The kind of work the engine does (a load,
// a test and a branch per byte), kept in the first-level cache so that no
// thread waits for memory.
void Compute(std::atomic<std::uint64_t>& ioSink)
{
    std::vector<unsigned char> text(32768);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<unsigned char>(i * 7919 >> 3);
    std::uint64_t words = 0;
    for (std::size_t round = 0; round < 12000; ++round) {
        bool inWord = false;
        for (const unsigned char byte : text) {
            const bool wordByte = (byte & 0x60) != 0;
            words += wordByte && !inWord;
            inWord = wordByte;
        }
        text[round % text.size()] ^= 1;  // each round's text differs
    }
    ioSink += words;
}

int RunCompute(int iJobs)
{
    std::atomic<std::uint64_t> sink{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < iJobs; ++i)
        threads.emplace_back(Compute, std::ref(sink));
    for (std::thread& thread : threads)
        thread.join();
    return sink == 0 ? 3 : 0;  // uses the result
}

bool ReadList(const char* iListPath, std::vector<std::string>& oFiles)
{
    std::ifstream list(iListPath, std::ios::binary);
    if (!list)
        return false;
    std::ostringstream contents;
    contents << list.rdbuf();
    const std::string text = contents.str();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        std::string file = text.substr(start, end - start);
        while (file.compare(0, 2, "./") == 0)
            file.erase(0, 2);
        if (!file.empty())
            oFiles.push_back(file);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool copy = argc == 6 && std::strcmp(argv[1], "copy") == 0;
    const bool copyUnnamed = argc == 6 && std::strcmp(argv[1], "copy-unnamed") == 0;
    const bool read = argc == 5 && std::strcmp(argv[1], "read") == 0;
    const bool compute = argc == 3 && std::strcmp(argv[1], "compute") == 0;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 0;
    if (compute && jobs >= 1)
        return RunCompute(jobs);
    if ((!copy && !copyUnnamed && !read) || jobs < 1) {
        std::fputs(
            "usage: zorkrn-perf-floor read JOBS ROOT LIST\n"
            "       zorkrn-perf-floor copy JOBS ROOT LIST OUTPUT\n"
            "       zorkrn-perf-floor copy-unnamed JOBS ROOT LIST OUTPUT\n"
            "       zorkrn-perf-floor compute JOBS\n",
            stderr);
        return 2;
    }
    Task task;
    task._Way = read ? Way::Read : copy ? Way::Copy : Way::CopyUnnamed;
    task._Root = argv[3];
    if (!read)
        task._Output = argv[5];
    if (!ReadList(argv[4], task._Files)) {
        std::fprintf(stderr, "zorkrn-perf-floor: read %s: %s\n", argv[4], std::strerror(errno));
        return 3;
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back(Work, std::ref(task));
    for (std::thread& thread : threads)
        thread.join();
    return task._Failed ? 3 : 0;
}
