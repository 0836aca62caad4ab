// RunBudget.h - the run's resources: how many threads of each kind, how many
// files in flight, how many folders kept open, drawn from the mode, the jobs,
// the cores and the descriptor limit alone. The reasons behind each figure
// are in docs/performance.md ("Kept decisions").
#ifndef ZORKRN_MIGRATE_RUN_BUDGET_H
#define ZORKRN_MIGRATE_RUN_BUDGET_H

#include "Mode.h"

#include <cstddef>
#include <cstdint>

namespace zorkrn_migrate {

// A descriptor limit that limits nothing (or could not be read).
constexpr std::size_t kNoDescriptorLimit = SIZE_MAX;

// What a run's budget is drawn from.
struct RunShape {
    Mode _Mode = Mode::Preview;
    bool _Interactive = false;
    unsigned _Jobs = 1;                             // the migration threads (-j)
    unsigned _Cores = 1;                            // the cores the process may run on
    std::size_t _Descriptors = kNoDescriptorLimit;  // the soft limit of open files
};

struct RunBudget {
    unsigned _Writers = 0;               // writer threads (-i, -o) beside the migration threads
    bool _ReadsAhead = false;            // a reader thread reads the files ahead of the one migration thread
    unsigned _WalkAlone = 1;             // listing threads of a walk before the run's threads start
    unsigned _WalkBeside = 1;            // listing threads of a walk beside the migration threads
    std::size_t _Buffers = 0;            // files read and not yet finished
    std::size_t _Window = 0;             // files taken and not yet reported
    std::size_t _MostPreparedTexts = 0;  // -o: outputs made by migration threads, not yet named
    std::size_t _StepsKeptOpen = 0;      // the folders below the output folder a way keeps open
    bool _MigratorsMakeOutputs = false;  // -o: migration threads may make outputs for the writers
    std::size_t _DescriptorsWanted = 0;  // the soft limit of open files the run raises to
};

// -j's default in the mode: every core, but with -o two thirds of them (two
// at least), since its writers need cores of their own.
unsigned DefaultJobs(Mode iMode, unsigned iCores);

RunBudget BudgetFor(const RunShape& iShape);

// --- what the budget is drawn from, read from the system ---

// The cores this process may run on: those of its CPU affinity, so that
// taskset and a container's cpuset count; at least one.
unsigned CoresAllowed();

// The soft limit of open files, or kNoDescriptorLimit.
std::size_t DescriptorLimit();

// Raises the soft limit of open files to iWanted, the hard limit allowing.
// The usual soft limit of 1,024 is kept low for programs that use select(),
// which this one does not; where it stays low, the budget keeps fewer
// folders open.
void RaiseDescriptorLimitTo(std::size_t iWanted);

}  // namespace zorkrn_migrate

#endif
