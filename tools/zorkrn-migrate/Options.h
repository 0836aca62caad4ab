// Options.h - the command line of zorkrn-migrate.
#ifndef ZORKRN_MIGRATE_OPTIONS_H
#define ZORKRN_MIGRATE_OPTIONS_H

#include "Diagnostics.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Exit statuses of the program.
enum ExitStatus {
    kExitOk = 0,
    kExitChangesFound = 1,  // --check found files to change
    kExitUsage = 2,
    kExitFileFailed = 3,  // some file could not be read or written
    kExitParamFile = 4,   // a parameter file is missing or broken
    kExitWarnings = 5,    // --strict, and a check warned
};

enum class Mode {
    Preview,    // unified diff on standard output, nothing written
    InPlace,    // -i
    OutputDir,  // -o DIR
    Check,      // --check
    Stdout,     // --stdout
};

// The preview and --check only tell what a run would change.
inline bool WritesNothing(Mode iMode) { return iMode == Mode::Preview || iMode == Mode::Check; }

// --color: when the preview's diff is coloured.
enum class ColourChoice { Auto, Always, Never };

struct Options {
    std::vector<std::string> paramFiles;
    bool protectedMode = false;
    Mode mode = Mode::Preview;
    std::string outputDir;
    std::vector<std::string> paths;
    std::vector<std::string> extensions;  // each with its leading dot
    std::vector<std::string> excludes;
    std::string filesFrom;       // empty: none; "-": standard input
    bool nullSeparated = false;  // -0: the list's names end with NUL, not newline
    unsigned shardIndex = 0;     // 0-based slice taken
    unsigned shardCount = 1;
    unsigned jobs = 1;
    bool quiet = false;
    bool verbose = false;
    WarningChoice _Warnings;     // --warn, --no-warn, --strict
    std::string _ReportPath;     // --report FILE; empty: none
    bool _MergeReports = false;  // --merge-reports: the PATHs are reports
    bool _Explain = false;       // --explain TEXT
    std::string _ExplainText;
    ColourChoice colour = ColourChoice::Auto;
    bool noIgnore = false;  // walk folders without git's ignore rules
};

// What the program does after parsing: run, or end at once with a status
// (after --help, --version or a usage error, whose message is printed).
struct ParseOutcome {
    bool run;
    int exitStatus;
};

ParseOutcome ParseOptions(int argc, char** argv, Options& oOptions);

// The one-line usage summary printed with every usage error.
extern const char* const kUsageLine;

}  // namespace zorkrn_migrate

#endif
