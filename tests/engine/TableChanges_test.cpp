// TableChanges_test.cpp - what the engine works out from the tables (its
// word index, shared from one call to the next) never outlives a change of
// the tables it came from.
//
// Each case first migrates a text (a miss of the substitution table, a
// letter or no letter), then changes a table or a letter, and migrates the
// same text again on the same thread.
#include "EngineHarness.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace engine_test {
namespace {

struct ChangeCase {
    const char* _What;
    const char* _Text;
    const char* _Before;
    void (*_Change)(Tables&);
    const char* _After;
};

const ChangeCase kChangeCases[] = {
    {"a substitution added for a word that missed", "x = Delta(Delta);", "x = Delta(Delta);",
     [](Tables& ioTables) { ioTables.AddSubst("Delta", "Epsilon"); }, "x = Epsilon(Epsilon);"},
    {"a letter added for a word that named none", "ZORLateComer* p = (ZORLateComer*)q;",
     "ZORLateComer* p = (ZORLateComer*)q;",
     [](Tables&) { ZORKRNLetterAndItf::AddLetter("engine_test", "ZORLateComer", 12, 0, 1); },
     "ZORKRNLateComer* p = (ZORKRNLateComer*)q;"},
    {"a renamed letter added to the no-substitution table", "ZORBody* b; HYDBRSEdge e;",
     "ZORIKRNBody* b; ZORIVRNEdge e;", [](Tables& ioTables) { ioTables.AddNoSubst("Body"); },
     "ZORBody* b; ZORIVRNEdge e;"},
    {"the no-substitution table emptied", "ZORShell* s;", "ZORShell* s;",
     [](Tables& ioTables) { ioTables._NoSubst.RemoveAll(); }, "ZORIKRNShell* s;"},
};

TEST(TableChangesTest, AChangeBetweenTwoCallsAppliesToTheSecond)
{
    for (const ChangeCase& change : kChangeCases) {
        SCOPED_TRACE(change._What);
        Tables tables;
        FillExampleTables(tables);
        ASSERT_EQ(Migrated(change._Text, tables), change._Before);
        change._Change(tables);
        EXPECT_EQ(Migrated(change._Text, tables), change._After);
    }
}

// A letter's flags are public members: a caller may set them in place, which
// changes no table's stamp.
TEST(TableChangesTest, ALettersFlagsSetInPlaceApplyToTheNextCall)
{
    Tables tables;
    FillExampleTables(tables);
    ZORKRNLetterAndItf::AddLetter("engine_test", "ZORInPlaceFlags", 15, 1, 1);
    ZORKRNLetterAndItf* const letter = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("InPlaceFlags"));
    ASSERT_NE(letter, nullptr);
    const char* const text = "ZORInPlaceFlags* f = new ZORInPlaceFlags;";
    ASSERT_EQ(Migrated(text, tables), "ZORIKRNInPlaceFlags* f = ZORKRNCreateInPlaceFlags;");
    letter->_Interfaced = 0;
    letter->_Public = 0;
    EXPECT_EQ(Migrated(text, tables), "ZORVRNInPlaceFlags* f = ZORVRNCreateInPlaceFlags;");
}

TEST(TableChangesTest, CallsThatAlternateBetweenTwoTableSetsEachGetTheirOwn)
{
    Tables renaming, keeping;
    FillExampleTables(renaming);
    RegisterExampleLetters();
    keeping.AddNoSubst("Body");
    keeping.AddSubst("Omega", "Alpha");
    const std::string text = "Alpha Omega ZORBody";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(Migrated(text, renaming), "Omega Omega ZORIKRNBody");
        EXPECT_EQ(Migrated(text, keeping), "Alpha Alpha ZORBody");
    }
}

// A table built where the one before it lay is still another table.
TEST(TableChangesTest, TablesRebuiltForEveryCallGiveTheirOwnResults)
{
    const std::string text = "Delta ZORBody";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto tables = std::make_unique<Tables>();
        RegisterExampleLetters();
        const bool odd = round % 2 != 0;
        if (odd) {
            tables->AddSubst("Delta", "Epsilon");
            tables->AddNoSubst("Body");
        }
        EXPECT_EQ(Migrated(text, *tables), odd ? "Epsilon ZORBody" : "Delta ZORIKRNBody");
    }
}

// An output function that migrates another text, with other tables, in the
// middle of a migration: neither call may see what the other remembered.
struct NestedCall {
    const Tables* _pInnerTables = nullptr;
    std::string _Outer;
    std::string _Inner;
    int _OuterCalls = 0;
};
NestedCall gNested;

void AppendInner(const char* iPiece, int iLength)
{
    gNested._Inner.append(iPiece, iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength));
}

void AppendOuterAndMigrateInner(const char* iPiece, int iLength)
{
    gNested._Outer.append(iPiece, iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength));
    MigrateToItf("Alpha Delta ZORBody ZORShell;", gNested._pInnerTables->_NoSubst,
                 gNested._pInnerTables->_Subst, AppendInner, 0, 1);
    gNested._Inner += '|';
    ++gNested._OuterCalls;
}

TEST(TableChangesTest, AMigrationInsideTheOutputFunctionKeepsBothApart)
{
    Tables outer, inner;
    FillExampleTables(outer);
    inner.AddSubst("Delta", "Epsilon");
    inner.AddNoSubst("Body");
    gNested = NestedCall{&inner, "", "", 0};
    const char text[] = "Alpha Delta ZORBody ZORShell; Alpha Delta ZORBody ZORShell;";
    MigrateToItf(text, outer._NoSubst, outer._Subst, AppendOuterAndMigrateInner, 0, 1);
    EXPECT_EQ(gNested._Outer, "Omega Delta ZORIKRNBody ZORShell; Omega Delta ZORIKRNBody ZORShell;");
    ASSERT_GT(gNested._OuterCalls, 1);
    std::string innerAll;
    for (int call = 0; call < gNested._OuterCalls; ++call)
        innerAll += "Alpha Epsilon ZORBody ZORIKRNShell;|";
    EXPECT_EQ(gNested._Inner, innerAll);
    // And afterwards, on the same thread, each set of tables still gives its own.
    EXPECT_EQ(Migrated("Delta ZORBody", outer), "Delta ZORIKRNBody");
    EXPECT_EQ(Migrated("Delta ZORBody", inner), "Epsilon ZORBody");
}

}  // namespace
}  // namespace engine_test
