// FileReading.h - a file's bytes, read whole from its path or a descriptor,
// and the message for one that cannot be read.
#ifndef ZORKRN_MIGRATE_FILEREADING_H
#define ZORKRN_MIGRATE_FILEREADING_H

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

namespace zorkrn_migrate {

// The whole contents of a file, followed by a NUL that is not counted.
struct FileText {
    std::unique_ptr<char[]> _Bytes;
    std::size_t _Size = 0;
    struct stat _Status {};  // of the open file, when read
};

// The most that is read from a stream (a pipe, a terminal, a device): more
// fails with EFBIG.
constexpr std::size_t kStreamLimit = std::size_t{256} << 20;

// Reads what iFd holds to its end; 0, or the errno of the failure (ENOMEM
// when the text does not fit in memory, EFBIG past kStreamLimit).
int ReadAll(int iFd, FileText& oText);

// ReadFileText's results besides 0 and errno values: the file was not read.
constexpr int kNotRegularFile = -1;
constexpr int kSymbolicLink = -2;

// Opens iPath for reading into oFd, without following a symbolic link and
// without waiting (a FIFO put there since the walk would block), when it is
// a regular file (oStatus tells it); 0, or a result as ReadFileText gives it.
int OpenRegularFile(const char* iPath, int& oFd, struct stat& oStatus);

// Opens iPath without following a symbolic link and without waiting (a FIFO
// put there since the walk would block), and reads it whole if the open file
// is a regular file.
int ReadFileText(const char* iPath, FileText& oText);

// Whether a ReadFileText result is a file passed over rather than a failure.
inline bool IsSkippedFile(int iReadResult) { return iReadResult < 0; }

// The message of a ReadFileText result other than 0.
std::string ReadProblemMessage(const std::string& iPath, int iReadResult);

}  // namespace zorkrn_migrate

#endif
