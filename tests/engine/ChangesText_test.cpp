// ChangesText_test.cpp - MigrationChangesText against the migrated text, and
// the run's stop after the first change.
#include "EngineHarness.h"
#include "MigrationRun.h"

#include "ZORKRNItfTextUtilities.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

bool ChangesText(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode)
{
    return MigrationChangesText(iText.c_str(), iText.size(), iTables._NoSubst, iTables._Subst,
                                iProtectedMode) != 0;
}

struct ChangeCase {
    const char* _Text;
    bool _Changes;
};

TEST(ChangesTextTest, TellsWhetherTheMigratedTextDiffers)
{
    Tables tables;
    FillExampleTables(tables);
    tables.AddSubst("Gamma", "Gamma");  // gives back the same word
    tables.AddSubst("Long", "LongerWord");
    const std::string unchangedRun(10000, 'x');
    const ChangeCase cases[] = {
        {"", false},
        {"int x = 1;\n", false},
        {"ZORShell s;", false},  // listed not to substitute
        {"Gamma Gamma;", false},
        {"p = new Widget;", false},  // "new" before a word that is no letter
        {"ZORBody b;", true},
        {"Alpha::Beta x;", true},
        {"Long", true},
        {"x Gamma ZORFace", true},
    };
    for (const ChangeCase& change : cases)
        for (unsigned char protectedMode : kFlagValues) {
            EXPECT_EQ(ChangesText(change._Text, tables, protectedMode), change._Changes)
                << change._Text << " protected " << int(protectedMode);
            EXPECT_EQ(ChangesText(change._Text, tables, protectedMode),
                      Migrated(change._Text, tables, protectedMode) != change._Text)
                << change._Text;
        }
    // A change at the very end, behind a long unchanged run, and one at the
    // start before it.
    EXPECT_TRUE(ChangesText(unchangedRun + " ZORBody", tables, 0));
    EXPECT_TRUE(ChangesText("ZORBody " + unchangedRun, tables, 0));
    EXPECT_FALSE(ChangesText("Gamma " + unchangedRun + " Gamma", tables, 0));
}

TEST(ChangesTextTest, TheTextIsComparedOverTheLengthGiven)
{
    Tables tables;
    FillExampleTables(tables);
    tables.AddSubst("Gamma", "Gamma");  // hands the text over, and gives back the same words
    const std::string text = "Gamma Gamma";
    EXPECT_FALSE(MigrationChangesText(text.c_str(), text.size(), tables._NoSubst, tables._Subst, 0));
    // Told that the text ends sooner, the same migrated text is longer than it.
    EXPECT_TRUE(MigrationChangesText(text.c_str(), 5, tables._NoSubst, tables._Subst, 0));
}

// Set by the output function at its first call.
bool gStopped = false;
std::size_t gCallsAfterStop = 0;

void StopAtFirstPiece(const char*, int)
{
    if (gStopped)
        ++gCallsAfterStop;
    gStopped = true;
}

TEST(ChangesTextTest, ARunStopsBehindTheRuleThatSetItsStop)
{
    Tables tables;
    FillExampleTables(tables);
    const char text[] = "p=new ZORBody;q=(ZORFace*)p;";
    gStopped = false;
    gCallsAfterStop = 0;
    zorkrn::MigrationRun run(text, tables._NoSubst, tables._Subst, &StopAtFirstPiece, 0);
    run.StopOnceSet(gStopped);
    run.Scan();
    // The new rule ends its replacement ("ZOR", "KRN", "Create", "Body" after
    // the pending "p="); the letter rule at ZORFace never runs.
    EXPECT_TRUE(gStopped);
    EXPECT_EQ(gCallsAfterStop, 4u);
}

}  // namespace
}  // namespace engine_test
