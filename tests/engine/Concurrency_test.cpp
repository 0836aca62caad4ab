// Concurrency_test.cpp - several threads migrate the same texts over the same
// tables at once and hand over exactly the pieces one thread does.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine_test {
namespace {

// Migrates the same texts over one shared set of tables on several threads and compares each
// result with one made beforehand on a single thread. MigrateAll turns the texts into recorded
// pieces, SamePieces compares two such sets, and the test counts the matching rounds per thread.
// The expected set has to be complete before the threads start, since all of them read it.
constexpr int kThreads = 8;
constexpr int kRounds = 40;

std::vector<std::string> Texts()
{
    std::string large;
    for (int line = 0; line < 200; ++line)
        large +=
            "p" + std::to_string(line) + " = new ZORBody(Alpha::Beta, GetBody()); // ZORFace HYDBRSEdge\n";
    return {"p=new ZORBody;q=(ZORFace*)p;", "Alpha::Beta Alpha + 1 CreateBody ZORGMPlate new ZORShell",
            large};
}

// The pieces of every text with both settings of the protected-mode flag.
std::vector<Migration> MigrateAll(const std::vector<std::string>& iTexts, const Tables& iTables)
{
    // The order is text by text, so the large text's migrations come last; the test relies on that
    // when it takes expected.back().
    std::vector<Migration> migrations;
    for (const std::string& text : iTexts)
        for (unsigned char protectedMode : kFlagValues)
            migrations.push_back(Migrate(text, iTables, protectedMode, 0));
    return migrations;
}

// Only iRight is checked for null probe pointers, so the threads' result goes there. The text
// offset counts too: the right characters taken from another place are a difference.
bool SamePieces(const std::vector<Migration>& iLeft, const std::vector<Migration>& iRight)
{
    if (iLeft.size() != iRight.size())
        return false;
    for (std::size_t text = 0; text < iLeft.size(); ++text) {
        const std::vector<Piece>& left = iLeft[text]._Pieces;
        const std::vector<Piece>& right = iRight[text]._Pieces;
        if (left.size() != right.size())
            return false;
        for (std::size_t index = 0; index < left.size(); ++index)
            if (left[index]._Chars != right[index]._Chars || left[index]._Length != right[index]._Length ||
                left[index]._TextIndex != right[index]._TextIndex || !right[index]._ProbesNull)
                return false;
    }
    return true;
}

TEST(ConcurrentMigrationTest, EightThreadsHandOverTheSamePiecesAsOne)
{
    Tables tables;
    FillExampleTables(tables);
    const std::vector<std::string> texts = Texts();
    const std::vector<Migration> expected = MigrateAll(texts, tables);
    ASSERT_GT(expected.back()._Pieces.size(), 1000u) << "the large text has many replacements";

    // Each thread writes only its own element, and the elements are read after the joins, so no
    // lock is needed.
    std::vector<int> matches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round)
                matches[static_cast<std::size_t>(thread)] +=
                    SamePieces(expected, MigrateAll(texts, tables)) ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(matches[static_cast<std::size_t>(thread)], kRounds) << "thread " << thread;
}

}  // namespace
}  // namespace engine_test
