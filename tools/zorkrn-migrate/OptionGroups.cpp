// OptionGroups.cpp - the options of each group of --help, and the ties
// between them that CLI11 checks.
#include "OptionGroups.h"

#include "audit/Diagnostics.h"
#include "audit/HitFixes.h"
#include "audit/LeftContexts.h"

#include <functional>

namespace zorkrn_migrate {

// Declares the command line's options on a CLI::App, one function for each group, and binds them
// to the places their values go. Values that CLI11 can convert by itself are written straight into
// Options. Text that needs a stricter reading, and the option pointers that tell whether something
// was given, go into OptionsLeftToTake for TakeParsedOptions. The callbacks and bindings hold
// references to both structs, so these have to outlive the parse. AddOptions fixes the order of
// the groups, and later groups tie themselves to options that earlier ones added.
const std::vector<std::string> kDefaultExtensions = {".h",   ".hh",   ".hpp", ".hxx",  ".h++", ".inl", ".ipp",
                                                     ".tcc", ".inc",  ".c",   ".cc",   ".cpp", ".cxx", ".c++",
                                                     ".ixx", ".cppm", ".ccm", ".cxxm", ".c++m"};

// The keys serve twice: IsMember accepts only them as the value of --color, and TakeParsedOptions
// looks the accepted text up with at(), which throws on a missing key. "auto" has to stay a key,
// because OptionsLeftToTake starts with it.
const std::map<std::string, ColourChoice> kColourChoices = {
    {"auto", ColourChoice::Auto}, {"always", ColourChoice::Always}, {"never", ColourChoice::Never}};

namespace {

const char* const kCheckListType = "CHECK[,CHECK...]|all";

// An option whose list is applied as it is parsed, in command-line order, so
// that the last list that names a check wins; the first problem is kept.
CLI::Option* AddListOption(CLI::App& ioApp, const std::string& iName, const std::string& iDescription,
                           std::function<std::string(const std::string&)> iApply, std::string& oProblem)
{
    // iApply is copied into the callback, which runs during the parse, after this function has
    // returned. oProblem is held by reference and must still exist then.
    return ioApp
        .add_option_function<std::string>(
            iName,
            [iApply, &oProblem](const std::string& iList) {
                const std::string problem = iApply(iList);
                // An empty result means the list was good, so storing it changes nothing. Once a
                // problem is stored, later lists are still applied but their problems are dropped.
                if (oProblem.empty())
                    oProblem = problem;
            },
            iDescription)
        ->trigger_on_parse()
        ->allow_extra_args(false);
}

// Neither -p nor -e is marked as required here: CheckCombination asks for at least one of them,
// because --merge-reports runs without rules.
void AddRuleOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    // Without allow_extra_args(false) a vector option goes on taking arguments, and "-p rules.txt
    // src" would read src as a second parameter file instead of a PATH.
    ioApp.add_option("-p,--params", oOptions._ParamFiles, "Parameter file; repeat to read several, in order")
        ->type_name("FILE")
        ->allow_extra_args(false);
    ioApp
        .add_option("-e,--rules", oOptions._CommandLineRules,
                    "Lines of a parameter file, read after the -p files as one more, named "
                    "<command line> (its lines counted across the -e arguments); repeat for more lines")
        ->type_name("RULES")
        ->allow_extra_args(false);
    ioApp.add_flag("--protected", oOptions._ProtectedMode, "Migrate in protected mode (tag VRN)");
    AddListOption(
        ioApp, "--fix",
        "Mend these checks' hits in code where a sound edit exists, in every mode: new-subst-key "
        "applies the [subst] entry to the word after 'new', new-not-called adds '()' after the "
        "creation function",
        [&oOptions](const std::string& iList) { return ApplyFixList(iList, oOptions._Fixes); },
        oLeft._FixProblem)
        ->type_name(kCheckListType);
    AddListOption(
        ioApp, "--leave",
        "Keep these contexts byte for byte, as the checks' lexer finds them: comments, "
        "strings (string and character literals), includes (#include lines and "
        "__has_include operands); the rules apply only outside them, in every mode",
        [&oOptions](const std::string& iList) { return ApplyLeaveList(iList, oOptions._Left); },
        oLeft._LeaveProblem)
        ->type_name("CONTEXT[,CONTEXT...]");
}

// The returned pointers are used twice: other groups tie their options to the modes through them,
// and TakeMode asks whether each was given. The app owns the options, so the pointers hold only as
// long as ioApp does.
ModeOptions AddModeOptions(CLI::App& ioApp, Options& oOptions)
{
    ModeOptions modes;
    modes._pInPlace = ioApp.add_flag("-i,--in-place", "Rewrite changed files in place");
    modes._pOutputDir = ioApp
                            .add_option("-o,--output-dir", oOptions._OutputDir,
                                        "Write the folders' whole trees under DIR: the selected files "
                                        "migrated, the others copied as they are")
                            ->type_name("DIR");
    ioApp
        .add_flag("--selected-only", oOptions._SelectedOnly,
                  "-o writes the selected files alone, not the rest of the folders' trees")
        ->needs(modes._pOutputDir);
    modes._pCheck =
        ioApp.add_flag("--check", "Write nothing; list the files that would change (exit 1 if any)");
    modes._pStdout =
        ioApp.add_flag("--stdout", "Migrate one file (or - for standard input) to standard output");
    modes._pInteractive =
        ioApp.add_flag("--interactive", oOptions._Interactive,
                       "Show each hunk of a change on the terminal and ask whether to apply it "
                       "(y, n, a, d, q, ? as git add -p); then write the accepted ones in place");
    // In CLI11 excludes works both ways, so each pair is named once and --stdout needs no line of
    // its own. -i and --interactive may be given together: both end as Mode::InPlace in TakeMode.
    modes._pInteractive->excludes(modes._pOutputDir, modes._pCheck, modes._pStdout);
    modes._pInPlace->excludes(modes._pOutputDir, modes._pCheck, modes._pStdout);
    modes._pOutputDir->excludes(modes._pCheck, modes._pStdout);
    modes._pCheck->excludes(modes._pStdout);
    return modes;
}

void AddSelectionOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    // Kept as raw text, because one value may hold several extensions and an empty piece has to be
    // refused; TakeSelection does both after the parse. The help text is built from the same list
    // that serves as the default, so the two stay in step.
    oLeft._pExtensions = ioApp
                             .add_option("--ext", oLeft._Extensions,
                                         "Extensions of the files taken from folders, comma-separated "
                                         "(default: " +
                                             CLI::detail::join(kDefaultExtensions, " ") + ")")
                             ->allow_extra_args(false)
                             ->type_name("EXT[,EXT...]");
    ioApp
        .add_option("--exclude", oOptions._Excludes,
                    "Skip files and folders whose path or name matches GLOB (repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    // The pointer is kept so that TakeSelection can tell an empty name, which is an error, from no
    // --files-from at all: the string is empty in both cases.
    oLeft._pFilesFrom =
        ioApp
            .add_option("--files-from", oOptions._FilesFrom,
                        "Also migrate the files listed in FILE, one a line (- for standard input)")
            ->type_name("FILE");
    ioApp
        .add_flag("-0,--null", oOptions._NullSeparated,
                  "The --files-from names end with a NUL byte, not a newline "
                  "(as git ls-files -z and find -print0 write them)")
        ->needs(oLeft._pFilesFrom);
    ioApp.add_flag("--no-ignore", oOptions._NoIgnore,
                   "Walk folders whole, also what git ignores in a work tree (.gitignore, "
                   ".git/info/exclude, core.excludesFile)");
}

void AddSpeedOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    // K/N is two numbers with a rule between them, so it stays text until ParseShard reads it.
    oLeft._pShard = ioApp
                        .add_option("--shard", oLeft._Shard,
                                    "Take only the K-th of N deterministic slices of the files (one a "
                                    "machine, each with --report; then --merge-reports)")
                        ->type_name("K/N");
    // The range refuses 0 and anything above 4096 during the parse. No default is set here, since
    // it depends on the mode; TakeMode uses the pointer to see whether -j was given.
    oLeft._pJobs = ioApp
                       .add_option("-j,--jobs", oOptions._Jobs,
                                   "Files migrated in parallel (default: all cores allowed; with -o two "
                                   "thirds of them, the writers have the rest)")
                       ->check(CLI::Range(1u, 4096u))
                       ->type_name("N");
}

