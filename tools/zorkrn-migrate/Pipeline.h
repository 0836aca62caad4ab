// Pipeline.h - the migration of a whole selection.
//
// The migration threads (-j) take the files in selection order; each reads
// the file it took, migrates it, builds what is printed and hands what is to
// be written to the writer threads (-i, -o). The calling thread prints each
// file's report in selection order, so the output is the same for any -j.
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
RunCounts RunPipeline(const Options& iOptions, const std::vector<SelectedFile>& iFiles, Progress& ioProgress,
                      RunAudit& ioAudit);

}  // namespace zorkrn_migrate

#endif
