// The run's budget: its threads, files in flight and open folders for each
// mode, number of jobs, cores and descriptor limit.
#include "RunBudget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace {

using zorkrn_migrate::BudgetFor;
using zorkrn_migrate::DefaultJobs;
using zorkrn_migrate::kNoDescriptorLimit;
using zorkrn_migrate::Mode;
using zorkrn_migrate::RunBudget;
using zorkrn_migrate::RunShape;

RunShape Shape(Mode iMode, unsigned iJobs, unsigned iCores, std::size_t iDescriptors = kNoDescriptorLimit,
               bool iInteractive = false)
{
    RunShape shape;
    shape._Mode = iMode;
    shape._Interactive = iInteractive;
    shape._Jobs = iJobs;
    shape._Cores = iCores;
    shape._Descriptors = iDescriptors;
    return shape;
}

// -j's default: one job a core, -o two thirds of them and two at least.
TEST(DefaultJobsTest, FollowsTheCoresAndLeavesOutputWritersAThird)
{
    struct Case {
        unsigned _Cores, _Jobs, _OutputJobs;
    };
    const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {4, 4, 3}, {8, 8, 6}, {15, 15, 10}, {64, 64, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c._Cores);
        for (const Mode mode : {Mode::Preview, Mode::InPlace, Mode::Check, Mode::Stdout})
            EXPECT_EQ(DefaultJobs(mode, c._Cores), c._Jobs);
        EXPECT_EQ(DefaultJobs(Mode::OutputDir, c._Cores), c._OutputJobs);
    }
}

struct ThreadCase {
    const char* _Name;
    RunShape _Shape;
    unsigned _Writers;
    bool _ReadsAhead;
    unsigned _WalkAlone;
    unsigned _WalkBeside;
};

std::ostream& operator<<(std::ostream& ioOut, const ThreadCase& iCase) { return ioOut << iCase._Name; }

class RunThreadsTest : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(RunThreadsTest, StartsTheThreadsOfItsMode)
{
    const ThreadCase& c = GetParam();
    const RunBudget budget = BudgetFor(c._Shape);
    EXPECT_EQ(budget._Writers, c._Writers);
    EXPECT_EQ(budget._ReadsAhead, c._ReadsAhead);
    EXPECT_EQ(budget._WalkAlone, c._WalkAlone);
    EXPECT_EQ(budget._WalkBeside, c._WalkBeside);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RunThreadsTest,
    ::testing::Values(
        // Modes that write nothing have no writers; a walk alone lists with
        // as many threads as the run has.
        ThreadCase{"preview", Shape(Mode::Preview, 4, 8), 0, false, 4, 4},
        ThreadCase{"check with more jobs than cores", Shape(Mode::Check, 8, 2), 0, false, 8, 8},
        ThreadCase{"check with one job", Shape(Mode::Check, 1, 8), 0, false, 1, 1},
        ThreadCase{"stdout", Shape(Mode::Stdout, 1, 4), 0, false, 1, 1},
        // -i: two writers more than jobs; its walk alone takes every core but
        // no more threads than the run.
        ThreadCase{"in place", Shape(Mode::InPlace, 4, 8), 6, false, 8, 4},
        ThreadCase{"in place on many cores", Shape(Mode::InPlace, 2, 64), 4, false, 6, 2},
        ThreadCase{"interactive", Shape(Mode::InPlace, 4, 8, kNoDescriptorLimit, true), 0, false, 4, 4},
        // -o: a writer for two jobs and one more, two at least; one job gets
        // a reader with a core to spare beside it and its two writers.
        ThreadCase{"output, one job, four cores", Shape(Mode::OutputDir, 1, 4), 2, true, 3, 1},
        ThreadCase{"output, one job, three cores", Shape(Mode::OutputDir, 1, 3), 2, false, 3, 1},
        ThreadCase{"output, two jobs, eight cores", Shape(Mode::OutputDir, 2, 8), 2, false, 4, 2},
        ThreadCase{"output, three jobs", Shape(Mode::OutputDir, 3, 4), 2, false, 4, 3},
        ThreadCase{"output, the default jobs of 15 cores", Shape(Mode::OutputDir, 10, 15), 6, false, 15,
                   10}));

// Files in flight: two a thread and two more read at once; many more wait
// for their report, fewer where each holds a diff or a text to review.
TEST(RunBudgetTest, BuffersAndWindowFollowTheThreads)
{
    struct Case {
        RunShape _Shape;
        std::size_t _Buffers, _Window, _MostPrepared;
    };
    const Case cases[] = {
        {Shape(Mode::Preview, 2, 8), 6, 70, 0},
        {Shape(Mode::Check, 2, 8), 6, 2054, 0},
        {Shape(Mode::Stdout, 1, 8), 4, 1028, 0},
        {Shape(Mode::InPlace, 2, 8, kNoDescriptorLimit, true), 6, 70, 0},
        {Shape(Mode::InPlace, 2, 8), 14, 2062, 16},
        {Shape(Mode::OutputDir, 4, 8), 16, 4112, 12},
        {Shape(Mode::OutputDir, 40, 64), 124, 41084, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c._Shape._Jobs);
        const RunBudget budget = BudgetFor(c._Shape);
        EXPECT_EQ(budget._Buffers, c._Buffers);
        EXPECT_EQ(budget._Window, c._Window);
        EXPECT_EQ(budget._MostPreparedTexts, c._MostPrepared);
    }
}

// -o -j64: 64 migration threads and 33 writers. The run asks for descriptors
// enough for every thread's way of four steps; under a lower limit the ways
// keep fewer steps, then only the writers keep ways, then one step each.
TEST(RunBudgetTest, FoldersKeptOpenFitTheDescriptorLimit)
{
    struct Case {
        std::size_t _Limit;
        std::size_t _Steps;
        bool _MigratorsMakeOutputs;
    };
    const std::size_t wanted = BudgetFor(Shape(Mode::OutputDir, 64, 8))._DescriptorsWanted;
    EXPECT_EQ(wanted, 64 + 64 + 2 * 64 + 2 * 5 * (64 + 33));
    const Case cases[] = {
        {kNoDescriptorLimit, 4, true}, {wanted, 4, true}, {wanted - 1, 3, true}, {256 + 2 * 2 * 97, 1, true},
        {256 + 2 * 5 * 33, 4, false},  {456, 2, false},   {256, 1, false},       {64, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c._Limit);
        const RunBudget budget = BudgetFor(Shape(Mode::OutputDir, 64, 8, c._Limit));
        EXPECT_EQ(budget._Writers, 33u);
        EXPECT_EQ(budget._StepsKeptOpen, c._Steps);
        EXPECT_EQ(budget._MigratorsMakeOutputs, c._MigratorsMakeOutputs);
        EXPECT_EQ(budget._DescriptorsWanted, wanted);
    }
}

// Without writers no thread keeps a way down an output tree: a low limit
// changes nothing.
TEST(RunBudgetTest, RunsWithoutWritersIgnoreTheDescriptorLimit)
{
    for (const Mode mode : {Mode::Preview, Mode::Check, Mode::Stdout}) {
        const RunBudget budget = BudgetFor(Shape(mode, 4, 8, 64));
        EXPECT_EQ(budget._StepsKeptOpen, 4u);
        EXPECT_TRUE(budget._MigratorsMakeOutputs);
        EXPECT_EQ(budget._DescriptorsWanted, 64u + 64 + 8 + 2 * 5 * 4);
    }
}

}  // namespace
