// Options.cpp - command-line parsing with CLI11, then the checks that tie
// options together.
#include "Options.h"

#include "HelpLayout.h"
#include "Messages.h"
#include "MigrationTables.h"
#include "OptionArguments.h"
#include "RunBudget.h"

#include "audit/HitFixes.h"
#include "audit/LeftContexts.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>

namespace zorkrn_migrate {

// Turns argv into a filled Options, or into an exit status when there is nothing to run.
// ParseOptions declares the options on a CLI::App, which writes plain values straight into
// oOptions and the rest into local variables. ArgumentsToParse then prepares argv, CLI11 parses
// it, and the locals are checked and taken into oOptions. CheckCombination comes at the end, since
// it judges the finished Options as a whole. The first problem found ends the work with a usage
// error, so oOptions may then be only partly filled.
const char* const kUsageLine =
    "Usage: zorkrn-migrate -p PARAMS [-p PARAMS ...] [-e RULES ...] [options] PATH...\n"
    "Try 'zorkrn-migrate --help' for more information.\n";

namespace {

// Used both as the set taken when --ext is not given and in the help text of --ext, so the two
// stay in step.
const std::vector<std::string> kDefaultExtensions = {".h",   ".hh",   ".hpp", ".hxx",  ".h++", ".inl", ".ipp",
                                                     ".tcc", ".inc",  ".c",   ".cc",   ".cpp", ".cxx", ".c++",
                                                     ".ixx", ".cppm", ".ccm", ".cxxm", ".c++m"};

// IsMember accepts only these keys for --color, and the accepted text is later looked up here with
// at(), which throws on a missing key. The initial value "auto" has to stay among them.
const std::map<std::string, ColourChoice> kColourChoices = {
    {"auto", ColourChoice::Auto}, {"always", ColourChoice::Always}, {"never", ColourChoice::Never}};

}  // namespace

namespace {

// Puts two blanks before each line of the table for the footer of --help and drops the last
// newline: "a\nb\n" becomes "  a\n  b".
std::string IndentedCheckTable()
{
    const std::string table = CheckTable();
    std::string indented;
    // The table has to end with a newline: each round steps begin past the newline it found, and
    // the loop ends when begin reaches the size. For "a\nb\n", of size 4, begin goes 0, 2, 4.
    for (std::size_t begin = 0; begin < table.size();) {
        const std::size_t end = table.find('\n', begin);
        // end + 1 equals the size at the last line, so that line gets no newline.
        indented += "  " + table.substr(begin, end - begin) + (end + 1 < table.size() ? "\n" : "");
        begin = end + 1;
    }
    return indented;
}

// Both texts go to standard error, which keeps standard output free for diffs and migrated text.
// The outcome is returned so that a caller can report and stop in one statement.
ParseOutcome UsageError(const std::string& iMessage)
{
    PrintError(iMessage);
    std::fputs(kUsageLine, stderr);
    return {false, kExitUsage};
}

// After --help or --version: the status, unless their text could not be
// written whole.
ParseOutcome PrintedToStandardOutput(int iStatus)
{
    // Help and version text go through std::cout and the check table through stdout, so both are
    // flushed, the stream first, as it may hand its text on to stdout.
    std::cout.flush();
    // fflush fails when the last bytes cannot be written, ferror also remembers an earlier
    // failure, and the stream state covers writes made through std::cout. Any of them turns a
    // status of success into kExitFileFailed, as when standard output is a full disk.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return {false, kExitFileFailed};
    }
    return {false, iStatus};
}

// Digits only: no sign, blank or other base; at most nine, so it fits.
bool ParsePlainDecimal(const std::string& iText, unsigned& oValue)
{
    // std::stoul alone would skip leading blanks and accept a sign, and would throw on an empty
    // text or one without digits. These tests leave it nothing but one to nine digits, so it does
    // not throw here, and 999999999 fits a 32-bit unsigned.
    if (iText.empty() || iText.size() > 9)
        return false;
    for (const char character : iText)
        if (character < '0' || character > '9')
            return false;
    oValue = static_cast<unsigned>(std::stoul(iText));
    return true;
}

// "K/N" with 1 <= K <= N; K is stored 0-based.
bool ParseShard(const std::string& iText, unsigned& oIndex, unsigned& oCount)
{
    const std::size_t slash = iText.find('/');
    if (slash == std::string::npos)
        return false;
    unsigned index = 0, count = 0;
    // Only the first slash splits, so a second one ends up in N and fails the digit test: "1/2/3"
    // is refused. So are "/4" and "3/", where one half is empty.
    if (!ParsePlainDecimal(iText.substr(0, slash), index) ||
        !ParsePlainDecimal(iText.substr(slash + 1), count))
        return false;
    // "0/4" and "5/4" are refused here. N = 0 cannot pass either, because K would have to be 0
    // too.
    if (index == 0 || index > count)
        return false;
    // "1/4" gives index 0 and "4/4" gives index 3, both with count 4. Nothing is written to the
    // outputs before this point, so a refused text does not change them.
    oIndex = index - 1;
    oCount = count;
    return true;
}

// Splits each value at its commas, in place; false if a piece is empty.
bool SplitAtCommas(std::vector<std::string>& ioValues)
{
    // Collected apart from ioValues, which is being read in the loop and stays unchanged when a
    // piece is refused.
    std::vector<std::string> pieces;
    for (const std::string& value : ioValues) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            // For ".h,.cpp" the first round takes two characters from 0 and the second starts at
            // 3. There comma is npos, and the huge length makes substr take all that is left.
            pieces.push_back(value.substr(start, comma - start));
            // Catches an empty value, two commas in a row, and a comma at either end. After a
            // closing comma, start equals the size, for which substr gives an empty string and
            // does not throw.
            if (pieces.back().empty())
                return false;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    ioValues = std::move(pieces);
    return true;
}

// Each extension with its dot; none is empty (SplitAtCommas refused that).
std::vector<std::string> NormalisedExtensions(const std::vector<std::string>& iGiven)
{
    std::vector<std::string> extensions;
    // "cpp" becomes ".cpp" and "tar.gz" becomes ".tar.gz", while ".h" is kept. Duplicates are kept
    // too.
    for (const std::string& extension : iGiven)
        extensions.push_back(extension[0] == '.' ? extension : "." + extension);
    return extensions;
}

// The checks CLI11 cannot express; an empty result means the options hold.
std::string CheckCombination(const Options& iOptions)
{
    // Decided first, because a merge needs no rules and its PATHs are reports, so none of the
    // tests below fit it.
    if (iOptions._MergeReports)
        return iOptions._Paths.empty() ? "--merge-reports needs the reports to merge, as PATHs" : "";
    if (iOptions._ParamFiles.empty() && iOptions._CommandLineRules.empty())
        return "--params is required (or rules with -e)";
    // The name is a clash only when -e rules are given as well; without them a file of that name
    // is accepted.
    for (const std::string& path : iOptions._ParamFiles)
        if (path == kCommandLineRulesName && !iOptions._CommandLineRules.empty())
            return std::string("a parameter file named ") + kCommandLineRulesName +
                   " is not told apart from the -e rules: give it as ./" + kCommandLineRulesName;
    // Comes after the rules were asked for: --explain migrates its TEXT with them, so it needs -p
    // or -e as any migration does.
    if (iOptions._Explain) {
        if (!iOptions._Paths.empty())
            return "--explain takes no PATH";
        return iOptions._FilesFrom.empty() ? "" : "--explain takes no --files-from";
    }
    // Returns from here in both cases, so the test that refuses "-" as a PATH is not reached in
    // this mode.
    if (iOptions._Mode == Mode::Stdout) {
        if (iOptions._Paths.size() != 1 || !iOptions._FilesFrom.empty())
            return "--stdout takes exactly one PATH (a file, or - for standard input)";
        return "";
    }
    if (iOptions._Paths.empty() && iOptions._FilesFrom.empty())
        return "no PATH given (name files or folders, or use --files-from)";
    for (const std::string& path : iOptions._Paths)
        if (path == "-")
            return "- (standard input) is only a PATH with --stdout";
    // -o may be given with an empty value, which sets the mode but names no folder.
    if (iOptions._Mode == Mode::OutputDir && iOptions._OutputDir.empty())
        return "--output-dir needs a folder";
    return "";
}

// A merge reads its reports alone: any option of a run given with it is
// one it would ignore.
std::string MergeProblem(const CLI::App& iApp)
{
    const CLI::Option* merge = iApp.get_option("--merge-reports");
    if (merge->count() == 0)
        return "";
    // The options that exclude --merge-reports were refused during the parse; this finds the
    // others, such as -j or -p. PATH is positional and so passes: it names the reports.
    for (const CLI::Option* option : iApp.get_options())
        if (option != merge && option->nonpositional() && option->count() > 0)
            return option->get_name() + " has no use with --merge-reports";
    return "";
}

// --report, --sarif, --merge-reports and --explain; the last two are modes
// of their own and exclude iModes.
void AddAuditOptions(CLI::App& ioApp, Options& oOptions, const std::vector<CLI::Option*>& iModes)
{
    // A validator refuses a value by returning a message and accepts it by returning an empty
    // string. An empty name has to be refused, since the path string would then look as if the
    // option had not been given.
    const CLI::Validator namesFile(
        [](const std::string& iPath) { return iPath.empty() ? "wants a FILE, not ''" : ""; }, "");
    auto* report =
        ioApp
            .add_option("--report", oOptions._ReportPath,
                        "Write what the run changed and risked to FILE, as JSON (- for standard output)")
            ->check(namesFile)
            ->type_name("FILE");
    auto* sarif = ioApp
                      .add_option("--sarif", oOptions._SarifPath,
                                  "Write the checks' hits to FILE as a SARIF 2.1.0 log, for code scanning "
                                  "and review tools (- for standard output)")
                      ->check(namesFile)
                      ->type_name("FILE");
    auto* merge =
        ioApp.add_flag("--merge-reports", oOptions._MergeReports,
                       "Print the report of the whole run made from the reports (PATHs) of its shards");
    auto* explain = ioApp
                        .add_option("--explain", oOptions._ExplainText,
                                    "Migrate TEXT and tell what made each replacement")
                        ->type_name("TEXT");
    // iModes also holds --word-diff and --stat, so these two modes exclude the preview's forms as
    // well.
    for (CLI::Option* mode : iModes) {
        merge->excludes(mode);
        explain->excludes(mode);
    }
    // excludes is mutual in CLI11, so --explain need not name --merge-reports in the next line.
    merge->excludes(explain, report, sarif);
    explain->excludes(report, sarif);

    // Set from the value's arrival and not from its text, so that --explain with an empty TEXT
    // still counts as given.
    explain->each([&oOptions](const std::string&) { oOptions._Explain = true; });
}

}  // namespace

