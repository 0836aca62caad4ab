// OptionGroups.h - the options of the command line, group by group as --help
// lists them, and what the parse leaves to be checked and taken afterwards.
#ifndef ZORKRN_MIGRATE_OPTIONGROUPS_H
#define ZORKRN_MIGRATE_OPTIONGROUPS_H

#include "Options.h"

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// The mode options, which exclude one another and the preview's forms.
struct ModeOptions {
    CLI::Option* _pInPlace = nullptr;
    CLI::Option* _pOutputDir = nullptr;
    CLI::Option* _pCheck = nullptr;
    CLI::Option* _pStdout = nullptr;
    CLI::Option* _pInteractive = nullptr;

    std::vector<CLI::Option*> All() const
    {
        return {_pInPlace, _pOutputDir, _pCheck, _pStdout, _pInteractive};
    }
};

// What CLI11 parses as text or as a flag of its own, for ParsedOptions to
// check and to turn into Options once the parse is done; and the first
// problem of each option list that is applied while it is parsed.
struct OptionsLeftToTake {
    ModeOptions _Modes;
    std::vector<std::string> _Extensions;
    CLI::Option* _pExtensions = nullptr;
    CLI::Option* _pFilesFrom = nullptr;
    std::string _Shard;
    CLI::Option* _pShard = nullptr;
    CLI::Option* _pJobs = nullptr;
    std::string _Colour = "auto";
    std::string _MaxListed;
    CLI::Option* _pMaxListed = nullptr;
    bool _ListChecks = false;
    std::string _WarnProblem;  // of --warn, --no-warn and --fatal
    std::string _FixProblem;
    std::string _LeaveProblem;
};

// Every option and the PATHs, into ioApp, in the order CLI11 checks them
// (which names the first of two options that exclude each other in its
// message): the rules, the modes, the selection, the speed, the output, the
// audit, and the two modes that run apart (--merge-reports, --explain).
void AddOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft);

// The extensions taken from folders when --ext is not given.
extern const std::vector<std::string> kDefaultExtensions;

// The values of --color.
extern const std::map<std::string, ColourChoice> kColourChoices;

}  // namespace zorkrn_migrate

#endif
