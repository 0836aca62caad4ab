// PipelineRun.h - the state of one run of the pipeline, shared by its
// threads: the migration threads (PipelineMigration.cpp), the writers
// (PipelineWrites.cpp) and the reporting thread (PipelineReports.cpp).
#ifndef ZORKRN_MIGRATE_PIPELINERUN_H
#define ZORKRN_MIGRATE_PIPELINERUN_H

#include "FileMigration.h"
#include "FileReading.h"
#include "HunkReview.h"
#include "Options.h"
#include "Progress.h"
#include "RunBudget.h"
#include "Thread.h"
#include "WorkQueue.h"
#include "audit/RunAudit.h"
#include "diff/DiffColour.h"
#include "diff/DiffStat.h"
#include "output/OutputTree.h"
#include "selection/FileSelection.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

struct FileJob {
    const SelectedFile* _pFile = nullptr;
    std::size_t _Index = 0;
    FileText _Text;
    std::string _Migrated;
    MigrationOutcome _Outcome = MigrationOutcome::Unchanged;
    bool _Failed = false;
    bool _Skipped = false;  // found not to be a regular file when opened
    bool _Read = false;
    bool _Settled = false;  // the first pass found it unchanged, with nothing to check: not read again
    FileId _Id{};           // of the file read
    std::size_t _Bytes = 0;
    std::string _Output;                        // for standard output
    FileStat _Stat;                             // --stat: the file's line
    std::string _Messages;                      // for standard error
    std::size_t _HitsAt = 0;                    // where in _Messages the hits' lines go
    mutable FileAudit _Audit;                   // moved into the report by the reporting thread
    mutable UnnamedText _Prepared;              // -o: the output's text, made by the migration thread
    bool _CountedPrepared = false;              // among the run's prepared texts
    std::size_t _HeldBytes = 0;                 // held from its end to its report
    ReturnedItems<FileJob>* _pMaker = nullptr;  // of the migration thread that made it
    FileJob* _pNextReturned = nullptr;          // once given back, in its maker's list
};

using JobPointer = std::unique_ptr<FileJob>;

// What is written for a file: its migrated text if it changed, else its own.
inline std::string_view WrittenText(const FileJob& iJob)
{
    if (iJob._Outcome == MigrationOutcome::Changed)
        return iJob._Migrated;
    return std::string_view(iJob._Text._Bytes.get(), iJob._Text._Size);
}

// The reporting thread is woken once this many files can be reported (or
// all are finished), not for every file: a wake-up costs more than a report.
// It looks by itself every 100 ms for the progress line anyway.
constexpr std::size_t kReportBatch = 16;

// What the files finished and not yet reported may hold in all: past it, a
// slow file holds up the others, however few have finished behind it.
constexpr std::size_t kMostHeldBytes = 4 << 20;

class PipelineRun {
public:
    PipelineRun(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles, RunAudit& ioAudit);
    RunCounts Execute(const std::function<void()>& iWalk, Progress& ioProgress);

private:
    // --- starting the threads ------------------------------------------------
    bool StartThreads(std::vector<Thread>& ioThreads, std::string& oProblem);

    // --- migration threads: each reads and migrates the files it takes, in
    // selection order (those the reader has read first, when it reads ahead)
    // ------------------------------------------------------------------------
    void MigrateFiles();
    void ReadFiles();
    JobPointer TakeAndRead(ReturnedItems<FileJob>& ioMadeJobs);
    void FreeLastJobs(ReturnedItems<FileJob>& ioMadeJobs);
    bool Read(FileJob& ioJob) const;
    void Migrate(JobPointer ioJob);
    void PrepareReport(FileJob& ioJob) const;
    void PrepareOutputWhileWritersAreBehind(FileJob& ioJob);
    bool NeedsWriting(const FileJob& iJob) const;

    // --- writer threads ------------------------------------------------------
    void WriteFiles();
    void WriteAndFinish(JobPointer ioJob);
    std::string Write(FileJob& ioJob);
    std::string WriteCopy(FileJob& ioJob) const;

    // --- hand-over to the reporting thread -----------------------------------
    std::size_t WalkEnded();
    void Finish(JobPointer ioJob);
    void EndReports(std::vector<Thread>& ioThreads);
    static void GiveBack(JobPointer ioJob);
    JobPointer AwaitFinished(std::size_t iIndex, const RunCounts& iCounts, Progress& ioProgress);
    bool IsLaterName(const FileJob& iJob);
    static void ReportCopy(const FileJob& iJob, RunCounts& ioCounts);
    void Report(const FileJob& iJob, RunCounts& ioCounts);
    void PrintMessages(const FileJob& iJob, const std::string& iHits, const std::string& iChangedLine) const;
    bool ReviewAndWrite(const FileJob& iJob, std::string& oFailure);

    const Options& _Options;
    RunAudit& _Audit;
    FileFeed& _Files;
    const RunBudget _Budget;
    const unsigned _Writers;
    const bool _ReadsAhead;
    WorkQueue<JobPointer> _ReadFiles;  // from the reader to the migration thread
    // Files read and not yet finished: they hold their text.
    InFlightLimit _Buffers;
    // Files taken and not yet reported, so a slow file holds up the others
    // only once this many have finished behind it.
    InFlightLimit _Window;
    HeldBytesLimit _Held{kMostHeldBytes};
    WorkQueue<JobPointer> _ToWrite;

    std::mutex _FinishedMutex;
    std::condition_variable _FinishedChanged;
    std::condition_variable _ReportsEnded;  // for the migration threads, at their end
    bool _NoMoreReports = false;
    // The jobs reported, one list for each migration thread and the reader
    // (GiveBack).
    const std::unique_ptr<ReturnedItems<FileJob>[]> _ReportedJobs {
        std::make_unique<ReturnedItems<FileJob>[]>(_Options._Jobs + 1)
    };
    std::atomic<unsigned> _MigratorsStarted{0};
    std::vector<JobPointer> _Finished;  // by index; it grows while the walk goes on
    std::size_t _Total = SIZE_MAX;      // the number of files, once the walk has ended
    std::size_t _Awaited = 0;           // the file the reporting thread waits for
    std::size_t _FinishedCount = 0;     // files finished, reported or not
    std::set<std::string> _RenamedInto;
    const DiffStyle _DiffStyle;
    std::vector<FileStat> _Stats;  // --stat: of the files reported
    const OutputTree _Output;
    const bool _WalkIdentifies;
    std::atomic<std::size_t> _PreparedTexts{0};        // jobs that may hold a prepared text
    std::unordered_set<FileId, FileIdHash> _Reported;  // by the reporting thread
    HunkReview _Review;                                // --interactive
};

}  // namespace zorkrn_migrate

#endif
