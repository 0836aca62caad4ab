// Checks.h - the checks and severities by name, and what the command line
// chooses of them: what the options need to know of the audit, which
// reports the hits (audit/Diagnostics.h, with the check table).
#ifndef ZORKRN_MIGRATE_CHECKS_H
#define ZORKRN_MIGRATE_CHECKS_H

#include <bitset>
#include <cstddef>

namespace zorkrn_migrate {

enum class Check {
    // Lint of the parameter files.
    UnknownSection,
    LetterWithoutPrefix,
    DuplicateSubst,
    DuplicateLetter,
    NoSubstNotLetter,
    // Risky replacements found during a run.
    NewNotCalled,
    NewSubstKey,
    SubstInsideWord,
    CreateMarker,
    InComment,
    InString,
    InInclude,
    MacroPaste,
    IncludeMissing,
    // Of the whole selection, before the run.
    IncludeNotSelected,
};
constexpr std::size_t kCheckCount = 15;

// In increasing weight.
enum class Severity { Note, Warning, Error };
constexpr std::size_t kSeverityCount = 3;

using CheckSet = std::bitset<kCheckCount>;

// --max-listed's default: enough lines of a check to show its pattern (ten
// fit on a screen beside the others), few enough that one noisy check does
// not bury the rest.
constexpr std::size_t kDefaultMaxListed = 10;

// What the command line chose: every check is on unless turned off.
struct WarningChoice {
    CheckSet _Enabled = CheckSet().set();        // run and counted
    CheckSet _NotesListed;                       // --warn: the check's notes are listed too
    CheckSet _Fatal;                             // --fatal: every hit of the check is an error
    bool _Strict = false;                        // --strict: every warning is an error
    std::size_t _MaxListed = kDefaultMaxListed;  // of each check's warnings; 0: all
};

}  // namespace zorkrn_migrate

#endif
