// Explain.h - --explain TEXT: how the parameter files migrate one text.
//
//   $ zorkrn-migrate -p tables.par --explain 'p = new ZORBody;'
//   p = ZORKRNCreateBody;
//   column 5: 'new ZORBody' -> 'ZORKRNCreateBody' by the new rule, entry tables.par:2 [interfaced] ZORBody
//   column 5: warning: ... [new-not-called]
#ifndef ZORKRN_MIGRATE_EXPLAIN_H
#define ZORKRN_MIGRATE_EXPLAIN_H

#include "MigrationTables.h"
#include "audit/Diagnostics.h"

#include <string>

namespace zorkrn_migrate {

// The migrated text, then a line for each replacement and each warning of
// the checks that iDiagnostics has on.
std::string Explain(const std::string& iText, const MigrationTables& iTables,
                    const Diagnostics& iDiagnostics);

// Prints Explain on standard output; the exit status.
int ExplainToStandardOutput(const std::string& iText, const MigrationTables& iTables,
                            const Diagnostics& iDiagnostics);

}  // namespace zorkrn_migrate

#endif
