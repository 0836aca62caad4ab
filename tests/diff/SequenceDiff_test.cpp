// Tests of DiffSequences, the matching of the word diff: the placements it
// shares with git's diff (checked against git itself by the tool's tests),
// and, for any input, that what it leaves unmarked is the same sequence on
// both sides and its hunks cover every mark.
#include "diff/SequenceDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using zorkrn_migrate::DiffSequences;
using zorkrn_migrate::HunksOf;
using zorkrn_migrate::ItemClasses;
using zorkrn_migrate::SequenceChanges;

ItemClasses Items(const std::string& iLetters)
{
    ItemClasses items;
    for (const char letter : iLetters)
        items.push_back(static_cast<std::uint32_t>(letter));
    return items;
}

std::string Marks(const std::vector<bool>& iChanged)
{
    std::string marks;
    for (const bool changed : iChanged)
        marks += changed ? '^' : '.';
    return marks;
}

struct Case {
    const char* _Old;
    const char* _New;
    const char* _Removed;  // '^' under each removed item
    const char* _Added;
};

const Case kCases[] = {
    {"AB", "BC", "^.", ".^"},  // the one shared item is kept
    {"axa", "a", ".^^", "."},  // a removal slides down as far as it goes
    {"abcabc", "abc", "...^^^", "..."},
    {"xAy", "xBy", ".^.", ".^."},    // a replacement at its place
    {"AAA", "AAAA", "...", "...^"},  // an addition slides to the end
    {"", "ab", "", "^^"},
    {"ab", "", "^^", ""},
};

TEST(SequenceDiffTest, ChangesStandWhereGitsDiffPutsThem)
{
    for (const Case& testCase : kCases) {
        SCOPED_TRACE(std::string(testCase._Old) + " -> " + testCase._New);
        const SequenceChanges changes = DiffSequences(Items(testCase._Old), Items(testCase._New));
        EXPECT_EQ(Marks(changes._Removed), testCase._Removed);
        EXPECT_EQ(Marks(changes._Added), testCase._Added);
    }
}

ItemClasses Unmarked(const ItemClasses& iItems, const std::vector<bool>& iChanged)
{
    ItemClasses kept;
    for (std::size_t i = 0; i < iItems.size(); ++i)
        if (!iChanged[i])
            kept.push_back(iItems[i]);
    return kept;
}

// Random sequences over few classes (many ties and repeats), short and
// long: past 256 edits the search takes its cut-offs.
TEST(SequenceDiffTest, WhatIsLeftIsCommonAndTheHunksCoverEveryChange)
{
    std::mt19937 random(7);
    const std::size_t lengths[] = {8, 40, 3000};
    for (const std::size_t length : lengths) {
        for (int round = 0; round < (length > 100 ? 5 : 400); ++round) {
            std::uniform_int_distribution<std::uint32_t> item(0, length > 100 ? 40 : 3);
            std::uniform_int_distribution<std::size_t> size(0, length);
            ItemClasses before(size(random)), after(size(random));
            for (auto& one : before)
                one = item(random);
            for (auto& one : after)
                one = item(random);
            const SequenceChanges changes = DiffSequences(before, after);
            ASSERT_EQ(Unmarked(before, changes._Removed), Unmarked(after, changes._Added));
            std::size_t removed = 0, added = 0, marked = 0;
            for (const auto& hunk : HunksOf(changes)) {
                ASSERT_GT(hunk._OldCount + hunk._NewCount, 0u);
                for (std::size_t i = 0; i < hunk._OldCount; ++i)
                    ASSERT_TRUE(changes._Removed[hunk._OldStart + i]);
                for (std::size_t i = 0; i < hunk._NewCount; ++i)
                    ASSERT_TRUE(changes._Added[hunk._NewStart + i]);
                removed += hunk._OldCount;
                added += hunk._NewCount;
            }
            for (const bool changed : changes._Removed)
                marked += changed ? 1 : 0;
            ASSERT_EQ(removed, marked);
            marked = 0;
            for (const bool changed : changes._Added)
                marked += changed ? 1 : 0;
            ASSERT_EQ(added, marked);
        }
    }
}

}  // namespace
