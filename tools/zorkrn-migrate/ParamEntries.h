// ParamEntries.h - every entry of the run's parameter files, with where it
// stands, for the lint, the report and --explain.
#ifndef ZORKRN_MIGRATE_PARAMENTRIES_H
#define ZORKRN_MIGRATE_PARAMENTRIES_H

#include <string>
#include <vector>

class ZORKRNWordToReplace;

namespace zorkrn_migrate {

enum class EntryKind {
    Interfaced,     // [interfaced]
    Renamed,        // [renamed]
    LetterNoSubst,  // [letter_no_subst]
    Subst,          // [subst]
};

struct ParamEntry {
    EntryKind _Kind = EntryKind::Subst;
    std::string _Name;         // the class name, or the word to replace
    std::string _Replacement;  // [subst] only: the new word
    std::string _ParamFile;    // the path as given with -p
    int _Line = 0;             // 1-based
    int _Column = 0;           // 1-based, of the entry's first byte
    bool _Public = true;       // letters only: "Public", not "Protected"
    // [subst] only: the record the reader made of the entry; null when it
    // dropped the entry, or when the entry was not read into the tables.
    const ZORKRNWordToReplace* _pRecord = nullptr;
};

// The entries in the order they were read, file after file.
using ParamEntries = std::vector<ParamEntry>;

}  // namespace zorkrn_migrate

#endif
