// MigrationTables.h - the tables that every file of a run is migrated with.
#ifndef ZORKRN_MIGRATE_MIGRATIONTABLES_H
#define ZORKRN_MIGRATE_MIGRATIONTABLES_H

#include "ParamEntries.h"

#include <string>
#include <vector>

class ZORSysSimpleHashTable;

namespace zorkrn_migrate {

class Diagnostics;

struct MigrationTables {
    const ZORSysSimpleHashTable* _pNoSubsts = nullptr;
    const ZORSysSimpleHashTable* _pSubsts = nullptr;
    unsigned char _ProtectedMode = 0;
    // Every [interfaced], [renamed], [letter_no_subst] and [subst] entry of
    // the parameter files, in read order, with where it stands.
    ParamEntries _Entries;
};

// The name of the -e rules in messages and in the report.
extern const char* const kCommandLineRulesName;

// Reads the parameter files, in order, and then the command line's rules
// (when there are any: the -e arguments, joined by newlines, as one more
// file named kCommandLineRulesName) into one receiver, builds the
// no-substitution table once and lints the entries through ioDiagnostics.
// With iRecordEntries false, oTables._Entries stays empty: only the checks,
// the report and --explain use it.
// A file that cannot be read or has a syntax error is reported there as an
// error, and the result is false (exit status kExitParamFile): nothing else
// is read. The tables live until the process ends (the records are never
// deleted: the run needs them to its last file).
bool LoadMigrationTables(const std::vector<std::string>& iParamFiles,
                         const std::vector<std::string>& iCommandLineRules, bool iProtectedMode,
                         bool iRecordEntries, Diagnostics& ioDiagnostics, MigrationTables& oTables);

}  // namespace zorkrn_migrate

#endif
