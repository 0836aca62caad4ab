// FileMigration.h - the migration of a text read: its migrated bytes, and
// the replacements that made them.
#ifndef ZORKRN_MIGRATE_FILEMIGRATION_H
#define ZORKRN_MIGRATE_FILEMIGRATION_H

#include "FileReading.h"
#include "MigrationTables.h"
#include "ZORKRNItfTextUtilities.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorkrn_migrate {

enum class MigrationOutcome {
    Unchanged,
    Changed,
    HoldsNul,  // not migrated: the engine would stop at the NUL and cut the text
};

// One replacement of a migration, from the engine's trace: where it stands in
// the source text and in the migrated text, and what made it. A replacement
// that gave back the text it replaced is left out. For
// ZORKRNNewRuleUnchanged, the word after "new", nothing stands in the
// migrated text.
struct TracedReplacement {
    ZORKRNRule _Rule;
    std::size_t _Begin;
    std::size_t _End;
    std::size_t _NewBegin;
    std::size_t _NewEnd;
    const ZORKRNLetterAndItf* _pLetter;
    const ZORKRNWordToReplace* _pRecord;
    ZORKRNMatchedText _Matched;  // the new and letter rules: which text of the word found the letter
};
using ReplacementTrace = std::vector<TracedReplacement>;

// Migrates iText into oMigrated (left empty unless Changed), and when oTrace
// is given, lists the replacements in it (in the text of oMigrated before it
// is emptied). Safe to call from several threads at once with the same tables.
// Throws std::bad_alloc when the migrated text does not fit in memory.
MigrationOutcome MigrateText(const FileText& iText, const MigrationTables& iTables, std::string& oMigrated,
                             ReplacementTrace* oTrace = nullptr);

// The outcome MigrateText would give, found without building the migrated
// text and without scanning past the first change (for --check).
MigrationOutcome CheckText(const FileText& iText, const MigrationTables& iTables);

// Builds what the library looks the words up in for iTables, which the first
// migration would otherwise build: a run may do it beside work that needs no
// table.
void PrepareLookups(const MigrationTables& iTables);

}  // namespace zorkrn_migrate

#endif