// The strings, vector and flag declared between the options are bound to the app by reference, and
// the callbacks write to them during app.parse. They have to stay in this scope: in a narrower one
// CLI11 would write to variables that are gone.
ParseOutcome ParseOptions(int argc, char** argv, Options& oOptions)
{
    CLI::App app{
        "Migrates C++ source trees: the classes and words listed in the parameter "
        "files are renamed. By default it prints the changes as a unified diff and "
        "writes nothing.",
        "zorkrn-migrate"};
    app.footer(
        "Exit status: 0 done; 1 --check found files to change; 2 usage error; 3 some file "
        "could not be read or written; 4 a parameter file is missing or broken; 5 a check "
        "found an error (with --strict also a warning, with --fatal any hit of the checks "
        "named): the migrated tree will likely not build.\nPrecedence: of the statuses that "
        "apply, the first of 2, 4, 3, 5, 1 is given.\nChecks:\n" +
        IndentedCheckTable());
    app.set_version_flag("--version", "zorkrn-migrate " ZORKRN_MIGRATE_VERSION);
    // Options may stand after a PATH: in "src -p rules.txt", -p is still read as an option.
    app.positionals_at_end(false);

    // One argument an occurrence: otherwise the vector would go on taking arguments, and the PATHs
    // after "-p rules.txt" would become parameter files.
    app.add_option("-p,--params", oOptions._ParamFiles, "Parameter file; repeat to read several, in order")
        ->type_name("FILE")
        ->allow_extra_args(false);
    app.add_option("-e,--rules", oOptions._CommandLineRules,
                   "Lines of a parameter file, read after the -p files as one more, named "
                   "<command line> (its lines counted across the -e arguments); repeat for more lines")
        ->type_name("RULES")
        ->allow_extra_args(false);
    app.add_flag("--protected", oOptions._ProtectedMode, "Migrate in protected mode (tag VRN)");

    auto* inPlace = app.add_flag("-i,--in-place", "Rewrite changed files in place");
    auto* outputDir = app.add_option("-o,--output-dir", oOptions._OutputDir,
                                     "Write the folders' whole trees under DIR: the selected files "
                                     "migrated, the others copied as they are")
                          ->type_name("DIR");
    app.add_flag("--selected-only", oOptions._SelectedOnly,
                 "-o writes the selected files alone, not the rest of the folders' trees")
        ->needs(outputDir);
    auto* check = app.add_flag("--check", "Write nothing; list the files that would change (exit 1 if any)");
    auto* toStdout =
        app.add_flag("--stdout", "Migrate one file (or - for standard input) to standard output");
    auto* interactive =
        app.add_flag("--interactive", oOptions._Interactive,
                     "Show each hunk of a change on the terminal and ask whether to apply it "
                     "(y, n, a, d, q, ? as git add -p); then write the accepted ones in place");
    // Each pair is named once, since excludes works both ways. -i and --interactive do not exclude
    // each other, as both select Mode::InPlace further down.
    interactive->excludes(outputDir, check, toStdout);
    inPlace->excludes(outputDir, check, toStdout);
    outputDir->excludes(check, toStdout);
    check->excludes(toStdout);

    std::vector<std::string> extensions;
    auto* extensionOption =
        app.add_option("--ext", extensions,
                       "Extensions of the files taken from folders, comma-separated (default: " +
                           CLI::detail::join(kDefaultExtensions, " ") + ")")
            ->allow_extra_args(false)
            ->type_name("EXT[,EXT...]");
    app.add_option("--exclude", oOptions._Excludes,
                   "Skip files and folders whose path or name matches GLOB (repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    // The pointer is kept because an empty _FilesFrom does not say whether the option was absent
    // or given an empty name.
    auto* filesFrom =
        app.add_option("--files-from", oOptions._FilesFrom,
                       "Also migrate the files listed in FILE, one a line (- for standard input)")
            ->type_name("FILE");
    app.add_flag("-0,--null", oOptions._NullSeparated,
                 "The --files-from names end with a NUL byte, not a newline "
                 "(as git ls-files -z and find -print0 write them)")
        ->needs(filesFrom);
    // Only --check lists names in this form, so CLI11 refuses -z without it.
    app.add_flag("-z,--print0", oOptions._NulEndedNames,
                 "--check ends each name it lists with a NUL byte, not a newline, and quotes none "
                 "(for xargs -0 and git's -z lists)")
        ->needs(check);
    // Kept as text until ParseShard has checked both numbers and the rule between them.
    std::string shard;
    auto* shardOption =
        app.add_option("--shard", shard,
                       "Take only the K-th of N deterministic slices of the files (one a machine, each with "
                       "--report; then --merge-reports)")
            ->type_name("K/N");
    // The range keeps 0 and anything above 4096 out. The default waits until the mode is known.
    auto* jobs = app.add_option("-j,--jobs", oOptions._Jobs,
                                "Files migrated in parallel (default: all cores allowed; with -o two thirds "
                                "of them, the writers have the rest)")
                     ->check(CLI::Range(1u, 4096u))
                     ->type_name("N");
    auto* quiet = app.add_flag("-q,--quiet", oOptions._Quiet,
                               "No summary, progress, warnings or notes; errors are still listed");
    auto* verbose = app.add_flag("-v,--verbose", oOptions._Verbose, "Name each changed file");
    quiet->excludes(verbose);
    app.add_flag("--no-ignore", oOptions._NoIgnore,
                 "Walk folders whole, also what git ignores in a work tree (.gitignore, "
                 ".git/info/exclude, core.excludesFile)");
    // Applied in command-line order, so the last list that names a check wins.
    std::string warnProblem;
    // Builds the callbacks of --warn and --no-warn, which differ only in iOn. iOn is captured by
    // value because the outer lambda has returned long before the parse runs the inner one; the
    // other two are locals or parameters of ParseOptions and may be held by reference.
    const auto warnList = [&oOptions, &warnProblem](bool iOn) {
        return [&oOptions, &warnProblem, iOn](const std::string& iList) {
            const std::string problem = ApplyWarnList(iList, iOn, oOptions._Warnings);
            if (warnProblem.empty())
                warnProblem = problem;
        };
    };
    // trigger_on_parse runs the callback at each occurrence, as soon as it is read, which keeps
    // the order between --warn and --no-warn.
    app.add_option_function<std::string>("--warn", warnList(true),
                                         "Turn these checks on and list their notes too (all checks are on "
                                         "by default; notes are counted, not listed)")
        ->trigger_on_parse()
        ->allow_extra_args(false)
        ->type_name("CHECK[,CHECK...]|all");
    app.add_option_function<std::string>("--no-warn", warnList(false), "Turn these checks off")
        ->trigger_on_parse()
        ->allow_extra_args(false)
        ->type_name("CHECK[,CHECK...]|all");
    // Has no trigger_on_parse, so its callback runs after the command line is read and the two
    // lists above are applied. It shares their problem string, so a problem of theirs is the one
    // told.
    app.add_option_function<std::string>(
           "--fatal",
           [&oOptions, &warnProblem](const std::string& iList) {
               CheckSet named;
               const std::string problem = ParseCheckList(iList, "--fatal", named);
               // Adds to the set and does not replace it. A list with a problem ends in a usage
               // error below, before the set is used.
               oOptions._Warnings._Fatal |= named;
               if (warnProblem.empty())
                   warnProblem = problem;
           },
           "Make every hit of these checks an error, which fails the run (exit status 5)")
        ->allow_extra_args(false)
        ->type_name("CHECK[,CHECK...]|all");
    app.add_flag("--strict", oOptions._Warnings._Strict,
                 "Make every warning an error, which fails the run (exit status 5)");
    // Text and not a number, so that ParsePlainDecimal can refuse signs and other bases with a
    // message of this program's own.
    std::string maxListed;
    auto* maxListedOption =
        app.add_option("--max-listed", maxListed,
                       "List at most N warnings of each check, and of each check's notes that --warn "
                       "lists; errors are always listed (default: " +
                           std::to_string(kDefaultMaxListed) + "; 0: all)")
            ->type_name("N");
    bool listChecks = false;
    app.add_flag("--list-checks", listChecks, "Print each check with its severity and what it finds");
    std::string fixProblem;
    // The same scheme as the warning lists, with a string of its own for the first problem, so
    // that each kind of list is checked separately after the parse.
    app.add_option_function<std::string>(
           "--fix",
           [&oOptions, &fixProblem](const std::string& iList) {
               const std::string problem = ApplyFixList(iList, oOptions._Fixes);
               if (fixProblem.empty())
                   fixProblem = problem;
           },
           "Mend these checks' hits in code where a sound edit exists, in every mode: new-subst-key "
           "applies the [subst] entry to the word after 'new', new-not-called adds '()' after the "
           "creation function")
        ->trigger_on_parse()
        ->allow_extra_args(false)
        ->type_name("CHECK[,CHECK...]|all");
    std::string leaveProblem;
    auto* leave = app.add_option_function<std::string>(
                         "--leave",
                         [&oOptions, &leaveProblem](const std::string& iList) {
                             const std::string problem = ApplyLeaveList(iList, oOptions._Left);
                             if (leaveProblem.empty())
                                 leaveProblem = problem;
                         },
                         "Keep these contexts byte for byte, as the checks' lexer finds them: comments, "
                         "strings (string and character literals), includes (#include lines and "
                         "__has_include operands); the rules apply only outside them, in every mode")
                      ->trigger_on_parse()
                      ->allow_extra_args(false)
                      ->type_name("CONTEXT[,CONTEXT...]");
    std::string colour = "auto";
    // check only tests the text and leaves it as typed. The comparison is exact, so "Never" is
    // refused.
    app.add_option("--color,--colour", colour,
                   "Colour the diff (the changed words of a changed line in reverse video, as git's "
                   "diff-highlight): auto (on a terminal, unless NO_COLOR is set), always or never")
        ->check(CLI::IsMember(kColourChoices))
        ->type_name("WHEN");
    auto* wordDiff = app.add_flag("--word-diff", oOptions._WordDiff,
                                  "The preview marks the changed words, as [-old-]{+new+} "
                                  "(git diff --word-diff=plain)");
    auto* stat = app.add_flag("--stat", oOptions._Stat,
                              "The preview lists each changed file with its changed lines and the totals "
                              "(git diff --stat)");
    wordDiff->excludes(stat);
    // --word-diff and --stat shape the preview, and each of these modes replaces the preview, so
    // CLI11 refuses the mixture.
    for (CLI::Option* mode : {inPlace, outputDir, check, toStdout, interactive}) {
        wordDiff->excludes(mode);
        stat->excludes(mode);
    }
    AddAuditOptions(app, oOptions, {inPlace, outputDir, check, toStdout, wordDiff, stat, interactive});
    // Found by name, because AddAuditOptions does not hand out its pointers. This and the next
    // line must follow that call, since looking up an option not yet added fails.
    interactive->excludes("--report");
    app.get_option("--explain")->excludes(leave);
    app.add_option("PATH", oOptions._Paths, "Files and folders to migrate")->type_name("PATH");
    ArrangeHelp(app);

    std::string argumentProblem;
    // Needs the options declared first, as it looks each name up in app to learn whether it takes
    // a value.
    std::vector<std::string> arguments = ArgumentsToParse(app, argc, argv, argumentProblem);
    // The string tells, not the vector: a refused flag value and a command line without arguments
    // both give an empty vector.
    if (!argumentProblem.empty())
        return UsageError(argumentProblem);
    try {
        // Takes the arguments in reverse order, as ArgumentsToParse returns them; CLI11's overload
        // for argc and argv is not used.
        app.parse(arguments);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp and CallForVersion derive from ParseError, so their handlers stand before
        // the general one, which would report them as usage errors. exit prints the text and
        // returns the status.
        return PrintedToStandardOutput(app.exit(help));
    } catch (const CLI::CallForVersion& version) {
        return PrintedToStandardOutput(app.exit(version));
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    // Handled before the checks below, so that --list-checks works without rules or a PATH.
    // Options that CLI11 refuses have already ended the run.
    if (listChecks) {
        std::fputs(CheckTable().c_str(), stdout);
        return PrintedToStandardOutput(kExitOk);
    }
    // The problems are told in this fixed order, whatever the order of the lists on the command
    // line.
    if (!warnProblem.empty())
        return UsageError(warnProblem);
    if (!fixProblem.empty())
        return UsageError(fixProblem);
    if (!leaveProblem.empty())
        return UsageError(leaveProblem);
    unsigned listedLimit = 0;
    // An Option tests true when it was given. Without --max-listed the limit in oOptions stays as
    // it was; "0" is a good number here and is stored.
    if (*maxListedOption) {
        if (!ParsePlainDecimal(maxListed, listedLimit))
            return UsageError("--max-listed wants a number of lines (0 for all), not '" + maxListed + "'");
        oOptions._Warnings._MaxListed = listedLimit;
    }
    // Needs the parsed app, since it counts how often each option was given.
    const std::string mergeProblem = MergeProblem(app);
    if (!mergeProblem.empty())
        return UsageError(mergeProblem);
    // The exclusions leave at most one of these four tests true, so their order does not matter.
    // When none holds, _Mode keeps its initial value.
    if (*inPlace || *interactive)
        oOptions._Mode = Mode::InPlace;
    if (*outputDir)
        oOptions._Mode = Mode::OutputDir;
    if (*check)
        oOptions._Mode = Mode::Check;
    if (*toStdout)
        oOptions._Mode = Mode::Stdout;
    // Has to follow the mode, on which the default depends. A number given with -j is already in
    // _Jobs and is kept.
    if (!*jobs)
        oOptions._Jobs = DefaultJobs(oOptions._Mode, CoresAllowed());
    // Does not throw: the text is either the initial "auto" or a key that IsMember accepted.
    oOptions._Colour = kColourChoices.at(colour);
    // The split runs only when --ext was given. Otherwise extensions stays empty, and the next
    // statement takes the defaults.
    if (*extensionOption && !SplitAtCommas(extensions))
        return UsageError("--ext wants extensions, not an empty one");
    oOptions._Extensions = extensions.empty() ? kDefaultExtensions : NormalisedExtensions(extensions);
    if (*filesFrom && oOptions._FilesFrom.empty())
        return UsageError("--files-from wants a FILE (or - for standard input), not an empty name");
    // ParseShard writes to oOptions only when the text is good; without --shard both numbers keep
    // their initial values.
    if (*shardOption && !ParseShard(shard, oOptions._ShardIndex, oOptions._ShardCount))
        return UsageError("--shard wants K/N with 1 <= K <= N, not '" + shard + "'");

    // Runs once _Mode and the paths are final, because its tests depend on them.
    const std::string problem = CheckCombination(oOptions);
    if (!problem.empty())
        return UsageError(problem);
    // The one return whose first field is true; the others end the program's work with the status
    // they carry.
    return {true, kExitOk};
}

}  // namespace zorkrn_migrate
