// RunReport.h - what a run did, as the JSON document of --report:
//
//   {"version": 1,
//    "totals": {"files_scanned": N, "files_changed": N, "replacements": N, "warnings": N},
//    "files": [{"path": "...", "changed": true, "replacements": N}],
//    "entries": [{"kind": "subst", "name": "...", "replacement": "...", "param_file": "...",
//                 "line": N, "occurrences": N, "files": N}],
//    "warnings": [{"check": "...", "path": "...", "line": N, "column": N,
//                  "before": "...", "after": "...", "message": "..."}]}
//
// docs/report.schema.json is its schema. Every entry of every parameter file
// is listed, in read order, also those that made no replacement.
#ifndef ZORKRN_MIGRATE_RUNREPORT_H
#define ZORKRN_MIGRATE_RUNREPORT_H

#include "ParamEntries.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zorkrn_migrate {

struct ReportFile {
    std::string _Path;
    bool _Changed = false;
    std::size_t _Replacements = 0;
};

struct ReportEntry {
    ParamEntry _Entry;
    std::size_t _Occurrences = 0;  // replacements it made
    std::size_t _Files = 0;        // files it made them in
};

struct ReportWarning {
    std::string _Check;
    std::string _Path;
    std::size_t _Line = 0;
    std::size_t _Column = 0;
    std::string _Before;
    std::string _After;
    std::string _Message;
};

struct RunReport {
    static constexpr int kVersion = 1;

    std::size_t _FilesScanned = 0;
    std::size_t _FilesChanged = 0;
    std::size_t _Replacements = 0;
    std::vector<ReportFile> _Files;
    std::vector<ReportEntry> _Entries;
    std::vector<ReportWarning> _Warnings;
};

// The JSON document, ending with a newline. Text that is not UTF-8 (paths,
// source bytes) has each stray byte written as the character of the same
// code (Latin-1), so that the document is always valid JSON.
std::string ReportJson(const RunReport& iReport);

// "interfaced", "renamed", "letter_no_subst" or "subst", and back (false for
// any other name).
const char* KindName(EntryKind iKind);
bool KindOfName(const std::string& iName, EntryKind& oKind);

}  // namespace zorkrn_migrate

#endif
