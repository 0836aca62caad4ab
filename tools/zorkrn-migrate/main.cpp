// main.cpp - zorkrn-migrate: migrates C++ source trees with the module.
#include "CommandLine.h"
#include "FileMigration.h"
#include "FileReading.h"
#include "HunkReview.h"
#include "Messages.h"
#include "MigrationTables.h"
#include "Options.h"
#include "Pipeline.h"
#include "Progress.h"
#include "TableLoading.h"
#include "Thread.h"
#include "audit/Diagnostics.h"
#include "audit/Explain.h"
#include "audit/ReportMerge.h"
#include "audit/ReportPlace.h"
#include "audit/RunAudit.h"
#include "audit/TreeFacts.h"
#include "diff/DiffColour.h"
#include "output/OutputTargets.h"
#include "output/TemporaryFile.h"
#include "sarif/SarifLog.h"
#include "selection/FileSelection.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <system_error>

using namespace zorkrn_migrate;

// A build that checks for leaks or races at exit wants every block freed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORKRN_MIGRATE_FREES_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(leak_sanitizer)
#define ZORKRN_MIGRATE_FREES_AT_EXIT 1
#endif
#endif

namespace {

// --strict: a file left unmigrated (a NUL byte, a link, a special file, each
// told as it was met) fails a run that would otherwise succeed or find
// changes, as a check's error does.
int WithSkippedFiles(int iStatus, std::size_t iSkipped, const Options& iOptions)
{
    if (!iOptions._Warnings._Strict || iSkipped == 0 || iStatus == kExitUsage || iStatus == kExitFileFailed)
        return iStatus;
    PrintError("exit status 5: --strict, and " + CountText(iSkipped) + (iSkipped == 1 ? " file" : " files") +
               " left unmigrated (skipped)");
    return kExitCheckFailed;
}

// --stdout: the whole text of one file (or standard input), migrated or not.
// The checks of the whole tree see the one text: the macros it defines.
int MigrateToStandardOutput(const Options& iOptions, RunAudit& ioAudit, const Diagnostics& iDiagnostics)
{
    const std::string& path = iOptions._Paths.front();
    FileText text;
    const int failure = path == "-" ? ReadAll(STDIN_FILENO, text) : ReadFileText(path.c_str(), text);
    if (failure != 0) {
        std::fputs(ReadProblemMessage(path, failure).c_str(), stderr);
        return kExitFileFailed;
    }
    std::string migrated;
    FileAudit audit;
    MigrationOutcome outcome;
    TreeFacts facts;
    try {
        if (ioAudit.IsOn()) {
            GatherTextFacts(path, text._Bytes.get(), text._Size, iDiagnostics, facts);
            ioAudit.SetTreeFacts(&facts);
        }
        outcome = ioAudit.MigrateAndAudit(text, migrated, audit);
    } catch (const std::bad_alloc&) {
        std::fputs(SystemFailure("migrate", path, ENOMEM).c_str(), stderr);
        return kExitFileFailed;
    }
    if (outcome == MigrationOutcome::HoldsNul && TellsSkippedFiles(iOptions))
        PrintError(path + " holds a NUL byte; copied unchanged");
    ioAudit.PrepareReportItems(path, std::string_view(text._Bytes.get(), text._Size), audit);
    std::fputs(ioAudit.ListHits(path, audit).c_str(), stderr);
    if (outcome != MigrationOutcome::HoldsNul)
        ioAudit.AddFile(path, outcome, audit);
    const bool changed = outcome == MigrationOutcome::Changed;
    const char* bytes = changed ? migrated.data() : text._Bytes.get();
    const std::size_t size = changed ? migrated.size() : text._Size;
    if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return kExitFileFailed;
    }
    return WithSkippedFiles(kExitOk, outcome == MigrationOutcome::HoldsNul ? 1 : 0, iOptions);
}

int UsageRefusal(const std::string& iProblem)
{
    PrintError(iProblem);
    std::fputs(kUsageLine, stderr);
    return kExitUsage;
}

// The library's lookups for iTables, built on a thread of their own beside
// the work that needs no table (the walk, -o's check of its targets, the
// first pass's reads). Joined when destroyed.
class LookupsBeside {
public:
    explicit LookupsBeside(const MigrationTables& iTables)
    {
        try {
            _Thread.emplace([&iTables] { PrepareLookups(iTables); });
        } catch (const std::system_error&) {
            // The first migration builds them; a run that cannot start its
            // threads says so when it starts them.
        }
    }
    ~LookupsBeside()
    {
        if (_Thread)
            _Thread->Join();
    }
    LookupsBeside(const LookupsBeside&) = delete;
    LookupsBeside& operator=(const LookupsBeside&) = delete;

private:
    std::optional<Thread> _Thread;
};

