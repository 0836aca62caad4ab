// MigrationTables.h - the tables that every file of a run is migrated with.
#ifndef ZORKRN_MIGRATE_MIGRATIONTABLES_H
#define ZORKRN_MIGRATE_MIGRATIONTABLES_H

#include <string>
#include <vector>

class ZORSysSimpleHashTable;

namespace zorkrn_migrate {

struct MigrationTables {
    const ZORSysSimpleHashTable* noSubsts;
    const ZORSysSimpleHashTable* substs;
    unsigned char protectedMode;
};

// Reads the parameter files, in order, into one receiver and builds the
// no-substitution table once. A broken file ends the process with the
// library's message and exit status 1. The tables live until the process
// ends (the records are never deleted: the run needs them to its last file).
MigrationTables LoadMigrationTables(const std::vector<std::string>& iParamFiles,
                                    bool iProtectedMode);

}  // namespace zorkrn_migrate

#endif
