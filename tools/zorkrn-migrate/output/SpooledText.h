// SpooledText.h - text written now and read back whole later, out of the
// memory: in an unnamed temporary file (tmpfile: it has no name, and the
// system drops it when it is closed or the run ends). Where no such file can
// be made, the text stays in memory.
#ifndef ZORKRN_MIGRATE_SPOOLEDTEXT_H
#define ZORKRN_MIGRATE_SPOOLEDTEXT_H

#include <cstddef>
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

    bool IsEmpty() const { return _Empty; }
    // Appends iText; it goes to the file in pieces of about 1 MB.
    void Append(const std::string& iText);
    // Gives all the text appended, in order, to iWrite in pieces; 0, or the
    // errno of the first failure to write or read the file.
    int ReadBack(const std::function<void(const char*, std::size_t)>& iWrite);

private:
    void Spool();

    std::FILE* _pFile = nullptr;
    bool _Opened = false;  // a file was asked for
    bool _Empty = true;
    int _Failure = 0;
    std::string _Buffer;
};

}  // namespace zorkrn_migrate

#endif
