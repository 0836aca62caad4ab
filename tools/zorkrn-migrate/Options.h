// Options.h - what the command line asks of a run, and the exit statuses.
#ifndef ZORKRN_MIGRATE_OPTIONS_H
#define ZORKRN_MIGRATE_OPTIONS_H

#include "Checks.h"
#include "LeftContextSet.h"
#include "Mode.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Exit statuses of the program.
enum ExitStatus {
    kExitOk = 0,
    kExitChangesFound = 1,  // --check found files to change
    kExitUsage = 2,
    kExitFileFailed = 3,   // some file could not be read or written
    kExitParamFile = 4,    // a parameter file is missing or broken
    kExitCheckFailed = 5,  // an error-class hit: the migrated tree will likely not build
};

// --color: when the preview's diff is coloured.
enum class ColourChoice { Auto, Always, Never };

struct Options {
    std::vector<std::string> _ParamFiles;
    std::vector<std::string> _CommandLineRules;  // -e: each one or more lines of a parameter file
    bool _ProtectedMode = false;
    Mode _Mode = Mode::Preview;
    std::string _OutputDir;
    std::vector<std::string> _Paths;
    std::vector<std::string> _Extensions;  // each with its leading dot
    std::vector<std::string> _Excludes;
    std::string _FilesFrom;       // empty: none; "-": standard input
    bool _NullSeparated = false;  // -0: the list's names end with NUL, not newline
    bool _NulEndedNames = false;  // -z: --check's names end with NUL, unquoted
    unsigned _ShardIndex = 0;     // 0-based slice taken
    unsigned _ShardCount = 1;
    unsigned _Jobs = 1;
    bool _Quiet = false;
    bool _Verbose = false;
    WarningChoice _Warnings;     // --warn, --no-warn, --fatal, --strict, --max-listed
    CheckSet _Fixes;             // --fix: the checks whose hits are mended
    LeftContexts _Left;          // --leave: the contexts kept byte for byte
    std::string _ReportPath;     // --report FILE; empty: none
    std::string _SarifPath;      // --sarif FILE; empty: none
    bool _MergeReports = false;  // --merge-reports: the PATHs are reports
    bool _Explain = false;       // --explain TEXT
    std::string _ExplainText;
    ColourChoice _Colour = ColourChoice::Auto;
    bool _WordDiff = false;      // --word-diff: the preview marks the changed words
    bool _Stat = false;          // --stat: the preview counts the changed lines of each file
    bool _NoIgnore = false;      // walk folders without git's ignore rules
    bool _SelectedOnly = false;  // -o writes the selected files alone, not the whole tree
    bool _Interactive = false;   // --interactive: each hunk asked about, then written in place
    int _ReviewTerminal = -1;    // --interactive: the terminal asked on, opened by main
};

// A file left unmigrated (a NUL byte, a link, a special file) is told unless
// -q; under --strict, where it fails the run, always.
inline bool TellsSkippedFiles(const Options& iOptions)
{
    return !iOptions._Quiet || iOptions._Warnings._Strict;
}

}  // namespace zorkrn_migrate

#endif
