// RiskyHits.h - the replacements of a file that may break its build, each
// under the name of the check that finds it.
//
//   new-not-called     the new rule wrote a creation function that no ( follows
//   new-subst-key      the word after "new" is a [subst] word, left unchanged
//   subst-inside-word  a [subst] match that ends inside a word
//   create-marker      a letter found behind its Create marker
//   in-comment         a replacement inside a comment
//   in-string          a replacement inside a string or character literal
//   in-include         a replacement on an #include line
//   include-missing    ... whose new name no file under the PATHs has, while the old one has
//   macro-paste        a replacement in an argument that its macro pastes (##) or
//                      stringizes (#), or beside a ## of a #define
//
// Only replacements are looked at (and the word after "new" that the new
// rule left): a file without any is not lexed at all.
#ifndef ZORKRN_MIGRATE_RISKYHITS_H
#define ZORKRN_MIGRATE_RISKYHITS_H

#include "FileMigration.h"
#include "audit/Diagnostics.h"
#include "audit/MacroTable.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorkrn_migrate {

class EntryAttribution;
struct TreeFacts;

// What --fix would write for a hit, as an edit of the source text: its
// bytes [_Begin, _End) become _Text. Only a hit in code whose mend is
// certain gets one.
struct SourceEdit {
    bool _Sound = false;
    std::size_t _Begin = 0;
    std::size_t _End = 0;
    std::string _Text;
    std::string _After;                                 // the hit's text once mended
    std::string _Message;                               // what the listing says of the mended hit
    std::size_t _Entry = static_cast<std::size_t>(-1);  // the entry that now replaces, if any
};

struct RiskyHit {
    Check _Check;
    Severity _Severity;  // by the check and the place: in code, or in a comment or literal
    std::size_t _Entry;  // the entry the hit is owed to, or EntryAttribution::kNoEntry
    std::size_t _Line;
    std::size_t _Column;
    std::string _Before;  // the text the migration replaced (or left)
    std::string _After;   // what it wrote there
    std::string _Message;
    SourceEdit _Fix;
    bool _Fixed = false;  // --fix applied _Fix: _After and _Message are its own
};

// The source text of a migration, what came out, and how.
struct MigratedFile {
    const char* _pSource;
    std::size_t _SourceSize;
    const std::string& _Migrated;  // empty when the file did not change
    const ReplacementTrace& _Trace;
};

// The run-time checks.
constexpr Check kRunTimeChecks[] = {Check::NewNotCalled, Check::NewSubstKey, Check::SubstInsideWord,
                                    Check::CreateMarker, Check::InComment,   Check::InString,
                                    Check::InInclude,    Check::MacroPaste,  Check::IncludeMissing};

// Every hit in the file of the checks that iDiagnostics has on, or that
// iAlsoFind names (the checks that --fix mends), in text order. Without
// iTree (the first pass), macro-paste and include-missing find nothing.
std::vector<RiskyHit> FindRiskyHits(const MigratedFile& iFile, const MigrationTables& iTables,
                                    const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
                                    const CheckSet& iAlsoFind = CheckSet(), const TreeFacts* iTree = nullptr);

}  // namespace zorkrn_migrate

#endif
