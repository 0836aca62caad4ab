// RunReport.h - what a run did, as the JSON document of --report:
//
//   {"version": 2, "shard": {"index": K, "count": N}, "mode": "normal",
//    "tables": "16 hex digits",
//    "warnings": [{"check": "...", "path": "...", "line": N, "column": N, "severity": "error",
//                  "before": "...", "after": "...", "message": "...", "fixed": true}],
//    "totals": {"files_scanned": N, "files_changed": N, "replacements": N, "warnings": N},
//    "files": [{"path": "...", "changed": true, "replacements": N}],
//    "entries": [{"kind": "subst", "name": "...", "replacement": "...", "param_file": "...",
//                 "line": N, "occurrences": N, "files": N}],
//    "fixes": {"new-subst-key": N, ...}}
//
// "severity" is the one a hit ended up with (--strict, --fatal); of a hit
// that --fix mended, the one it was found with. "fixed" stands only in the
// items that --fix mended, "fixes" (each fix
// asked for, with the hits it mended) only in the report of a run with --fix.
// docs/report.schema.json is its schema. Every entry of every parameter file
// is listed, in read order, also those that made no replacement. A path that
// is not UTF-8 has "path_hex" beside "path": its bytes in hexadecimal.
#ifndef ZORKRN_MIGRATE_RUNREPORT_H
#define ZORKRN_MIGRATE_RUNREPORT_H

#include "ParamEntries.h"

#include <cstddef>
#include <functional>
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
    std::string _Severity;  // "error", "warning" or "note"
    std::string _Before;
    std::string _After;
    std::string _Message;
    bool _Fixed = false;
};

struct ReportFix {
    std::string _Check;
    std::size_t _Count = 0;
};

struct RunReport {
    static constexpr int kVersion = 2;

    // The run: its shard (1-based, of the count), its mode, and the
    // fingerprint of the tables it migrated with.
    unsigned _ShardIndex = 1;
    unsigned _ShardCount = 1;
    bool _ProtectedMode = false;
    std::vector<std::string> _Left;  // --leave: the contexts left, in their canonical order
    std::string _TablesFingerprint;

    std::size_t _FilesScanned = 0;
    std::size_t _FilesChanged = 0;
    std::size_t _Replacements = 0;
    std::vector<ReportFile> _Files;
    std::vector<ReportEntry> _Entries;
    std::vector<ReportFix> _Fixes;  // the fixes asked for
    // The warnings, written out as the run went on (not held here).
    std::size_t _StreamedWarnings = 0;

    std::size_t WarningCount() const { return _StreamedWarnings; }
};

// The JSON document, ending with a newline: ReportHead(), each warning
// item after its WarningSeparator, then the tail: ReportTailBeforeFiles(),
// each file's item, ReportTailAfterFiles(). A run writes the warnings as it
// finds them, and the rest at its end: the document begins with the
// version, the run and the warnings, and the totals, files and entries
// follow.
std::string ReportHead(const RunReport& iReport);
const char* WarningSeparator(std::size_t iWarningsBefore);
// Appends iWarning's item, without a separator, to ioJson.
void AppendWarningJson(const ReportWarning& iWarning, std::string& ioJson);
// The members that name the file iPath in the report: "path", and
// "path_hex" for a name that is not UTF-8 (see PathShown).
std::string PathMembers(const std::string& iPath);
// "path" of a name: the name itself when it is UTF-8; else its UTF-8
// characters, each backslash doubled and each other byte as \xNN, so that
// no two names get the same one.
std::string PathShown(const std::string& iPath);
// The tables' entries as 16 hexadecimal digits: their kinds, names,
// replacements and letters' visibility in order, not the paths or lines
// they stand at.
std::string TablesFingerprint(const ParamEntries& iEntries);

// A warning as the thread that found it has it: the check as a JSON string
// and the path as its members (PathMembers), the same for all of a file's
// warnings.
struct WarningItem {
    const std::string& _CheckJson;
    const std::string& _PathMembers;
    std::size_t _Line;
    std::size_t _Column;
    const char* _Severity;
    const std::string& _Before;
    const std::string& _After;
    const std::string& _Message;
    bool _Fixed;
};
// Appends iItem to ioFragment as a JSON item, after a separator when the
// fragment already holds one.
void AppendWarningItem(const WarningItem& iItem, std::string& ioFragment);
// The tail in three parts, so that the files can be written as they are
// listed: up to the files' items, each item (the first with iFirst), and
// what follows them. iReport's own _Files are not written.
std::string ReportTailBeforeFiles(const RunReport& iReport);
void AppendFileItem(const ReportFile& iFile, bool iFirst, std::string& ioJson);
std::string ReportTailAfterFiles(const RunReport& iReport, bool iAnyFile);
// The report is given to its writer in pieces of about this many bytes.
// Text that is not UTF-8 (source bytes; paths have PathMembers) is written
// as JsonText writes it, each stray byte as the character of the same code
// (Latin-1).
constexpr std::size_t kReportPieceSize = 1 << 20;
// Gives ioJson to iWrite and empties it once it holds kReportPieceSize.
void WriteWhenFull(std::string& ioJson, const std::function<void(const std::string&)>& iWrite);
// What follows the warnings' items (ReportTailBeforeFiles on), appended to
// ioJson, which goes to iWrite in pieces and is left empty.
void WriteReportTail(const RunReport& iReport, std::string& ioJson,
                     const std::function<void(const std::string&)>& iWrite);

// "interfaced", "renamed", "letter_no_subst" or "subst", and back (false for
// any other name).
const char* KindName(EntryKind iKind);
bool KindOfName(const std::string& iName, EntryKind& oKind);

}  // namespace zorkrn_migrate

#endif
