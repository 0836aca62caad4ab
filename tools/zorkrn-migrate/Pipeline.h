// Pipeline.h - the migration of a whole selection.
//
// Three stages overlap: reader threads read the files ahead, in selection
// order; the migration threads (-j) migrate them and build what is printed;
// writer threads write the results. The calling thread prints each file's
// report in selection order, so the output is the same for any -j.
#ifndef ZORKRN_MIGRATE_PIPELINE_H
#define ZORKRN_MIGRATE_PIPELINE_H

#include "FileSelection.h"
#include "MigrationTables.h"
#include "Options.h"
#include "Progress.h"
#include "RunAudit.h"

#include <vector>

namespace zorkrn_migrate {

// The files are migrated with the audit's tables.
RunCounts RunPipeline(const Options& iOptions,
                      const std::vector<SelectedFile>& iFiles, Progress& ioProgress, RunAudit& ioAudit);

}  // namespace zorkrn_migrate

#endif
