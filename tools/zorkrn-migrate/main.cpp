// main.cpp - zorkrn-migrate: migrates C++ source trees with the module.
#include "Diagnostics.h"
#include "Explain.h"
#include "FileMigration.h"
#include "FileSelection.h"
#include "Messages.h"
#include "MigrationTables.h"
#include "Options.h"
#include "Pipeline.h"
#include "Progress.h"
#include "ReportMerge.h"
#include "RunAudit.h"
#include "TemporaryFile.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

using namespace zorkrn_migrate;

namespace {

// --stdout: the whole text of one file (or standard input), migrated or not.
int MigrateToStandardOutput(const Options& iOptions, RunAudit& ioAudit)
{
    const std::string& path = iOptions.paths.front();
    FileText text;
    const int failure = path == "-" ? ReadAll(STDIN_FILENO, text) : ReadFileText(path.c_str(), text);
    if (failure != 0) {
        std::fputs(ReadProblemMessage(path, failure).c_str(), stderr);
        return kExitFileFailed;
    }
    std::string migrated;
    FileAudit audit;
    MigrationOutcome outcome;
    try {
        outcome = ioAudit.MigrateAndAudit(text, migrated, audit);
    } catch (const std::bad_alloc&) {
        std::fputs(SystemFailure("migrate", path, ENOMEM).c_str(), stderr);
        return kExitFileFailed;
    }
    if (outcome == MigrationOutcome::HoldsNul && !iOptions.quiet)
        PrintError(path + " holds a NUL byte; copied unchanged");
    std::fputs(ioAudit.WarningLines(path, audit).c_str(), stderr);
    if (outcome != MigrationOutcome::HoldsNul)
        ioAudit.AddFile(path, outcome, audit);
    const bool changed = outcome == MigrationOutcome::Changed;
    const char* bytes = changed ? migrated.data() : text.bytes.get();
    const std::size_t size = changed ? migrated.size() : text.size;
    if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return kExitFileFailed;
    }
    return kExitOk;
}

int MigrateSelection(const Options& iOptions, RunAudit& ioAudit)
{
    const Selection selection = SelectFiles(iOptions);
    if (iOptions.mode == Mode::OutputDir) {
        const std::string problem = CheckOutputTargets(iOptions, selection);
        if (!problem.empty()) {
            PrintError(problem);
            std::fputs(kUsageLine, stderr);
            return kExitUsage;
        }
    }
    // A diff or a list on the same terminal would be cut by the progress line.
    const bool printsToTerminal =
        isatty(STDOUT_FILENO) && (iOptions.mode == Mode::Preview || iOptions.mode == Mode::Check);
    Progress progress(!iOptions.quiet && !printsToTerminal, selection.files.size());
    RunCounts counts = RunPipeline(iOptions, selection.files, progress, ioAudit);
    counts.skipped += selection.skipped;
    counts.failed += selection.failed;
    progress.Erase();
    const bool outputFailed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (outputFailed)
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
    if (!iOptions.quiet) {
        PrintError(SummaryLine(counts, progress.ElapsedSeconds(), WritesNothing(iOptions.mode)));
        PrintError(ioAudit.SummaryLine());
    }
    if (counts.failed > 0 || outputFailed)
        return kExitFileFailed;
    if (iOptions.mode == Mode::Check && counts.changed > 0)
        return kExitChangesFound;
    return kExitOk;
}

// --strict: warnings fail a run that would otherwise succeed; a file that
// could not be read or written is still reported as such.
int WithStrictWarnings(int iStatus, const Diagnostics& iDiagnostics)
{
    if (iStatus != kExitFileFailed && iDiagnostics.StrictFailed())
        return kExitWarnings;
    return iStatus;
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
    if (!parsed.run)
        return parsed.exitStatus;
    // Reads reports only: no parameter file, no source.
    if (options._MergeReports)
        return MergeReports(options.paths);

    Diagnostics diagnostics(options._Warnings, options.quiet);
    // A broken parameter file ends the run here, before any source is read.
    MigrationTables tables;
    if (!LoadMigrationTables(options.paramFiles, options.protectedMode, diagnostics, tables))
        return kExitParamFile;
    if (options._Explain)
        return ExplainToStandardOutput(options._ExplainText, tables, diagnostics);
    RunAudit audit(tables, diagnostics, options._ReportPath);
    // A report that cannot be written stops the run before any source is.
    const std::string reportProblem = audit.StartReport();
    if (!reportProblem.empty()) {
        std::fputs(reportProblem.c_str(), stderr);
        return kExitFileFailed;
    }
    int status = options.mode == Mode::Stdout ? MigrateToStandardOutput(options, audit)
                                              : MigrateSelection(options, audit);
    const std::string reportFailure = audit.WriteReport();
    if (!reportFailure.empty()) {
        std::fputs(reportFailure.c_str(), stderr);
        status = kExitFileFailed;
    }
    return WithStrictWarnings(status, diagnostics);
}
