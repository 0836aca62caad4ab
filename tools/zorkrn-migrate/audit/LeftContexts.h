// LeftContexts.h - --leave: the contexts (comments, string and character
// literals, #include lines) whose text the run keeps byte for byte.
//
// The library's migration is made as always; then the replacements that
// fall inside a left context, as the audit's lexer places them, are taken
// back out of its text and its trace, so that what follows (the checks,
// --fix, the report, the diff) sees only the replacements made in code.
#ifndef ZORKRN_MIGRATE_LEFTCONTEXTS_H
#define ZORKRN_MIGRATE_LEFTCONTEXTS_H

#include "FileMigration.h"
#include "LeftContextSet.h"
#include "audit/CodeLexer.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Applies one --leave list, "CONTEXT[,CONTEXT...]" of comments, strings and
// includes, to ioLeft. Returns an empty text, or the usage error to print.
std::string ApplyLeaveList(const std::string& iList, LeftContexts& ioLeft);

// The names of the contexts left, in the order comments, strings, includes.
std::vector<std::string> LeftContextNames(const LeftContexts& iLeft);

// Takes the replacements of ioTrace that touch a left context out of
// ioMigrated (the migrated text of iText, empty when unchanged) and out of
// ioTrace, whose other records get their places in the new text. The
// outcome after that: Unchanged, with ioMigrated emptied, when no change is left.
MigrationOutcome LeaveContexts(const FileText& iText, const LeftContexts& iLeft, MigrationOutcome iOutcome,
                               std::string& ioMigrated, ReplacementTrace& ioTrace);

}  // namespace zorkrn_migrate

#endif
