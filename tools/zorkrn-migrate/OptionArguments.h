// OptionArguments.h - the command line as CLI11 is to parse it, with the two
// forms it would take wrongly made plain.
#ifndef ZORKRN_MIGRATE_OPTIONARGUMENTS_H
#define ZORKRN_MIGRATE_OPTIONARGUMENTS_H

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace zorkrn_migrate {

// argv[1..] in reverse order, as CLI::App::parse takes them. CLI11 reads
// "--NAME=" like "--NAME" and then takes the next argument as the value:
// here "--NAME=" of an option with a value becomes "--NAME" and an empty
// argument, so the option gets the empty value. A flag given a value in
// "--FLAG=VALUE" is refused: oProblem says so, and the result is empty.
// Arguments that are values of options, and all after "--", are left alone.
std::vector<std::string> ArgumentsToParse(const CLI::App& iApp, int argc, char** argv, std::string& oProblem);

}  // namespace zorkrn_migrate

#endif