// Has to run after AddModeOptions has filled oLeft._Modes, whose pointers are null until then: -z
// needs --check, and the loop at the end goes through all the modes.
void AddOutputOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    ioApp
        .add_flag("-z,--print0", oOptions._NulEndedNames,
                  "--check ends each name it lists with a NUL byte, not a newline, and quotes none "
                  "(for xargs -0 and git's -z lists)")
        ->needs(oLeft._Modes._pCheck);
    auto* quiet = ioApp.add_flag("-q,--quiet", oOptions._Quiet,
                                 "No summary, progress, warnings or notes; errors are still listed");
    auto* verbose = ioApp.add_flag("-v,--verbose", oOptions._Verbose, "Name each changed file");
    quiet->excludes(verbose);
    // Two names for one option. IsMember compares the text exactly, so "Always" is refused, and
    // check leaves the text as given for the later lookup in kColourChoices.
    ioApp
        .add_option("--color,--colour", oLeft._Colour,
                    "Colour the diff (the changed words of a changed line in reverse video, as git's "
                    "diff-highlight): auto (on a terminal, unless NO_COLOR is set), always or never")
        ->check(CLI::IsMember(kColourChoices))
        ->type_name("WHEN");
    auto* wordDiff = ioApp.add_flag("--word-diff", oOptions._WordDiff,
                                    "The preview marks the changed words, as [-old-]{+new+} "
                                    "(git diff --word-diff=plain)");
    auto* stat = ioApp.add_flag("--stat", oOptions._Stat,
                                "The preview lists each changed file with its changed lines and the "
                                "totals (git diff --stat)");
    // Both are forms of the preview, so they exclude each other and each mode that replaces the
    // preview.
    wordDiff->excludes(stat);
    for (CLI::Option* mode : oLeft._Modes.All()) {
        wordDiff->excludes(mode);
        stat->excludes(mode);
    }
}

