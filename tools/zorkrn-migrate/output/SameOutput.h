// SameOutput.h - whether an output already there is what writing it would
// make, so that a run over an earlier run's outputs leaves those alone.
#ifndef ZORKRN_MIGRATE_SAMEOUTPUT_H
#define ZORKRN_MIGRATE_SAMEOUTPUT_H

#include "output/OutputText.h"

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

// The process's file mode creation mask, as /proc tells it (asking umask(2)
// would change it for a moment, for every thread); false when unknown.
bool ReadUmask(mode_t& oMask);

// Whether the entry iName of the folder iFolderFd, which iStatus describes
// (not following a link), is the file that writing iText there with the
// permission bits iNewMode would leave: a regular file of one name, owned by
// this process's user and group, with those bits and that text.
bool HoldsSameOutput(int iFolderFd, const std::string& iName, const struct stat& iStatus, mode_t iNewMode,
                     const OutputText& iText);

}  // namespace zorkrn_migrate

#endif
