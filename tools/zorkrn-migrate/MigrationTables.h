// MigrationTables.h - the tables that every file of a run is migrated with.
#ifndef ZORKRN_MIGRATE_MIGRATIONTABLES_H
#define ZORKRN_MIGRATE_MIGRATIONTABLES_H

#include "ParamEntries.h"

class ZORSysSimpleHashTable;

namespace zorkrn_migrate {

struct MigrationTables {
    const ZORSysSimpleHashTable* _pNoSubsts = nullptr;
    const ZORSysSimpleHashTable* _pSubsts = nullptr;
    unsigned char _ProtectedMode = 0;
    // Every [interfaced], [renamed], [letter_no_subst] and [subst] entry of
    // the parameter files, in read order, with where it stands.
    ParamEntries _Entries;
};

// The name of the -e rules in messages and in the report.
constexpr const char* kCommandLineRulesName = "<command line>";

}  // namespace zorkrn_migrate

#endif
