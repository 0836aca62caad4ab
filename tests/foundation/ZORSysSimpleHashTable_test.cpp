// Tests of ZORSysSimpleHashTable: insertion, refusal, probe keys, growth,
// stamps.
#include "ZORSysSimpleHashTable.h"
#include "ZORString.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Elements are ZORStrings; the callbacks count their calls.
int gHashCalls = 0;
// The counters stand outside the fixture because the callbacks are plain functions that receive
// element pointers and no context.
int gCompareCalls = 0;

// The cast from void* is unchecked, so elements and probe keys alike must be ZORStrings wherever
// this callback is used.
unsigned int HashString(void* iObj)
{
    ++gHashCalls;
    return static_cast<ZORString*>(iObj)->ComputeHashKey();
}

// Nonzero means equal, the reverse of strcmp's convention.
int CompareStrings(void* iObj1, void* iObj2)
{
    ++gCompareCalls;
    return *static_cast<ZORString*>(iObj1) == *static_cast<ZORString*>(iObj2);
}

// Every key collides: the table must still tell elements apart.
unsigned int ConstantHash(void*) { return 42; }

struct HashTableTest : ::testing::Test {
    // Runs before every test of the fixture, so calls counted in one test do not leak into the
    // next.
    void SetUp() override { gHashCalls = gCompareCalls = 0; }
};

TEST_F(HashTableTest, InsertThenLocate)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    ZORString body("Body"), face("Face");
    EXPECT_NE(table.Insert(&body), 0);
    EXPECT_NE(table.Insert(&face), 0);
    EXPECT_EQ(table.Locate(&body), &body);
    EXPECT_EQ(table.Locate(&face), &face);
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST_F(HashTableTest, RefusesAnEqualElementAndLeavesTheTableUnchanged)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    ZORString first("Body"), second("Body");
    ASSERT_NE(table.Insert(&first), 0);
    EXPECT_EQ(table.Insert(&second), 0);
    EXPECT_EQ(table.GetCount(), 1u);
    // Asking with the refused string returns the first one's address, so the refusal did not swap
    // the stored pointer.
    EXPECT_EQ(table.Locate(&second), &first);
}

TEST_F(HashTableTest, LocatesByAProbeKeyThatIsNoElement)
{
    ZORSysSimpleHashTable table(3, HashString, CompareStrings);
    ZORString body("Body");
    table.Insert(&body);
    // The probe has equal text at another address, so a table that compared pointers would miss
    // it.
    ZORString probe("Body"), missing("Bodies");
    EXPECT_EQ(table.Locate(&probe), &body);
    EXPECT_EQ(table.Locate(&missing), nullptr);
}

TEST_F(HashTableTest, CallsTheHashOnceAndComparesOnlyEqualHashes)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    std::vector<std::unique_ptr<ZORString>> words;
    for (int i = 0; i < 100; ++i) {
        // Each string has its own allocation, so its address stays put when the vector
        // reallocates. The table keeps that address, and a vector of plain strings growing in this
        // loop would leave it dangling.
        words.push_back(std::make_unique<ZORString>(("w" + std::to_string(i)).c_str()));
        table.Insert(words.back().get());
    }
    // The inserts have already called both callbacks; clearing the counters leaves just the calls
    // of the one Locate below.
    gHashCalls = gCompareCalls = 0;
    ZORString missing("absent");
    EXPECT_EQ(table.Locate(&missing), nullptr);
    EXPECT_EQ(gHashCalls, 1);
    EXPECT_EQ(gCompareCalls, 0);  // cached hashes spare the compare on a miss
}

TEST_F(HashTableTest, ComparesTheArgumentFirst)
{
    struct Probe {
        // Tells its two parameters apart: swapped arguments would put "probe" in iElement and fail
        // the check inside. A symmetric compare could not notice the swap.
        static int Compare(void* iArgument, void* iElement)
        {
            // The element is always the long-lived string; the argument the probe.
            EXPECT_EQ(std::string(*static_cast<ZORString*>(iElement)), "element");
            return *static_cast<ZORString*>(iArgument) == ZORString("probe") ||
                   *static_cast<ZORString*>(iArgument) == ZORString("element");
        }
    };
    // The constant hash is needed here: "probe" and "element" would otherwise have different keys,
    // and the compare would be skipped.
    ZORSysSimpleHashTable table(0, ConstantHash, Probe::Compare);
    ZORString element("element"), probe("probe");
    table.Insert(&element);
    EXPECT_EQ(table.Locate(&probe), &element);
}

