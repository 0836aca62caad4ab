// CommandLine.cpp - the command line: the program's description, the parse with
// CLI11, and what it ends in.
#include "CommandLine.h"

#include "HelpLayout.h"
#include "Messages.h"
#include "OptionArguments.h"
#include "OptionGroups.h"
#include "OptionValues.h"

#include "audit/Diagnostics.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace zorkrn_migrate {

// Turns argv into Options with CLI11, or into an exit status that ends the program. ParseOptions
// sets up the app, parses, and then has TakeParsedOptions finish what the parse left over. Help,
// version and the check table go to standard output and give their status once the text is written
// whole; usage errors go to standard error with kUsageLine.
const char* const kUsageLine =
    "Usage: zorkrn-migrate -p PARAMS [-p PARAMS ...] [-e RULES ...] [options] PATH...\n"
    "Try 'zorkrn-migrate --help' for more information.\n";

namespace {

// Puts two spaces before each line and leaves out the last newline, so that two lines come back
// with one newline between them. The table has to end in a newline, as begin is taken from its
// position.
std::string IndentedCheckTable()
{
    const std::string table = CheckTable();
    std::string indented;
    for (std::size_t begin = 0; begin < table.size();) {
        const std::size_t end = table.find('\n', begin);
        indented += "  " + table.substr(begin, end - begin) + (end + 1 < table.size() ? "\n" : "");
        begin = end + 1;
    }
    return indented;
}

// What --help says above and below the options, and --version.
void DescribeProgram(CLI::App& ioApp)
{
    ioApp.description(
        "Migrates C++ source trees: the classes and words listed in the parameter "
        "files are renamed. By default it prints the changes as a unified diff and "
        "writes nothing.");
    ioApp.footer(
        "Exit status: 0 done; 1 --check found files to change; 2 usage error; 3 some file "
        "could not be read or written; 4 a parameter file is missing or broken; 5 a check "
        "found an error (with --strict also a warning, with --fatal any hit of the checks "
        "named): the migrated tree will likely not build.\nPrecedence: of the statuses that "
        "apply, the first of 2, 4, 3, 5, 1 is given.\nChecks:\n" +
        IndentedCheckTable());
    ioApp.set_version_flag("--version", "zorkrn-migrate " ZORKRN_MIGRATE_VERSION);
}

ParseOutcome UsageError(const std::string& iMessage)
{
    PrintError(iMessage);
    std::fputs(kUsageLine, stderr);
    return {false, kExitUsage};
}

// After --help, --version or --list-checks: the status, unless their text
// could not be written whole.
ParseOutcome PrintedToStandardOutput(int iStatus)
{
    // CLI11 prints through std::cout and the check table goes through stdout; a full disk may show
    // only at the flush, so both are flushed and tested before the status is given.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return {false, kExitFileFailed};
    }
    return {false, iStatus};
}

}  // namespace

ParseOutcome ParseOptions(int argc, char** argv, Options& oOptions)
{
    CLI::App app{"", "zorkrn-migrate"};
    DescribeProgram(app);
    app.positionals_at_end(false);
    OptionsLeftToTake left;
    AddOptions(app, oOptions, left);
    ArrangeHelp(app);

    std::string argumentProblem;
    // CLI11 takes a vector of arguments in reverse order, last one first, so that is the order
    // needed here.
    std::vector<std::string> arguments = ArgumentsToParse(app, argc, argv, argumentProblem);
    if (!argumentProblem.empty())
        return UsageError(argumentProblem);
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp and CallForVersion derive from ParseError, so they must be caught before it,
        // or --help would end as a usage error.
        return PrintedToStandardOutput(app.exit(help));
    } catch (const CLI::CallForVersion& version) {
        return PrintedToStandardOutput(app.exit(version));
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    // Looked at before TakeParsedOptions, so that its complaints cannot get in the way of
    // --list-checks; a command line that CLI11 rejects still ends as a usage error.
    if (left._ListChecks) {
        std::fputs(CheckTable().c_str(), stdout);
        return PrintedToStandardOutput(kExitOk);
    }
    const std::string problem = TakeParsedOptions(app, left, oOptions);
    if (!problem.empty())
        return UsageError(problem);
    return {true, kExitOk};
}

}  // namespace zorkrn_migrate
