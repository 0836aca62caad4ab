// ReportMerge.h - --merge-reports: the reports of the shards of a run
// (--shard K/N, on as many machines as you like) made into the report of the
// whole run.
#ifndef ZORKRN_MIGRATE_REPORTMERGE_H
#define ZORKRN_MIGRATE_REPORTMERGE_H

#include "audit/RunReport.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Adds iShard's counts to ioWhole, the sum of the shards before it: the
// shards of one run (the same count, the same mode, the same tables: the
// same entries in the same order at the same lines), each once, that list
// no file twice. Returns an empty text, or the message that names iShardPath
// and the report before it that it differs from (iFirstPath).
std::string AddShard(const RunReport& iShard, const std::string& iShardPath, const std::string& iFirstPath,
                     RunReport& ioWhole);

// Files and warnings in path order, as one run over the whole selection
// lists them.
void SortByPath(RunReport& ioReport);

// Reads the reports at iPaths and prints the merged one on standard output.
// Returns the exit status.
int MergeReports(const std::vector<std::string>& iPaths);

}  // namespace zorkrn_migrate

#endif
