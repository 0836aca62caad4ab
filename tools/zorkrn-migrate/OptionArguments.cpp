// OptionArguments.cpp - empty values and flags with values, found before
// CLI11 parses the command line.
#include "OptionArguments.h"

#include <algorithm>

namespace zorkrn_migrate {

namespace {

bool IsFlag(const CLI::Option& iOption) { return iOption.get_items_expected_max() == 0; }

// CLI11 gives such an option the next argument, whatever it is.
bool NeedsValue(const CLI::Option& iOption) { return iOption.get_items_expected_min() > 0; }

// Whether the next argument is the value of the short option (or cluster of
// short flags) iArgument: "-p" FILE, not "-pFILE", "-qv" or "-qp" FILE.
bool ShortOptionWantsNext(const CLI::App& iApp, const std::string& iArgument)
{
    for (std::size_t at = 1; at < iArgument.size(); ++at) {
        const CLI::Option* option = iApp.get_option_no_throw(std::string("-") + iArgument[at]);
        if (!option)
            return false;  // CLI11 tells of the unknown option
        if (!IsFlag(*option))
            return at + 1 == iArgument.size() && NeedsValue(*option);
    }
    return false;
}

}  // namespace

std::vector<std::string> ArgumentsToParse(const CLI::App& iApp, int argc, char** argv, std::string& oProblem)
{
    std::vector<std::string> arguments;
    bool valueNext = false;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool isValue = valueNext || optionsEnded;
        valueNext = false;
        if (isValue || argument.size() < 2 || argument[0] != '-') {
            arguments.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument[1] != '-') {
            valueNext = ShortOptionWantsNext(iApp, argument);
        } else {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const CLI::Option* option = iApp.get_option_no_throw(name);
            if (option && IsFlag(*option) && equals != std::string::npos) {
                oProblem = name + " takes no value, not '" + argument.substr(equals + 1) + "'";
                return {};
            }
            if (option && !IsFlag(*option)) {
                valueNext = equals == std::string::npos && NeedsValue(*option);
                if (equals + 1 == argument.size()) {
                    arguments.push_back(name);
                    arguments.emplace_back();
                    continue;
                }
            }
        }
        arguments.push_back(argument);
    }
    std::reverse(arguments.begin(), arguments.end());
    return arguments;
}

}  // namespace zorkrn_migrate