// oSelection: the files, kept by the caller.
int MigrateSelection(const Options& iOptions, RunAudit& ioAudit, Diagnostics& ioDiagnostics,
                     Selection& oSelection)
{
    // A diff, a list or --interactive's questions on the same terminal would be
    // cut by the progress line.
    const bool printsToTerminal =
        iOptions._Interactive ||
        (isatty(STDOUT_FILENO) && (iOptions._Mode == Mode::Preview || iOptions._Mode == Mode::Check));
    Progress progress(!iOptions._Quiet && !printsToTerminal);
    // -o checks every place it would write to, for the whole selection,
    // before it reads a file, and the checks of the whole tree read it first;
    // else the migration goes on while the walk does.
    const bool treeChecks = ioAudit.IsOn() && NeedsTreeFacts(ioDiagnostics);
    const bool walksFirst = iOptions._Mode == Mode::OutputDir || treeChecks;
    const RunBudget budget = BudgetOfRun(iOptions);
    std::optional<LookupsBeside> lookups;
    if (walksFirst) {
        lookups.emplace(ioAudit.Tables());
        SelectFiles(iOptions, budget._WalkAlone, oSelection);
        const std::string problem = !oSelection._Refusal.empty() ? oSelection._Refusal
                                    : iOptions._Mode == Mode::OutputDir
                                        ? CheckOutputTargets(iOptions, oSelection)
                                        : "";
        if (!problem.empty())
            return UsageRefusal(problem);
    }
    TreeFacts tree;
    if (treeChecks) {
        // A file that stays as it is needs no second read, unless -o copies it.
        const bool settles = iOptions._Mode != Mode::OutputDir;
        GatherTreeFacts(iOptions, oSelection._Files.Files(), oSelection._NamedFolders, ioDiagnostics, tree,
                        settles ? &ioAudit.Tables() : nullptr);
        ioAudit.SetTreeFacts(&tree);
    }
    // Joined before the pipeline starts its threads, whose first migration
    // would wait for the lookups anyway: under a limit of threads it takes
    // none of theirs (the first pass makes do with the threads it gets).
    lookups.reset();
    RunCounts counts = RunPipeline(
        iOptions, budget, oSelection._Files,
        [&] {
            if (!walksFirst)  // beside the migration threads
                SelectFiles(iOptions, budget._WalkBeside, oSelection);
        },
        progress, ioAudit);
    progress.Erase();
    if (!oSelection._Refusal.empty())  // no file was read
        return UsageRefusal(oSelection._Refusal);
    counts._Skipped += oSelection._Skipped;
    counts._Failed += oSelection._Failed;
    const bool outputFailed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (outputFailed)
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
    if (!iOptions._Quiet) {
        std::fputs(ioAudit.UnlistedLines().c_str(), stderr);
        PrintError(SummaryLine(counts, progress.ElapsedSeconds(), WritesNothing(iOptions._Mode)));
        PrintError(ioAudit.SummaryLine());
        const std::string mostHits = ioAudit.MostHitsLine();
        if (!mostHits.empty())
            PrintError(mostHits);
    }
    if (counts._Failed > 0 || outputFailed)
        return kExitFileFailed;
    return WithSkippedFiles(
        iOptions._Mode == Mode::Check && counts._Changed > 0 ? kExitChangesFound : kExitOk, counts._Skipped,
        iOptions);
}

// An error-class hit fails a run that would otherwise succeed or find
// changes; a usage error, or a file that could not be read or written, is
// still reported as such. Under -q, the one line that says why.
int StatusWithChecks(int iStatus, const RunAudit& iAudit)
{
    if (iStatus == kExitUsage || iStatus == kExitFileFailed || iAudit.FailureText().empty())
        return iStatus;
    return kExitCheckFailed;
}

int WithCheckFailures(int iStatus, const RunAudit& iAudit, bool iQuiet)
{
    const int status = StatusWithChecks(iStatus, iAudit);
    const std::string failure = status == kExitCheckFailed ? iAudit.FailureText() : "";
    if (iQuiet && !failure.empty())
        PrintError("exit status 5: " + failure);
    return status;
}

// The SARIF log is written last, with the status the run ends with; a log
// that cannot be written makes it 3.
int WithSarifLog(int iStatus, const RunAudit& iAudit, const Diagnostics& iDiagnostics, SarifLog& ioLog)
{
    if (!ioLog.IsOn())
        return iStatus;
    const std::string failure = ioLog.Finish(StatusWithChecks(iStatus, iAudit), iDiagnostics.Choice());
    if (failure.empty())
        return iStatus;
    std::fputs(failure.c_str(), stderr);
    return kExitFileFailed;
}

// A hit of iCheck can fail the run: the check is an error somewhere, or
// --fatal or --strict makes it one.
bool MayFail(Check iCheck, const WarningChoice& iChoice)
{
    const CheckRow& row = RowOf(iCheck);
    const Severity worst = std::max(row._InCode, row._InText);
    return worst == Severity::Error || iChoice._Fatal.test(static_cast<std::size_t>(iCheck)) ||
           (iChoice._Strict && worst == Severity::Warning);
}

