// FileMigration.h - one file: its bytes in, its migrated bytes out.
#ifndef ZORKRN_MIGRATE_FILEMIGRATION_H
#define ZORKRN_MIGRATE_FILEMIGRATION_H

#include "MigrationTables.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

namespace zorkrn_migrate {

// The whole contents of a file, followed by a NUL that is not counted.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    struct stat status {};  // of the open file, when read
};

// Reads what iFd holds to its end; 0, or the errno of the failure.
int ReadAll(int iFd, FileText& oText);
// Opens iPath without following a symbolic link and reads it whole.
int ReadFileText(const char* iPath, FileText& oText);

enum class MigrationOutcome {
    Unchanged,
    Changed,
    HoldsNul,  // not migrated: the engine would stop at the NUL and cut the text
};

// Migrates iText into oMigrated (left empty unless Changed). Safe to call from
// several threads at once with the same tables.
MigrationOutcome MigrateText(const FileText& iText, const MigrationTables& iTables,
                             std::string& oMigrated);

// The outcome MigrateText would give, found without building the migrated
// text (for --check).
MigrationOutcome CheckText(const FileText& iText, const MigrationTables& iTables);

}  // namespace zorkrn_migrate

#endif
