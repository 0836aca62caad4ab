// TableLoading.h - the parameter files and the -e rules read into the
// migration tables, with the lint of their entries.
#ifndef ZORKRN_MIGRATE_TABLELOADING_H
#define ZORKRN_MIGRATE_TABLELOADING_H

#include "MigrationTables.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

class Diagnostics;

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
