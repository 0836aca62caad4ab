// Pipeline.h - the migration of a whole selection.
//
// The migration threads (-j) take the files in selection order as the walk
// adds them; each reads the file it took (with -o, one job and a core to
// spare, a reader thread reads them ahead of it), migrates it, builds what
// is printed and hands what is to be written to the writer threads (-i,
// -o), which write nothing before the walk has ended (with -o, while the
// writers are behind, a migration thread also puts a new output's text in
// an unnamed file, which a writer names). The calling thread walks, then
// prints each file's report in selection order, so the output is the same
// for any -j, and the walk's own messages come before every report.
#ifndef ZORKRN_MIGRATE_PIPELINE_H
#define ZORKRN_MIGRATE_PIPELINE_H

#include "MigrationTables.h"
#include "Options.h"
#include "Progress.h"
#include "RunBudget.h"
#include "audit/RunAudit.h"
#include "selection/FileSelection.h"

#include <functional>

namespace zorkrn_migrate {

// The budget of a run with these options on this machine, under the
// descriptor limit as it is.
RunBudget BudgetOfRun(const Options& iOptions);

// Each file's buffers are about as large as the file, and each thread's
// heap keeps what it freed. Here blocks of 1 MB and more are mapped for
// themselves and unmapped when freed, a heap keeps at most 256 kB free at
// its top and grows by 256 kB at least (a change of the memory map holds up
// every thread touching a new page), and there are only as many heaps as
// threads at work at once: the threads of the first pass, started while
// the migration threads wait, take theirs.
void KeepHeapsSmall(const RunBudget& iBudget, unsigned iJobs);

// The files are migrated with the audit's tables. iWalk runs on the calling
// thread while the migration threads take the files it adds to ioFiles; it
// closes ioFiles at its end (it may also find them all closed already).
RunCounts RunPipeline(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles,
                      const std::function<void()>& iWalk, Progress& ioProgress, RunAudit& ioAudit);

}  // namespace zorkrn_migrate

#endif
