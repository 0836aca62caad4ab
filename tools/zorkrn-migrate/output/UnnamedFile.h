// UnnamedFile.h - a new file written without a name in its folder and named
// only once it is whole (O_TMPFILE), for outputs whose place is still free.
//
// Beside the temporary file renamed over its target, this makes one entry in
// the folder instead of two and a removal, and a run that is ended leaves
// nothing behind: the kernel drops an unnamed file when it is closed.
#ifndef ZORKRN_MIGRATE_UNNAMEDFILE_H
#define ZORKRN_MIGRATE_UNNAMEDFILE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

enum class NewFileOutcome {
    Written,     // iName now names the whole text
    Failed,      // writing failed (the errno is given); nothing was named
    NotPossible  // no unnamed file here, or iName was taken meanwhile: use a temporary file
};

// Writes iSize bytes to a new file named iName in the folder iFolderFd, with
// the permission bits iMode. Never replaces what has that name: a name taken
// since it was looked at gives NotPossible.
NewFileOutcome WriteNewFile(int iFolderFd, const std::string& iName, mode_t iMode, const char* iBytes,
                            std::size_t iSize, int& oFailure);

}  // namespace zorkrn_migrate

#endif
