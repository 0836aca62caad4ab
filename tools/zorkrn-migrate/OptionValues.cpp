// OptionValues.cpp - the values CLI11 leaves as text, and the rules that tie
// options together where CLI11 cannot express them.
#include "OptionValues.h"

#include "CommaList.h"
#include "MigrationTables.h"
#include "RunBudget.h"

namespace zorkrn_migrate {

namespace {

// Digits only: no sign, blank or other base; at most nine, so it fits.
bool ParsePlainDecimal(const std::string& iText, unsigned& oValue)
{
    // These tests come first because std::stoul is more lenient: it skips leading blanks and takes
    // a sign. Nine digits give at most 999999999, which a 32-bit unsigned holds. "007" gives 7,
    // while "+5", "0x10" and "" are refused.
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
    // The split is at the first slash, so "1/2/3" leaves "2/3" as N, which is refused, as are the
    // empty halves of "/4" and "3/".
    if (!ParsePlainDecimal(iText.substr(0, slash), index) ||
        !ParsePlainDecimal(iText.substr(slash + 1), count))
        return false;
    // With K at least 1 and N at least K, this also rules out N = 0.
    if (index == 0 || index > count)
        return false;
    // "3/8" gives index 2 and count 8. The outputs are written only here, so a refused text leaves
    // them as they were.
    oIndex = index - 1;
    oCount = count;
    return true;
}

// The pieces of the values between their commas; false if a piece is empty.
bool SplitAtCommas(const std::vector<std::string>& iValues, std::vector<std::string>& oPieces)
{
    for (const std::string& value : iValues)
        for (std::string& piece : CommaSeparated(value)) {
            // Pieces found before an empty one stay in oPieces; TakeSelection returns its problem
            // at once and does not use them.
            if (piece.empty())
                return false;
            oPieces.push_back(std::move(piece));
        }
    return true;
}

// Each extension with its dot.
std::vector<std::string> NormalisedExtensions(const std::vector<std::string>& iGiven)
{
    std::vector<std::string> extensions;
    // extension[0] counts on SplitAtCommas having refused empty pieces. "cpp" becomes ".cpp"; ".h"
    // stays.
    for (const std::string& extension : iGiven)
        extensions.push_back(extension[0] == '.' ? extension : "." + extension);
    return extensions;
}

// The lists applied while they were parsed.
std::string ListProblem(const OptionsLeftToTake& iLeft)
{
    // A fixed order, not that of the command line: a --warn problem is told before a --fix problem
    // even if --fix came first.
    for (const std::string* problem : {&iLeft._WarnProblem, &iLeft._FixProblem, &iLeft._LeaveProblem})
        if (!problem->empty())
            return *problem;
    return "";
}

std::string TakeMaxListed(const OptionsLeftToTake& iLeft, Options& ioOptions)
{
    unsigned listedLimit = 0;
    // An Option tests true when it was given, so without --max-listed the limit already in
    // ioOptions stays, while an empty value goes on to be refused.
    if (!*iLeft._pMaxListed)
        return "";
    if (!ParsePlainDecimal(iLeft._MaxListed, listedLimit))
        return "--max-listed wants a number of lines (0 for all), not '" + iLeft._MaxListed + "'";
    ioOptions._Warnings._MaxListed = listedLimit;
    return "";
}

// A merge reads its reports alone: any option of a run given with it is
// one it would ignore.
std::string MergeProblem(const CLI::App& iApp)
{
    const CLI::Option* merge = iApp.get_option("--merge-reports");
    if (merge->count() == 0)
        return "";
    // The parse has already refused the options that AddModesApart excludes; this catches the
    // rest, such as --jobs. PATHs pass, being positional: they are the reports to merge.
    for (const CLI::Option* option : iApp.get_options())
        if (option != merge && option->nonpositional() && option->count() > 0)
            return option->get_name() + " has no use with --merge-reports";
    return "";
}

// The mode, and the jobs it runs on unless -j says.
void TakeMode(const OptionsLeftToTake& iLeft, Options& ioOptions)
{
    const ModeOptions& modes = iLeft._Modes;
    // The modes exclude one another, so at most one of these four tests holds. With none, _Mode
    // keeps the value it came with.
    if (*modes._pInPlace || *modes._pInteractive)
        ioOptions._Mode = Mode::InPlace;
    if (*modes._pOutputDir)
        ioOptions._Mode = Mode::OutputDir;
    if (*modes._pCheck)
        ioOptions._Mode = Mode::Check;
    if (*modes._pStdout)
        ioOptions._Mode = Mode::Stdout;
    // Comes after the mode is settled, because DefaultJobs depends on it.
    if (!*iLeft._pJobs)
        ioOptions._Jobs = DefaultJobs(ioOptions._Mode, CoresAllowed());
}

std::string TakeSelection(const OptionsLeftToTake& iLeft, Options& ioOptions)
{
    std::vector<std::string> extensions;
    if (*iLeft._pExtensions && !SplitAtCommas(iLeft._Extensions, extensions))
        return "--ext wants extensions, not an empty one";
    ioOptions._Extensions = extensions.empty() ? kDefaultExtensions : NormalisedExtensions(extensions);
    if (*iLeft._pFilesFrom && ioOptions._FilesFrom.empty())
        return "--files-from wants a FILE (or - for standard input), not an empty name";
    if (*iLeft._pShard && !ParseShard(iLeft._Shard, ioOptions._ShardIndex, ioOptions._ShardCount))
        return "--shard wants K/N with 1 <= K <= N, not '" + iLeft._Shard + "'";
    return "";
}

// The checks CLI11 cannot express; an empty result means the options hold.
std::string CheckCombination(const Options& iOptions)
{
    // Returns before the rules are asked for, since a merge needs none.
    if (iOptions._MergeReports)
        return iOptions._Paths.empty() ? "--merge-reports needs the reports to merge, as PATHs" : "";
    if (iOptions._ParamFiles.empty() && iOptions._CommandLineRules.empty())
        return "--params is required (or rules with -e)";
    for (const std::string& path : iOptions._ParamFiles)
        if (path == kCommandLineRulesName && !iOptions._CommandLineRules.empty())
            return std::string("a parameter file named ") + kCommandLineRulesName +
                   " is not told apart from the -e rules: give it as ./" + kCommandLineRulesName;
    if (iOptions._Explain) {
        if (!iOptions._Paths.empty())
            return "--explain takes no PATH";
        return iOptions._FilesFrom.empty() ? "" : "--explain takes no --files-from";
    }
    // Returns before the test for "-" below, which is a good PATH in this mode.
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
    if (iOptions._Mode == Mode::OutputDir && iOptions._OutputDir.empty())
        return "--output-dir needs a folder";
    return "";
}

}  // namespace

std::string TakeParsedOptions(const CLI::App& iApp, const OptionsLeftToTake& iLeft, Options& ioOptions)
{
    std::string problem = ListProblem(iLeft);
    if (problem.empty())
        problem = TakeMaxListed(iLeft, ioOptions);
    if (problem.empty())
        problem = MergeProblem(iApp);
    if (!problem.empty())
        return problem;
    TakeMode(iLeft, ioOptions);
    // at() finds its key: IsMember let only the map's keys through, and the initial "auto" is one.
    ioOptions._Colour = kColourChoices.at(iLeft._Colour);
    problem = TakeSelection(iLeft, ioOptions);
    // Comes last because it reads the _Mode that TakeMode set.
    return problem.empty() ? CheckCombination(ioOptions) : problem;
}

}  // namespace zorkrn_migrate