// The checks to run. With -q, and neither --report nor --explain, only a
// hit that fails the run shows anywhere: then only the checks that can fail
// it are run.
WarningChoice ChecksToRun(const Options& iOptions)
{
    WarningChoice choice = iOptions._Warnings;
    if (iOptions._Quiet && iOptions._ReportPath.empty() && iOptions._SarifPath.empty() && !iOptions._Explain)
        for (std::size_t index = 0; index < kCheckCount; ++index)
            if (!MayFail(static_cast<Check>(index), choice))
                choice._Enabled.reset(index);
    return choice;
}

// The run of the options from the parameter files on: the migration, its
// checks, the report and the SARIF log, and the exit status of them all.
int MigrateAndAudit(const Options& iOptions)
{
    Diagnostics diagnostics(ChecksToRun(iOptions), iOptions._Quiet,
                            UsesColour(iOptions._Colour, STDERR_FILENO));
    SarifLog sarif(iOptions._SarifPath);
    if (sarif.IsOn())
        diagnostics.ObserveReports([&sarif](Check iCheck, Severity iLevel, const std::string& iPath,
                                            int iLine, int iColumn, const std::string& iMessage) {
            sarif.AddHit(iCheck, iLevel, iPath, iLine, iColumn, iMessage);
        });
    // A broken parameter file ends the run here, before any source is read.
    // Each entry's place serves the checks, the report and --explain alone.
    const bool recordEntries = diagnostics.AnyEnabled() || !iOptions._ReportPath.empty() ||
                               iOptions._Explain || iOptions._Fixes.any() || iOptions._Left.Any();
    MigrationTables tables;
    if (!LoadMigrationTables(iOptions._ParamFiles, iOptions._CommandLineRules, iOptions._ProtectedMode,
                             recordEntries, diagnostics, tables))
        return kExitParamFile;
    if (iOptions._Explain)
        return ExplainToStandardOutput(iOptions._ExplainText, tables, diagnostics);
    RunAudit audit(tables, diagnostics, iOptions._ReportPath, iOptions._Fixes, iOptions._Left);
    // A report that cannot be written stops the run before any source is.
    std::string reportProblem = audit.StartReport(iOptions._ShardIndex + 1, iOptions._ShardCount);
    if (reportProblem.empty())
        reportProblem = sarif.Open();
    if (!reportProblem.empty()) {
        std::fputs(reportProblem.c_str(), stderr);
        return kExitFileFailed;
    }
    audit.SetHitLog(sarif.IsOn() ? &sarif : nullptr);
    Selection selection;
    int status = iOptions._Mode == Mode::Stdout ? MigrateToStandardOutput(iOptions, audit, diagnostics)
                                                : MigrateSelection(iOptions, audit, diagnostics, selection);
    // A run refused before any file was read writes no report: its temporary file goes.
    if (status == kExitUsage)
        return status;
    const std::string reportFailure = audit.WriteReport();
    if (!reportFailure.empty()) {
        std::fputs(reportFailure.c_str(), stderr);
        status = kExitFileFailed;
    }
    if (iOptions._Mode == Mode::Stdout && !iOptions._Quiet)
        std::fputs(audit.UnlistedLines().c_str(), stderr);
    status = WithSarifLog(status, audit, diagnostics, sarif);
    status = WithCheckFailures(status, audit, iOptions._Quiet);
#ifndef ZORKRN_MIGRATE_FREES_AT_EXIT
    // Without a report, what is left here is memory alone (the selection, the
    // records of the run, the entries), which the system takes back whole:
    // std::exit flushes and ends the run without freeing it block by block.
    if (iOptions._ReportPath.empty())
        std::exit(status);
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // Past the file size limit a write should fail with EFBIG and be reported
    // like any other failed write, not end the run half way.
    std::signal(SIGXFSZ, SIG_IGN);
    RemoveTemporaryFilesWhenEnded();

    Options options;
    const ParseOutcome parsed = ParseOptions(argc, argv, options);
    if (!parsed._Run)
        return parsed._ExitStatus;
    if (options._Interactive) {
        std::string terminalProblem;
        options._ReviewTerminal = OpenReviewTerminal(terminalProblem);
        if (options._ReviewTerminal < 0)
            return UsageRefusal(terminalProblem);
    }
    const RunBudget budget = BudgetOfRun(options);
    RaiseDescriptorLimitTo(budget._DescriptorsWanted);
    KeepHeapsSmall(budget, options._Jobs);
    // Reads reports only: no parameter file, no source.
    if (options._MergeReports)
        return MergeReports(options._Paths);

    // Before any parameter file or source is read.
    const std::string placeProblem = ReportPlaceProblem(options);
    if (!placeProblem.empty())
        return UsageRefusal(placeProblem);
    return MigrateAndAudit(options);
}
