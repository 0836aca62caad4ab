// RunBudget.cpp - the run's threads, buffers and descriptors.
#include "RunBudget.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace zorkrn_migrate {

namespace {

// Finished files waiting for their report hold only what is printed, so many
// may wait behind a large file; a preview's diff or --interactive's texts
// are as large as their files, and fewer of those wait.
constexpr std::size_t kWindowPerJob = 1024;
constexpr std::size_t kTextWindowPerJob = 32;
// Each prepared output holds a descriptor until a writer names it.
constexpr std::size_t kMostPreparedTexts = 64;
constexpr std::size_t kPreparedTextsPerWriter = 4;
// The steps of a way down the output tree kept open, at most.
constexpr std::size_t kMostStepsKeptOpen = 4;

unsigned WriterCount(const RunShape& iShape)
{
    if (iShape._Interactive)
        return 0;  // the reporting thread writes each file once it is reviewed
    if (iShape._Mode == Mode::InPlace)
        return 2 + iShape._Jobs;  // in-place writes wait for fsync
    if (iShape._Mode == Mode::OutputDir)
        return std::max(2u, 1 + iShape._Jobs / 2);
    return 0;
}

// A reader thread pays where the one migration thread of -o would spend its
// time reading, and only with a core of its own beside the run's others.
bool ReadsAhead(const RunShape& iShape, unsigned iWriters)
{
    return iShape._Mode == Mode::OutputDir && iShape._Jobs == 1 && iShape._Cores >= 1 + iWriters + 1;
}

// Each thread of a stage has a file at hand and one waiting, and two more, so
// that when half of them are free and the waiting migration threads are
// woken, the writers still have work queued.
std::size_t BufferCount(unsigned iJobs, unsigned iWriters) { return 2 * iJobs + 2 * iWriters + 2; }

// Descriptors beside the ways down the output tree: each migration thread
// (or the reader ahead of it) holds a file open while it reads (two are
// counted for it), the prepared outputs, and the program's own.
std::size_t DescriptorsBesideWays(unsigned iJobs) { return 64 + kMostPreparedTexts + 2 * std::size_t{iJobs}; }

// The ways' descriptors: the output folder and iSteps below it for each
// thread, twice for margin.
std::size_t DescriptorsOfWays(std::size_t iThreads, std::size_t iSteps)
{
    return 2 * (iSteps + 1) * iThreads;
}

struct FolderBudget {
    std::size_t _StepsKeptOpen;
    bool _MigratorsMakeOutputs;
};

// As many steps as the limit leaves room for, with the migration threads'
// ways; where it does not take theirs too, only the writers keep ways and
// make files.
FolderBudget FolderBudgetFor(unsigned iJobs, unsigned iWriters, std::size_t iLimit)
{
    if (iWriters == 0 || iLimit == kNoDescriptorLimit)
        return {kMostStepsKeptOpen, true};
    const std::size_t others = DescriptorsBesideWays(iJobs);
    const std::size_t room = iLimit > others ? iLimit - others : 0;
    for (std::size_t steps = kMostStepsKeptOpen; steps >= 1; --steps)
        if (DescriptorsOfWays(std::size_t{iWriters} + iJobs, steps) <= room)
            return {steps, true};
    for (std::size_t steps = kMostStepsKeptOpen; steps > 1; --steps)
        if (DescriptorsOfWays(iWriters, steps) <= room)
            return {steps, false};
    return {1, false};
}

}  // namespace

unsigned DefaultJobs(Mode iMode, unsigned iCores)
{
    if (iMode != Mode::OutputDir)
        return iCores;
    return std::min(iCores, std::max(2u, (2 * iCores + 2) / 3));
}

RunBudget BudgetFor(const RunShape& iShape)
{
    RunBudget budget;
    const unsigned jobs = iShape._Jobs;
    budget._Writers = WriterCount(iShape);
    budget._ReadsAhead = ReadsAhead(iShape, budget._Writers);
    // Before the run's threads start, their cores list the folders, as many
    // as the machine has, but never more threads than the run's.
    budget._WalkAlone = std::min(jobs + budget._Writers, std::max(jobs, iShape._Cores));
    budget._WalkBeside = jobs;
    budget._Buffers = BufferCount(jobs, budget._Writers);
    const bool keepsTexts = iShape._Mode == Mode::Preview || iShape._Interactive;
    budget._Window = (keepsTexts ? kTextWindowPerJob : kWindowPerJob) * jobs + budget._Buffers;
    budget._MostPreparedTexts = std::min(kPreparedTextsPerWriter * budget._Writers, kMostPreparedTexts);
    const FolderBudget folders = FolderBudgetFor(jobs, budget._Writers, iShape._Descriptors);
    budget._StepsKeptOpen = folders._StepsKeptOpen;
    budget._MigratorsMakeOutputs = folders._MigratorsMakeOutputs;
    budget._DescriptorsWanted = DescriptorsBesideWays(jobs) +
                                DescriptorsOfWays(std::size_t{jobs} + budget._Writers, kMostStepsKeptOpen);
    return budget;
}

unsigned CoresAllowed()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    const unsigned threads = std::thread::hardware_concurrency();
    return threads == 0 ? 1 : threads;
}

std::size_t DescriptorLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoDescriptorLimit;
    return static_cast<std::size_t>(limit.rlim_cur);
}

void RaiseDescriptorLimitTo(std::size_t iWanted)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < iWanted) {
        limit.rlim_cur = std::min<rlim_t>(iWanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace zorkrn_migrate
