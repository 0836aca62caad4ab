// ReportMerge.h - --merge-reports: the reports of the shards of a run
// (--shard K/N, on as many machines as you like) made into the report of the
// whole run.
#ifndef ZORKRN_MIGRATE_REPORTMERGE_H
#define ZORKRN_MIGRATE_REPORTMERGE_H

#include "RunReport.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Reads one report. Returns an empty text, or the message that says why the
// file is no report.
std::string ReadReport(const std::string& iPath, RunReport& oReport);

// Adds iShard's counts to ioWhole, whose entries iShard must list in the same
// order (the same parameter files). Returns an empty text, or the message.
std::string AddShard(const RunReport& iShard, const std::string& iShardPath, RunReport& ioWhole);

// Files and warnings in path order, as one run over the whole selection
// lists them.
void SortByPath(RunReport& ioReport);

// Reads the reports at iPaths and prints the merged one on standard output.
// Returns the exit status.
int MergeReports(const std::vector<std::string>& iPaths);

}  // namespace zorkrn_migrate

#endif
