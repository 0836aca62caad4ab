// Allocations_test.cpp - migrating words of up to 22 characters allocates
// nothing; the count comes from a malloc of this program that counts calls
// (operator new and ZORString both allocate through it). Sanitizers bring a
// malloc of their own, so there the test is skipped.
#include "EngineHarness.h"

#include "ZORKRNItfTextUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORKRN_TEST_OWN_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORKRN_TEST_OWN_MALLOC 1
#endif

namespace {

std::atomic<long> gMallocs{0};
thread_local bool tCounting = false;

}  // namespace

#if !defined(ZORKRN_TEST_OWN_MALLOC)
extern "C" void* __libc_malloc(std::size_t);

extern "C" void* malloc(std::size_t iSize)
{
    if (tCounting)
        gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(iSize);
}
#endif

namespace engine_test {
namespace {

std::size_t gBytes = 0;

// Keeps nothing, so that it allocates nothing.
void CountBytes(const char* iPiece, int iLength)
{
    gBytes += iLength < 0 ? std::char_traits<char>::length(iPiece) : static_cast<std::size_t>(iLength);
}

long MallocsWhileMigrating(const std::string& iText, const Tables& iTables)
{
    gMallocs = 0;
    tCounting = true;
    MigrateToItf(iText.c_str(), iTables._NoSubst, iTables._Subst, CountBytes, 0, 1);
    tCounting = false;
    return gMallocs.load();
}

TEST(AllocationTest, WordsOfUpTo22CharactersAllocateNothing)
{
#if defined(ZORKRN_TEST_OWN_MALLOC)
    GTEST_SKIP() << "the sanitizer's malloc cannot be counted";
#endif
    Tables tables;
    FillExampleTables(tables);
    tables.AddSubst("a_word_of_thirty_letters_xxxxx", "short");
    std::string text;
    for (int line = 0; line < 200; ++line)
        text += "p = new ZORBody(Alpha::Beta, GetBody()); ZORFace* q" + std::to_string(line) +
                " = CreateBody(a_word_of_22_letters_x); // HYDBRSEdge ZORShell\n";
    // The first migration with these tables builds their word index, once.
    MallocsWhileMigrating(text, tables);
    EXPECT_EQ(MallocsWhileMigrating(text, tables), 0);
    // Nor does a key longer than a string's inline storage: the index holds
    // copies of the keys, so no probe key is built.
    EXPECT_EQ(MallocsWhileMigrating(text + "a_word_of_thirty_letters_xxxxx", tables), 0);
    // The count works: the changed tables get a new index.
    tables.AddSubst("one_more_key", "longer");
    EXPECT_GT(MallocsWhileMigrating(text, tables), 0);
}

}  // namespace
}  // namespace engine_test
