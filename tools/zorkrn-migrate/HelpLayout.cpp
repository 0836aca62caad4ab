// HelpLayout.cpp - the groups of --help and the formatter that prints them.
#include "HelpLayout.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Prints the options of --help under titled groups, in an order set by a table instead of by
// registration. ArrangeHelp has to run after the options are added: it stores a group title in
// each nonpositional one, then installs GroupedFormatter. When help is asked for, the formatter
// looks up each group's options by name in kHelpGroups and gathers the leftovers by the title
// stored earlier.
struct HelpGroup {
    const char* _Title;
    std::vector<const char*> _Options;  // by a name of each, in the order printed
};

// A name the app does not know is passed over without a message, so an option renamed without its
// entry here moves to kOtherOptions.
const std::vector<HelpGroup> kHelpGroups = {
    {"Modes",
     {"--in-place", "--interactive", "--check", "--output-dir", "--selected-only", "--stdout", "--explain",
      "--merge-reports"}},
    {"Parameter files and rules", {"--params", "--rules", "--protected", "--leave", "--fix"}},
    {"Selection", {"--ext", "--exclude", "--no-ignore", "--files-from", "--null"}},
    {"Output", {"--word-diff", "--stat", "--color", "--print0", "--verbose", "--quiet"}},
    {"Audit",
     {"--report", "--sarif", "--warn", "--no-warn", "--fatal", "--strict", "--max-listed", "--list-checks"}},
    {"Speed", {"--jobs", "--shard"}},
    {"Information", {"--help", "--version"}},
};

// An option left out of kHelpGroups is still printed, under this title.
const char* const kOtherOptions = "Other options";

class GroupedFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* iApp, std::string iName, CLI::AppFormatMode iMode) const override
    {
        if (iMode == CLI::AppFormatMode::Sub)
            return make_expanded(iApp);
        std::ostringstream help;
        help << make_description(iApp) << make_usage(iApp, std::move(iName)) << make_positionals(iApp);
        for (const HelpGroup& group : kHelpGroups)
            help << GroupText(group._Title, Listed(iApp, group));
        // Leftovers are found by the title ArrangeHelp stored, not by name. An option added after
        // that call lacks the title and, unless the table names it, is not printed.
        help << GroupText(kOtherOptions, iApp->get_options([](const CLI::Option* iOption) {
            return iOption->nonpositional() && iOption->get_group() == kOtherOptions;
        }));
        help << '\n' << make_footer(iApp);
        return help.str();
    }

    // The option's names and placeholder, without "Excludes:" and "Needs:".
    std::string make_option_opts(const CLI::Option* iOption) const override
    {
        if (!iOption->get_option_text().empty())
            return " " + iOption->get_option_text();
        std::string text;
        // A flag has type size 0 and gets no placeholder; an option of type name TEXT that takes
        // any number of values gets " TEXT ...".
        if (iOption->get_type_size() != 0 && !iOption->get_type_name().empty())
            text += " " + get_label(iOption->get_type_name());
        if (iOption->get_type_size() != 0 &&
            iOption->get_expected_max() == CLI::detail::expected_max_vector_size)
            text += " ...";
        return text;
    }

private:
    static std::vector<const CLI::Option*> Listed(const CLI::App* iApp, const HelpGroup& iGroup)
    {
        std::vector<const CLI::Option*> options;
        for (const char* name : iGroup._Options)
            if (const CLI::Option* option = iApp->get_option_no_throw(name))
                options.push_back(option);
        return options;
    }

    std::string GroupText(const std::string& iTitle, const std::vector<const CLI::Option*>& iOptions) const
    {
        // make_group would print the title even with nothing under it.
        return iOptions.empty() ? "" : make_group(iTitle, false, iOptions);
    }
};

}  // namespace

void ArrangeHelp(CLI::App& ioApp)
{
    // The fallback title goes on first so that the table's titles overwrite it below.
    for (CLI::Option* option : ioApp.get_options())
        if (option->nonpositional())
            option->group(kOtherOptions);
    for (const HelpGroup& group : kHelpGroups)
        for (const char* name : group._Options)
            if (CLI::Option* option = ioApp.get_option_no_throw(name))
                option->group(group._Title);
    ioApp.formatter(std::make_shared<GroupedFormatter>());
}

}  // namespace zorkrn_migrate