// A FILE option refuses the empty name.
const CLI::Validator kNamesFile(
    [](const std::string& iPath) { return iPath.empty() ? "wants a FILE, not ''" : ""; }, "");

// --warn, --no-warn and --fatal share _WarnProblem, so one problem at most is told for the three.
void AddAuditOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    AddListOption(
        ioApp, "--warn",
        "Turn these checks on and list their notes too (all checks are on by default; notes are "
        "counted, not listed)",
        [&oOptions](const std::string& iList) { return ApplyWarnList(iList, true, oOptions._Warnings); },
        oLeft._WarnProblem)
        ->type_name(kCheckListType);
    AddListOption(
        ioApp, "--no-warn", "Turn these checks off",
        [&oOptions](const std::string& iList) { return ApplyWarnList(iList, false, oOptions._Warnings); },
        oLeft._WarnProblem)
        ->type_name(kCheckListType);
    // Without trigger_on_parse this callback waits until the command line has been read, so the
    // --warn and --no-warn lists have been applied by then.
    ioApp
        .add_option_function<std::string>(
            "--fatal",
            [&oOptions, &oLeft](const std::string& iList) {
                CheckSet named;
                const std::string problem = ParseCheckList(iList, "--fatal", named);
                // Merged in before the problem is looked at; a list with a problem still makes
                // TakeParsedOptions refuse the run.
                oOptions._Warnings._Fatal |= named;
                if (oLeft._WarnProblem.empty())
                    oLeft._WarnProblem = problem;
            },
            "Make every hit of these checks an error, which fails the run (exit status 5)")
        ->allow_extra_args(false)
        ->type_name(kCheckListType);
    ioApp.add_flag("--strict", oOptions._Warnings._Strict,
                   "Make every warning an error, which fails the run (exit status 5)");
    // Read as text so that ParsePlainDecimal can refuse signs and other bases, and so that a wrong
    // value gets a message of its own.
    oLeft._pMaxListed = ioApp
                            .add_option("--max-listed", oLeft._MaxListed,
                                        "List at most N warnings of each check, and of each check's notes "
                                        "that --warn lists; errors are always listed (default: " +
                                            std::to_string(kDefaultMaxListed) + "; 0: all)")
                            ->type_name("N");
    ioApp.add_flag("--list-checks", oLeft._ListChecks,
                   "Print each check with its severity and what it finds");
    // "--report=" arrives here as an empty value, as ArgumentsToParse passes it on. kNamesFile
    // refuses it, since an empty _ReportPath would look like no --report.
    ioApp
        .add_option("--report", oOptions._ReportPath,
                    "Write what the run changed and risked to FILE, as JSON (- for standard output)")
        ->check(kNamesFile)
        ->type_name("FILE");
    ioApp
        .add_option("--sarif", oOptions._SarifPath,
                    "Write the checks' hits to FILE as a SARIF 2.1.0 log, for code scanning and review "
                    "tools (- for standard output)")
        ->check(kNamesFile)
        ->type_name("FILE");
    // Tied here and not in AddModeOptions, because excludes by name looks among the options
    // already added and fails if --report is not there yet.
    oLeft._Modes._pInteractive->excludes("--report");
}

