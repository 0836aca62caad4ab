// UnnamedFile.h - a new file written without a name in its folder and named
// only once it is whole (O_TMPFILE), for outputs whose place is still free.
//
// Beside the temporary file renamed over its target, this makes one entry in
// the folder instead of two and a removal, and a run that is ended leaves
// nothing behind: the kernel drops an unnamed file when it is closed.
#ifndef ZORKRN_MIGRATE_UNNAMEDFILE_H
#define ZORKRN_MIGRATE_UNNAMEDFILE_H

#include "output/OutputText.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

enum class NewFileOutcome {
    Written,     // iName now names the whole text
    Failed,      // writing failed (the errno is given); nothing was named
    NotPossible  // no unnamed file here, or iName was taken meanwhile: use a temporary file
};

// A new file's text, whole, in a file without a name that is not named yet;
// dropped by the kernel when it is destroyed unnamed.
class UnnamedText {
public:
    UnnamedText() = default;
    ~UnnamedText();
    UnnamedText(UnnamedText&& ioOther) noexcept : _Fd(ioOther._Fd) { ioOther._Fd = -1; }
    UnnamedText& operator=(UnnamedText&& ioOther) noexcept;
    UnnamedText(const UnnamedText&) = delete;
    UnnamedText& operator=(const UnnamedText&) = delete;

    // Writes iText to a new unnamed file in the folder iFolderFd, with the
    // permission bits iMode. None is held when the file system has no such
    // files (oFailure 0) or the write failed (oFailure its errno).
    static UnnamedText Write(int iFolderFd, mode_t iMode, const OutputText& iText, int& oFailure);

    bool Holds() const { return _Fd >= 0; }

    // Names the text iName in the folder iFolderFd (on the file system it was
    // made on) and closes it; it is held no more. Never replaces what has
    // that name: a name taken since it was looked at gives NotPossible.
    NewFileOutcome Name(int iFolderFd, const std::string& iName, int& oFailure);

private:
    int _Fd = -1;
};

// Writes iText to a new file named iName in the folder iFolderFd, with the
// permission bits iMode: an UnnamedText, named once whole.
NewFileOutcome WriteNewFile(int iFolderFd, const std::string& iName, mode_t iMode, const OutputText& iText,
                            int& oFailure);

}  // namespace zorkrn_migrate

#endif
