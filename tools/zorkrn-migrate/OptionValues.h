// OptionValues.h - what the parse of the command line left, checked and
// taken into Options, and the checks of options taken together.
#ifndef ZORKRN_MIGRATE_OPTIONVALUES_H
#define ZORKRN_MIGRATE_OPTIONVALUES_H

#include "OptionGroups.h"

#include <string>

namespace zorkrn_migrate {

// Takes iLeft into ioOptions, after CLI11 parsed iApp; the first usage
// problem found, or "" when the options hold.
std::string TakeParsedOptions(const CLI::App& iApp, const OptionsLeftToTake& iLeft, Options& ioOptions);

}  // namespace zorkrn_migrate

#endif
