// cli11-rename-check.cpp - a small program of checks on CLI11's headers, for trying a
// migration on a second real code base: copy /usr/include/CLI and this file into a tree,
// rename with scripts/rename-corpus.py, migrate, then build it with g++ -std=c++17 -ITREE.
#include "CLI/CLI.hpp"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Each block in main builds its own CLI::App, parses a fixed argument array and tests the outcome
// with CHECK. A failed CHECK prints its place and raises failures, but the run goes on to the next
// check. The final count picks the closing message and the exit status.
static int failures = 0;
// The do-while makes the macro one statement, so it can stand under an unbraced if and end in a
// semicolon.
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            std::printf("FAIL %s:%d %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                \
        }                                                              \
    } while (0)

int main()
{
    {
        CLI::App app{"test"};
        int count = 0;
        std::string name;
        bool verbose = false;
        app.add_option("-c,--count", count, "a count")->check(CLI::Range(0, 10));
        app.add_option("--name", name);
        app.add_flag("-v", verbose);
        const char* argv[] = {"prog", "-c", "7", "--name", "abc", "-v"};
        // The count covers the program name, which parse skips, leaving five arguments to read.
        app.parse(6, argv);
        CHECK(count == 7);
        CHECK(name == "abc");
        CHECK(verbose);
    }
    {
        CLI::App app{"sub"};
        auto* sub = app.add_subcommand("run", "runs");
        int jobs = 1;
        sub->add_option("-j", jobs);
        const char* argv[] = {"prog", "run", "-j", "3"};
        app.parse(4, argv);
        CHECK(sub->parsed());
        CHECK(jobs == 3);
    }
    {
        CLI::App app{"errors"};
        int count = 0;
        app.add_option("-c", count)->check(CLI::Range(0, 10));
        const char* argv[] = {"prog", "-c", "70"};
        bool failed = false;
        // 70 lies outside 0 to 10, so parse throws; an exception not derived from ValidationError
        // would leave main uncaught.
        try {
            app.parse(3, argv);
        } catch (const CLI::ValidationError&) {
            failed = true;
        }
        CHECK(failed);
    }
    {
        CLI::App app{"config"};
        int value = 5;
        app.add_option("--value", value);
        const char* argv[] = {"prog", "--value", "9"};
        app.parse(3, argv);
        const std::string config = app.config_to_str(true, false);
        // The config text names the option without its dashes; 9 instead of the initial 5 shows
        // the parsed value was written.
        CHECK(config.find("value=9") != std::string::npos);
        CHECK(app.help().find("--value") != std::string::npos);
    }
    std::printf("%s\n", failures == 0 ? "all checks pass" : "checks failed");
    return failures == 0 ? 0 : 1;
}