TEST_F(HashTableTest, AcceptsAnySizeArgument)
{
    // -2147483647 - 1 spells the smallest int without an overflowing literal. Both extremes must
    // still give a table that accepts an element, so the size cannot be taken literally as a
    // number of slots.
    for (int size : {0, -1, -2147483647 - 1, 1, 17, 2147483647}) {
        ZORSysSimpleHashTable table(size, HashString, CompareStrings);
        ZORString word("x");
        EXPECT_NE(table.Insert(&word), 0) << size;
        EXPECT_EQ(table.Locate(&word), &word) << size;
    }
}

TEST_F(HashTableTest, GrowsToAHundredThousandElements)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    std::vector<ZORString> words;
    // The vector is filled completely before the loop below hands out addresses. Adding a word
    // after that could move the strings and invalidate the table's pointers.
    words.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        words.emplace_back(("Word" + std::to_string(i)).c_str());
    for (ZORString& word : words)
        ASSERT_NE(table.Insert(&word), 0);
    EXPECT_EQ(table.GetCount(), 100000u);
    // Steps of 7 sample 14286 elements across the whole range, early ones that lived through the
    // growth as well as late ones.
    for (int i = 0; i < 100000; i += 7) {
        ZORString probe(("Word" + std::to_string(i)).c_str());
        ASSERT_EQ(table.Locate(&probe), &words[static_cast<size_t>(i)]);
    }
    ZORString missing("Word100000");
    EXPECT_EQ(table.Locate(&missing), nullptr);
}

TEST_F(HashTableTest, KeepsCollidingElementsApart)
{
    // With one hash for all, the 50 texts can be told apart by the compare callback alone.
    ZORSysSimpleHashTable table(0, ConstantHash, CompareStrings);
    std::vector<ZORString> words;
    for (int i = 0; i < 50; ++i)
        words.emplace_back(std::to_string(i).c_str());
    for (ZORString& word : words)
        ASSERT_NE(table.Insert(&word), 0);
    for (ZORString& word : words)
        EXPECT_EQ(table.Locate(&word), &word);
}

// Hashes that share their low bits (the slot index) and differ above: some
// differ in the top bits, some only in the bits between; the table must find
// each through growth and tell an absent key of the same low bits apart.
TEST_F(HashTableTest, FindsElementsWhoseHashesDifferOnlyInHighBits)
{
    struct Numbered {
        static unsigned int Hash(void* iObj)
        {
            const unsigned int number = static_cast<unsigned int>(*static_cast<int*>(iObj));
            // The low 8 bits of the number go to the top byte, its higher bits start at bit 12,
            // and the low 12 bits are 5 throughout. So 1 gives 0x01000005 and 257 gives
            // 0x01001005, equal in the top byte and different only in between; 600 (0x258) gives
            // 0x58002005.
            return (number << 24) | (number >> 8 << 12) | 5u;
        }
        static int Compare(void* iObj1, void* iObj2)
        {
            return *static_cast<int*>(iObj1) == *static_cast<int*>(iObj2);
        }
    };
    ZORSysSimpleHashTable table(0, Numbered::Hash, Numbered::Compare);
    std::vector<int> numbers;
    // Numbers up to 599 make the part above the low byte 0, 1 or 2, so a top byte is shared by two
    // or three elements.
    for (int i = 0; i < 600; ++i)
        numbers.push_back(i);
    for (int& number : numbers)
        ASSERT_NE(table.Insert(&number), 0) << number;
    for (int& number : numbers) {
        int probe = number;
        EXPECT_EQ(table.Locate(&probe), &number) << number;
    }
    // The absent numbers reuse top bytes that are present: 856 (0x358) shares 0x58 with 88 and
    // 344, and 1031 (0x407) shares 0x07 with 7, 263 and 519.
    for (int absent : {600, 601, 856, 1024 + 7}) {
        EXPECT_EQ(table.Locate(&absent), nullptr) << absent;
    }
}

