// OutputTargets.h - whether -o may write the selection to its output folder.
#ifndef ZORKRN_MIGRATE_OUTPUTTARGETS_H
#define ZORKRN_MIGRATE_OUTPUTTARGETS_H

#include "Options.h"
#include "selection/FileSelection.h"

#include <string>

namespace zorkrn_migrate {

// An empty string when the output folder may receive the selection; else the
// reason it may not (it lies inside a source folder, a file would be written
// outside it or onto a source, two files would land on one path).
std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection);

}  // namespace zorkrn_migrate

#endif
