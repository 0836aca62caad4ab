// ReportOutput.h - the place a document of the run (--report) is written to,
// as safely as -o's outputs: nothing that is not a regular file is replaced.
//
// A regular file, or a name that is free, gets a hidden temporary file
// beside it, renamed over it once the document is whole; a symbolic link to
// a regular file has its target written that way. Anything else is a stream
// and is written to as one, at its end: a pipe, a terminal, a character
// device, a link through /proc to a descriptor of the process (/dev/stdout,
// /dev/fd/N, what a shell's >(...) names), and "-" for standard output.
#ifndef ZORKRN_MIGRATE_REPORTOUTPUT_H
#define ZORKRN_MIGRATE_REPORTOUTPUT_H

#include "output/TemporaryFile.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

namespace zorkrn_migrate {

// The path as messages name it: "standard output" for "-".
inline std::string ReportName(const std::string& iPath) { return iPath == "-" ? "standard output" : iPath; }

class ReportOutput {
public:
    ReportOutput() = default;
    // Unless Finish put it in its place, the temporary file is removed.
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Opens the place of iPath; 0 or the errno of the failure (EISDIR for a
    // folder, ENOENT for a link to nothing, EACCES for a file without write
    // permission or a link the system would not follow either).
    int Open(const std::string& iPath);
    bool IsOpen() const { return _Fd >= 0; }
    // Writes iBytes; after a failure nothing more is written.
    void Write(const char* iBytes, std::size_t iSize);
    // Puts the file in its place, or ends the stream; 0 or the errno of the
    // first failure since Open.
    int Finish();

private:
    int OpenFile(const std::string& iPath, const struct stat* iReplaced);
    int OpenStream(const std::string& iPath);

    int _Fd = -1;  // the temporary file's, or the stream's
    bool _ClosesFd = false;
    int _FolderFd = -1;  // of a file's place
    std::unique_ptr<TemporaryFile> _pTemporary;
    std::string _TargetName;
    int _Failure = 0;
};

}  // namespace zorkrn_migrate

#endif
