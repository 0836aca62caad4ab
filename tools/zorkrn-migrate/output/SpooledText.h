// SpooledText.h - text written now and read back later, out of the memory:
// in an unnamed temporary file (tmpfile: it has no name, and the system
// drops it when it is closed or the run ends). Where no such file can be
// made, the text stays in memory.
#ifndef ZORKRN_MIGRATE_SPOOLEDTEXT_H
#define ZORKRN_MIGRATE_SPOOLEDTEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace zorkrn_migrate {

class SpooledText {
public:
    SpooledText() = default;
    ~SpooledText();
    SpooledText(const SpooledText&) = delete;
    SpooledText& operator=(const SpooledText&) = delete;

    bool IsEmpty() const { return _Size == 0; }
    // The bytes appended so far: where the next append will stand.
    std::uint64_t Size() const { return _Size; }
    // Appends iText; it goes to the file in pieces of about 1 MB.
    void Append(const std::string& iText);
    // Gives all the text appended, in order, to iWrite in pieces; 0, or the
    // errno of the first failure to write or read the file.
    int ReadBack(const std::function<void(const char*, std::size_t)>& iWrite);
    // The iSize bytes appended at iOffset into oBytes; 0, or the errno of
    // the first failure to write or read the file.
    int Read(std::uint64_t iOffset, std::size_t iSize, std::string& oBytes);

private:
    void Spool();
    // Writes out what is held, where a file holds the rest; 0 or an errno.
    int Flush();

    std::FILE* _pFile = nullptr;
    bool _Opened = false;  // a file was asked for
    int _Failure = 0;
    std::uint64_t _Size = 0;
    std::uint64_t _Spooled = 0;  // the bytes in the file
    std::string _Buffer;         // the bytes after them
};

}  // namespace zorkrn_migrate

#endif
