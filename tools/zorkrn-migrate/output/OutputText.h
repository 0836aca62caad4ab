// OutputText.h - what an output of -o holds: a text in memory (a migrated
// file) or the whole contents of a source file (a file copied as it is),
// copied by the kernel where it can.
#ifndef ZORKRN_MIGRATE_OUTPUTTEXT_H
#define ZORKRN_MIGRATE_OUTPUTTEXT_H

#include <cstddef>

namespace zorkrn_migrate {

struct OutputText {
    const char* _Bytes = nullptr;
    std::size_t _Size = 0;  // of the bytes, or of the source file as it was looked at
    // An open source file, read at offsets from its start, so that one open
    // file serves each name it is written to; -1 for a text in memory.
    int _SourceFd = -1;

    static OutputText InMemory(const char* iBytes, std::size_t iSize) { return {iBytes, iSize, -1}; }
    static OutputText CopyOf(int iSourceFd, std::size_t iSize) { return {nullptr, iSize, iSourceFd}; }
};

// Writes iText to iFd, a new empty file; 0 or the errno of the failure. A
// source file is shared with the output where the file system can (a
// reflink), else copied inside the kernel (copy_file_range, sendfile), else
// read and written; to its end, as it is at the time.
int WriteOutputText(int iFd, const OutputText& iText);

// Whether iFd, read from its current offset, holds just what iText holds.
bool ReadsAsText(int iFd, const OutputText& iText);

}  // namespace zorkrn_migrate

#endif
