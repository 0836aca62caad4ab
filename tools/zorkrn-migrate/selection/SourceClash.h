// SourceClash.h - whether a file the run writes of its own (the report)
// would land on a source or where a walk could take it.
#ifndef ZORKRN_MIGRATE_SOURCECLASH_H
#define ZORKRN_MIGRATE_SOURCECLASH_H

#include "Options.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// Why the run may not write a file of its own (the report) at iPath, which
// iShown names in the message: it is a source, one of iSources (the PATHs,
// or the lines of the list) by the file it names, or a name with a source's
// extension (--ext, what a walk could take) inside a source folder among
// them or, for the PATHs, inside -o's output folder. Empty when it may.
std::string SourceClash(const Options& iOptions, const std::vector<std::string>& iSources,
                        const std::string& iPath, const std::string& iShown);

}  // namespace zorkrn_migrate

#endif
