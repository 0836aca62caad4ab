// CommandLine.h - the parse of zorkrn-migrate's command line into Options.
#ifndef ZORKRN_MIGRATE_COMMANDLINE_H
#define ZORKRN_MIGRATE_COMMANDLINE_H

#include "Options.h"

namespace zorkrn_migrate {

// What the program does after parsing: run, or end at once with a status
// (after --help, --version or a usage error, whose message is printed).
struct ParseOutcome {
    bool _Run;
    int _ExitStatus;
};

ParseOutcome ParseOptions(int argc, char** argv, Options& oOptions);

// The one-line usage summary printed with every usage error.
extern const char* const kUsageLine;

}  // namespace zorkrn_migrate

#endif
