// Pipeline.cpp - a run of the pipeline: its threads started, the walk, the
// reports in selection order, its end.
#include "Pipeline.h"

#include "Messages.h"
#include "PipelineRun.h"
#include "diff/DiffColour.h"
#include "diff/DiffStat.h"
#include "output/SafeWrite.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace zorkrn_migrate {

namespace {

// -i's files wait for the fsync of their writes, and meanwhile the heaps
// of the threads that freed them keep their pages: every so many reports
// the free pages go back to the system. The disk sets -i's pace; in the
// other modes the threads would fault the pages back in at a cost.
constexpr std::size_t kReportsBetweenTrims = 256;

void ReturnFreePages(const Options& iOptions, std::size_t iReported)
{
    if (iOptions._Mode == Mode::InPlace && !iOptions._Interactive && iReported % kReportsBetweenTrims == 0)
        malloc_trim(0);
}

}  // namespace

PipelineRun::PipelineRun(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles,
                         RunAudit& ioAudit)
    : _Options(iOptions),
      _Audit(ioAudit),
      _Files(ioFiles),
      _Budget(iBudget),
      _Writers(iBudget._Writers),
      _ReadsAhead(iBudget._ReadsAhead),
      _ReadFiles(_ReadsAhead ? 1 : 0),
      _Buffers(iBudget._Buffers),
      _Window(iBudget._Window),
      _ToWrite(iOptions._Jobs),
      _DiffStyle{UsesColour(iOptions._Colour, STDOUT_FILENO), iOptions._WordDiff},
      _Output(iOptions._OutputDir, iBudget._StepsKeptOpen),
      _WalkIdentifies(WalkIdentifiesFiles(iOptions)),
      _Review(iOptions._ReviewTerminal,
              DiffStyle{UsesColour(iOptions._Colour, iOptions._ReviewTerminal), false})
{
}

RunCounts PipelineRun::Execute(const std::function<void()>& iWalk, Progress& ioProgress)
{
    std::vector<Thread> threads;
    std::string threadProblem;
    const bool started = StartThreads(threads, threadProblem);
    iWalk();
    const std::size_t total = WalkEnded();
    if (!_WalkIdentifies)
        _Reported.reserve(total);
    ioProgress.SetTotalFiles(total);
    std::fputs(threadProblem.c_str(), stderr);
    RunCounts counts;
    if (!started) {
        EndReports(threads);
        counts._Failed = total;
        return counts;
    }
    for (std::size_t index = 0; index < total; ++index) {
        JobPointer job = AwaitFinished(index, counts, ioProgress);
        if (IsLaterName(*job)) {
            _Held.Release(job->_HeldBytes);
            GiveBack(std::move(job));
            _Window.Release();
            continue;
        }
        if (!job->_Messages.empty() || !job->_Audit._Hits.empty())
            ioProgress.Erase();
        Report(*job, counts);
        _Held.Release(job->_HeldBytes);
        GiveBack(std::move(job));
        _Window.Release();
        ioProgress.Update(counts);
        ReturnFreePages(_Options, index + 1);
    }
    EndReports(threads);
    for (const std::string& folder : _RenamedInto)
        SyncFolder(folder);
    if (_Options._Stat)
        std::fputs(StatText(_Stats, StatWidth(STDOUT_FILENO), _DiffStyle._Coloured).c_str(), stdout);
    return counts;
}

// Consumers before producers, and one thread of each stage before the
// others, so that with only a few threads to be had (ulimit -u) the run
// still goes with them. A thread that cannot be started closes its side
// of the queue it would have filled. False when some stage got no
// thread: the threads started then end once the walk has. oProblem is the
// message, printed after the walk's own.
bool PipelineRun::StartThreads(std::vector<Thread>& ioThreads, std::string& oProblem)
{
    unsigned migrators = 0, writers = 0;
    std::string failure;
    const auto start = [&](unsigned& ioStarted, unsigned iWanted, void (PipelineRun::*iWork)()) {
        while (failure.empty() && ioStarted < iWanted) {
            try {
                ioThreads.emplace_back([this, iWork] { (this->*iWork)(); });
                ++ioStarted;
            } catch (const std::system_error& error) {
                failure = error.code().message();
            }
        }
    };
    start(writers, std::min(1u, _Writers), &PipelineRun::WriteFiles);
    start(migrators, 1, &PipelineRun::MigrateFiles);
    if (_ReadsAhead) {
        // Without it, the migration thread reads the files itself.
        unsigned readers = 0;
        start(readers, 1, &PipelineRun::ReadFiles);
        if (readers == 0)
            _ReadFiles.ProducerDone();
    }
    start(writers, _Writers, &PipelineRun::WriteFiles);
    start(migrators, _Options._Jobs, &PipelineRun::MigrateFiles);
    for (unsigned missing = migrators; missing < _Options._Jobs; ++missing)
        _ToWrite.ProducerDone();
    if (failure.empty())
        return true;
    if (migrators == 0 || writers < std::min(1u, _Writers)) {
        oProblem = MessageLine("cannot start a thread: " + failure + "; nothing was migrated");
        return false;
    }
    if (!_Options._Quiet)
        oProblem = MessageLine("could start only " + std::to_string(ioThreads.size()) + " of " +
                               std::to_string(_Options._Jobs + _Writers + (_ReadsAhead ? 1 : 0)) +
                               " threads (" + failure + "); going on with them");
    return true;
}

// Lets the migration threads free the last jobs given back to them, and
// joins every thread.
void PipelineRun::EndReports(std::vector<Thread>& ioThreads)
{
    {
        std::lock_guard<std::mutex> lock(_FinishedMutex);
        _NoMoreReports = true;
    }
    _ReportsEnded.notify_all();
    for (Thread& thread : ioThreads)
        thread.Join();
}

RunBudget BudgetOfRun(const Options& iOptions)
{
    RunShape shape;
    shape._Mode = iOptions._Mode;
    shape._Interactive = iOptions._Interactive;
    shape._Jobs = iOptions._Jobs;
    shape._Cores = CoresAllowed();
    shape._Descriptors = DescriptorLimit();
    return BudgetFor(shape);
}

void KeepHeapsSmall(const RunBudget& iBudget, unsigned iJobs)
{
    const unsigned threadsAtWork = iJobs + iBudget._Writers + (iBudget._ReadsAhead ? 1 : 0) + 1;
    mallopt(M_ARENA_MAX, static_cast<int>(threadsAtWork));
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 18);
    mallopt(M_TOP_PAD, 1 << 18);
}

RunCounts RunPipeline(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles,
                      const std::function<void()>& iWalk, Progress& ioProgress, RunAudit& ioAudit)
{
    PipelineRun run(iOptions, iBudget, ioFiles, ioAudit);
    return run.Execute(iWalk, ioProgress);
}

}  // namespace zorkrn_migrate
