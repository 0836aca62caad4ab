// ReportCheck.h - a report read back for --merge-reports: its form checked
// against the report's schema (docs/report.schema.json), and its numbers
// against each other.
#ifndef ZORKRN_MIGRATE_REPORTCHECK_H
#define ZORKRN_MIGRATE_REPORTCHECK_H

#include "audit/RunReport.h"

#include <functional>
#include <string>

namespace zorkrn_migrate {

// Reads the report at iPath into oReport, its file paths as the bytes they
// name, and gives each warning to iTake in the report's order (those of a
// report found wrong may have gone to it). Returns an empty text, or the
// message that names iPath and says why it is no report: it cannot be read,
// is not JSON, breaks the schema, or contradicts itself (totals that
// disagree with its files, counts that cannot be, a file listed twice).
using WarningTaker = std::function<void(ReportWarning&&)>;
std::string ReadReport(const std::string& iPath, RunReport& oReport, const WarningTaker& iTake);

// iSum + iAdded; false when that overflows.
bool AddCount(std::size_t& ioSum, std::size_t iAdded);

}  // namespace zorkrn_migrate

#endif
