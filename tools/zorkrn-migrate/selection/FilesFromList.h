// FilesFromList.h - the names of the --files-from list.
#ifndef ZORKRN_MIGRATE_FILESFROMLIST_H
#define ZORKRN_MIGRATE_FILESFROMLIST_H

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Reads the --files-from list (iListPath, "-" for standard input), names
// ending with iEnd, into oLines; false (after a message) when it cannot.
bool ReadList(const std::string& iListPath, char iEnd, std::vector<std::string>& oLines);

}  // namespace zorkrn_migrate

#endif