// A multiset keeps duplicates, so an element visited twice makes the result differ from the
// inserted addresses; a plain set would hide it.
std::multiset<void*> ElementsOf(const ZORSysSimpleHashTable& iTable)
{
    std::multiset<void*> visited;
    // The lambda captures nothing and reaches the result through the context pointer, which
    // ForEach passes on with each element.
    iTable.ForEach([](void* iElement,
                      void* ioVisited) { static_cast<std::multiset<void*>*>(ioVisited)->insert(iElement); },
                   &visited);
    return visited;
}

// ForEach visits every element once, through growth, collisions and RemoveAll.
TEST_F(HashTableTest, ForEachVisitsEveryElementOnce)
{
    ZORSysSimpleHashTable table(0, ConstantHash, CompareStrings);
    std::vector<std::unique_ptr<ZORString>> words;
    std::multiset<void*> inserted;
    for (int i = 0; i < 40; ++i) {
        words.push_back(std::make_unique<ZORString>(std::to_string(i).c_str()));
        ASSERT_NE(table.Insert(words.back().get()), 0);
        inserted.insert(words.back().get());
    }
    EXPECT_EQ(ElementsOf(table), inserted);
    table.RemoveAll();
    EXPECT_TRUE(ElementsOf(table).empty());
}

TEST_F(HashTableTest, RemoveAllDropsPointersButNotElements)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    ZORString body("Body");
    table.Insert(&body);
    table.RemoveAll();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Locate(&body), nullptr);
    EXPECT_STREQ(body, "Body");
    EXPECT_NE(table.Insert(&body), 0);
}

// The stamp changes with every Insert that adds and every RemoveAll, and
// with nothing else; no two stamps ever repeat.
TEST_F(HashTableTest, StampChangesExactlyWithTheContents)
{
    ZORSysSimpleHashTable table(0, HashString, CompareStrings);
    ZORString body("Body"), otherBody("Body"), face("Face");
    // Starts with the new table's own stamp, so the first insert has to move away from that too.
    std::set<unsigned long long> seen{table.GetStamp()};
    const auto expectNewStamp = [&](const char* iStep) {
        // insert reports false for a stamp already in the set, so the check is against all earlier
        // stamps and not just the last one.
        EXPECT_TRUE(seen.insert(table.GetStamp()).second) << iStep;
    };
    table.Insert(&body);
    expectNewStamp("first insert");
    const unsigned long long afterBody = table.GetStamp();
    EXPECT_EQ(table.Insert(&otherBody), 0);
    table.Locate(&face);
    EXPECT_EQ(table.GetStamp(), afterBody) << "a refused insert or a locate changes nothing";
    table.Insert(&face);
    expectNewStamp("second insert");
    table.RemoveAll();
    expectNewStamp("remove all");
    table.RemoveAll();
    expectNewStamp("remove all of an empty table");
}

TEST_F(HashTableTest, NoTwoTablesShareAStamp)
{
    std::set<unsigned long long> seen;
    for (int round = 0; round < 100; ++round) {
        // Often built at the address of the one destroyed before it.
        const auto table = std::make_unique<ZORSysSimpleHashTable>(0, HashString, CompareStrings);
        EXPECT_TRUE(seen.insert(table->GetStamp()).second) << "round " << round;
    }
}

TEST_F(HashTableTest, TablesBuiltOnSeveralThreadsGetDistinctStamps)
{
    constexpr std::size_t kThreads = 4, kTablesEach = 1000;
    std::vector<std::vector<unsigned long long>> stamps(kThreads);
    std::vector<std::thread> threads;
    // The outer vector has its full size before the threads start, and each thread appends to its
    // own inner vector, so no lock is needed. The index is captured by value because the loop goes
    // on changing it.
    for (std::size_t thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&stamps, thread] {
            for (std::size_t index = 0; index < kTablesEach; ++index)
                stamps[thread].push_back(ZORSysSimpleHashTable(0, ConstantHash, CompareStrings).GetStamp());
        });
    // Joining first makes the threads' writes visible here; reading the stamps earlier would be a
    // data race.
    for (std::thread& thread : threads)
        thread.join();
    std::set<unsigned long long> seen;
    for (const auto& ofThread : stamps)
        seen.insert(ofThread.begin(), ofThread.end());
    // One stamp shared by two tables would make the set smaller than 4 * 1000 = 4000.
    EXPECT_EQ(seen.size(), kThreads * kTablesEach);
}

}  // namespace