// --merge-reports and --explain run no migration of PATHs: each excludes
// the other modes, the preview's forms and the report's outputs.
void AddModesApart(CLI::App& ioApp, Options& oOptions, const ModeOptions& iModes)
{
    auto* merge =
        ioApp.add_flag("--merge-reports", oOptions._MergeReports,
                       "Print the report of the whole run made from the reports (PATHs) of its shards");
    auto* explain = ioApp
                        .add_option("--explain", oOptions._ExplainText,
                                    "Migrate TEXT and tell what made each replacement")
                        ->type_name("TEXT");
    std::vector<CLI::Option*> excluded = iModes.All();
    excluded.push_back(ioApp.get_option("--word-diff"));
    excluded.push_back(ioApp.get_option("--stat"));
    for (CLI::Option* mode : excluded) {
        merge->excludes(mode);
        explain->excludes(mode);
    }
    CLI::Option* report = ioApp.get_option("--report");
    CLI::Option* sarif = ioApp.get_option("--sarif");
    merge->excludes(explain, report, sarif);
    explain->excludes(report, sarif);
    explain->excludes(ioApp.get_option("--leave"));
    // The function runs when a value is given, even an empty one, so _Explain tells "--explain="
    // from no --explain; _ExplainText alone could not.
    explain->each([&oOptions](const std::string&) { oOptions._Explain = true; });
}

}  // namespace

void AddOptions(CLI::App& ioApp, Options& oOptions, OptionsLeftToTake& oLeft)
{
    AddRuleOptions(ioApp, oOptions, oLeft);
    // Comes before the output and audit groups, which read these pointers.
    oLeft._Modes = AddModeOptions(ioApp, oOptions);
    AddSelectionOptions(ioApp, oOptions, oLeft);
    AddSpeedOptions(ioApp, oOptions, oLeft);
    AddOutputOptions(ioApp, oOptions, oLeft);
    AddAuditOptions(ioApp, oOptions, oLeft);
    // Last of the groups, because it finds --word-diff, --stat, --report, --sarif and --leave by
    // name, and get_option throws for a name not yet added.
    AddModesApart(ioApp, oOptions, oLeft._Modes);
    // Not marked as required, since --explain and --list-checks run without a PATH;
    // CheckCombination decides when one is needed.
    ioApp.add_option("PATH", oOptions._Paths, "Files and folders to migrate")->type_name("PATH");
}

}  // namespace zorkrn_migrate
