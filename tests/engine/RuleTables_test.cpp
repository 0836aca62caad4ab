// RuleTables_test.cpp - the worked examples of the three rules, one table each.
//
// Letters: ZORBody (interfaced, public), ZORFace (renamed, protected),
// HYDBRSEdge (interfaced, protected), ZORGMPlate (interfaced, public),
// ZORShell (interfaced, public, not to substitute). Substitutions, in this
// order: Alpha -> Omega, Alpha::Beta -> Gamma, GetBody() -> GetShape().
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine_test {
namespace {

// Checks the migration rules against tables of worked examples, all run on the same example
// letters and substitutions, which the fixture fills anew for each test. The parameterized tests
// take one row at a time, migrate its text and compare the result; the letter and new rules are
// also compared piece by piece, with the always-output flag 0 so that an unchanged text shows as
// no call. Single tests then pin down the pointers and lengths that the rows do not carry.
class RuleTablesTest : public ::testing::Test {
protected:
    void SetUp() override { FillExampleTables(_Tables); }
    Tables _Tables;
};

// The pieces of the replacement, and the migrated text.
struct RuleCase {
    // For the letter rule this is the bare word, which the test puts between parentheses; for the
    // new rule it is the whole text.
    const char* _Text;
    unsigned char _ProtectedMode;
    std::vector<std::string> _Replacement;  // empty: the text stays unchanged
    const char* _Migrated;
};

// Googletest prints a parameter with this operator when a case fails; the mode is added because
// the same word occurs with both flag values.
std::ostream& operator<<(std::ostream& ioStream, const RuleCase& iCase)
{
    return ioStream << iCase._Text << (iCase._ProtectedMode ? " (protected mode)" : "");
}

// A replaced word stands between "(" and ")": the pending "(" comes first,
// then the replacement's NUL-terminated pieces, then ")" as the rest.
void ExpectLetterWordMigration(const Migration& iMigration, const RuleCase& iCase)
{
    const std::string word = iCase._Text;
    if (iCase._Replacement.empty()) {
        // This holds only because the callers pass the always-output flag as 0; with 1 an
        // unchanged text would give one call.
        EXPECT_TRUE(iMigration._Pieces.empty()) << "a text without replacement gives no call";
        return;
    }
    std::vector<std::string> expected = {"("};
    expected.insert(expected.end(), iCase._Replacement.begin(), iCase._Replacement.end());
    expected.push_back(")");
    EXPECT_EQ(iMigration.CharsFrom(0), expected);
    // Five is the pending "(", three replacement pieces and the rest. It is an ASSERT because the
    // lines below index up to piece 4, so a row whose replacement has another number of pieces
    // cannot use this helper.
    ASSERT_EQ(iMigration._Pieces.size(), 5u);
    EXPECT_EQ(iMigration._Pieces[0]._TextIndex, 0);
    EXPECT_EQ(iMigration._Pieces[0]._Length, 1);
    for (std::size_t index = 1; index <= 3; ++index) {
        // The prefix, the tag and the remaining name are NUL-terminated strings outside the
        // caller's text, so they come with -1 as the length and as the index.
        EXPECT_EQ(iMigration._Pieces[index]._Length, -1);
        EXPECT_EQ(iMigration._Pieces[index]._TextIndex, -1) << "piece " << index << " is no text piece";
    }
    // The rest starts behind "(" and the word: for ZORBody, with 7 characters, at index 8.
    EXPECT_EQ(iMigration._Pieces[4]._TextIndex, static_cast<std::ptrdiff_t>(word.size() + 1));
    EXPECT_EQ(iMigration._Pieces[4]._Length, -1);
    EXPECT_EQ(iMigration.Joined(), "(" + std::string(iCase._Migrated) + ")");
}

// ---------------------------------------------------------------------------
// The letter rule, for a word between gap characters.
// ---------------------------------------------------------------------------

class LetterRuleTest : public RuleTablesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LetterRuleTest, RewritesTheWordAsTheTableSays)
{
    const RuleCase& rule = GetParam();
    // The parentheses are no word characters, so the word is scanned alone, with one pending
    // character before it and a rest that is not empty.
    const Migration migration = Migrate("(" + std::string(rule._Text) + ")", _Tables, rule._ProtectedMode, 0);
    ExpectLetterWordMigration(migration, rule);
}

// The rows differ in which parts the word has. A tag is replaced along with the prefix, so
// HYDBRSEdge keeps only Edge; a Create marker stays in the name and gives ZOR even for the
// interfaced ZORBody; without a prefix the whole word follows the new tag, as in
// ZORKRNKRNCreateBody.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, LetterRuleTest,
    ::testing::Values(RuleCase{"ZORBody", 0, {"ZORI", "KRN", "Body"}, "ZORIKRNBody"},
                      RuleCase{"ZORBody", 1, {"ZORI", "VRN", "Body"}, "ZORIVRNBody"},
                      RuleCase{"ZORFace", 0, {"ZOR", "VRN", "Face"}, "ZORVRNFace"},
                      RuleCase{"HYDBRSEdge", 0, {"ZORI", "VRN", "Edge"}, "ZORIVRNEdge"},
                      RuleCase{"ZORGMPlate", 0, {"ZORI", "KRN", "Plate"}, "ZORIKRNPlate"},
                      RuleCase{"ZORCreateBody", 0, {"ZOR", "KRN", "CreateBody"}, "ZORKRNCreateBody"},
                      RuleCase{"CreateBody", 0, {"ZOR", "KRN", "CreateBody"}, "ZORKRNCreateBody"},
                      RuleCase{"KRNCreateBody", 0, {"ZOR", "KRN", "KRNCreateBody"}, "ZORKRNKRNCreateBody"},
                      // Found, but not to substitute.
                      RuleCase{"ZORShell", 0, {}, "ZORShell"},
                      // Prefix, tag and Create marker: a migrated creation name.
                      RuleCase{"ZORKRNCreateBody", 0, {}, "ZORKRNCreateBody"},
                      RuleCase{"ZORIKRNBody", 0, {}, "ZORIKRNBody"}, RuleCase{"HYDEdge", 0, {}, "HYDEdge"},
                      RuleCase{"ZORBodyPlate", 0, {}, "ZORBodyPlate"},
                      // No prefix, no Create marker: not even looked up.
                      RuleCase{"Body", 0, {}, "Body"}));

// ---------------------------------------------------------------------------
// The new rule.
// ---------------------------------------------------------------------------

class NewRuleTest : public RuleTablesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(NewRuleTest, WritesTheCreationFunctionAsTheTableSays)
{
    const RuleCase& rule = GetParam();
    const std::string text = rule._Text;
    const Migration migration = Migrate(text, _Tables, rule._ProtectedMode, 0);
    if (rule._Replacement.empty()) {
        EXPECT_TRUE(migration._Pieces.empty());
        return;
    }
    // Every case starts with the replacement or with "new": no pending text.
    std::vector<std::string> replacement = migration.CharsFrom(0);
    const std::string rest = migration._Pieces.back()._Chars;
    // The last piece is the rest, "();" in the first row and empty where the text ends with the
    // class name; without it only the replacement is left.
    replacement.pop_back();
    // In these texts "new" is an ordinary word and comes out as a pending piece of 4 characters,
    // which is no part of the replacement. Another row with text before its replacement needs to
    // be added to this condition.
    if (text.compare(0, 4, "new(") == 0 || text.compare(0, 4, "new\n") == 0)
        replacement.erase(replacement.begin());  // the pending "new(" or "new\n"
    EXPECT_EQ(replacement, rule._Replacement);
    EXPECT_EQ(migration._Pieces.back()._Length, -1);
    EXPECT_EQ(migration.Joined(), rule._Migrated);
}

// The new rule cuts only ZOR from the class name, unlike the letter rule: HYDBRSEdge stays whole
// behind Create and ZORGMPlate keeps GM. It writes ZOR, not ZORI, for interfaced letters too.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, NewRuleTest,
    ::testing::Values(
        RuleCase{"new ZORBody();", 0, {"ZOR", "KRN", "Create", "Body"}, "ZORKRNCreateBody();"},
        RuleCase{"new ZORBody", 1, {"ZOR", "VRN", "Create", "Body"}, "ZORVRNCreateBody"},
        RuleCase{"new ZORFace", 0, {"ZOR", "VRN", "Create", "Face"}, "ZORVRNCreateFace"},
        RuleCase{"new HYDBRSEdge", 0, {"ZOR", "VRN", "Create", "HYDBRSEdge"}, "ZORVRNCreateHYDBRSEdge"},
        RuleCase{"new ZORGMPlate", 0, {"ZOR", "KRN", "Create", "GMPlate"}, "ZORKRNCreateGMPlate"},
        RuleCase{"new\t  ZORBody", 0, {"ZOR", "KRN", "Create", "Body"}, "ZORKRNCreateBody"},
        RuleCase{"new ZORShell", 0, {}, "new ZORShell"}, RuleCase{"new Body", 0, {}, "new Body"},
        // "new" before a newline or a parenthesis is an ordinary word.
        RuleCase{"new\nZORBody", 0, {"ZORI", "KRN", "Body"}, "new\nZORIKRNBody"},
        RuleCase{"new(ZORBody)", 0, {"ZORI", "KRN", "Body"}, "new(ZORIKRNBody)"}));

TEST_F(RuleTablesTest, NewRuleHandsTheClassNameOverFromTheCallersText)
{
    const std::string text = "x = new  ZORBody;";
    const Migration migration = Migrate(text, _Tables, 0, 0);
    // The pieces are "x = ", ZOR, KRN, Create, Body and ";", so the class name is piece 4.
    ASSERT_EQ(migration._Pieces.size(), 6u);
    EXPECT_EQ(migration._Pieces[0]._Chars, "x = ");
    EXPECT_EQ(migration._Pieces[0]._Length, 4);
    const Piece& name = migration._Pieces[4];
    EXPECT_EQ(name._Chars, "Body");
    EXPECT_EQ(name._Length, 4);
    // ZORBody starts at 9, behind "new" and two spaces, and its ZOR is skipped, which gives 12.
    // The name ends at 16, where the rest begins.
    EXPECT_EQ(name._TextIndex, 12);
    EXPECT_EQ(migration._Pieces[5]._TextIndex, 16);
}

// ---------------------------------------------------------------------------
// The substitution rule, with both settings of the protected-mode flag.
// ---------------------------------------------------------------------------

struct SubstCase {
    // Each text is migrated twice, once for each value of the flag; the two results differ only
    // where more than one record matches.
    const char* _Text;
    const char* _MigratedFirstWins;  // protected-mode flag 0
    const char* _MigratedLastWins;   // protected-mode flag nonzero
};

std::ostream& operator<<(std::ostream& ioStream, const SubstCase& iCase) { return ioStream << iCase._Text; }

class SubstitutionRuleTest : public RuleTablesTest, public ::testing::WithParamInterface<SubstCase> {};

TEST_P(SubstitutionRuleTest, ReplacesAsTheTableSays)
{
    const SubstCase& subst = GetParam();
    EXPECT_EQ(Migrated(subst._Text, _Tables, 0), subst._MigratedFirstWins);
    EXPECT_EQ(Migrated(subst._Text, _Tables, 1), subst._MigratedLastWins);
}

// At Alpha::Beta both Alpha and Alpha::Beta match: the first gives Omega and leaves ::Beta, the
// last takes the whole text and gives Gamma. In "Alpha + 1" only Alpha matches, so the flag
// changes nothing. "GetBody (x)" fails on the space before the parenthesis, and AlphaBeta is
// looked up as one word, so Alpha is not found in it.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, SubstitutionRuleTest,
                         ::testing::Values(SubstCase{"Alpha::Beta", "Omega::Beta", "Gamma"},
                                           SubstCase{"Alpha + 1", "Omega + 1", "Omega + 1"},
                                           SubstCase{"GetBody()", "GetShape()", "GetShape()"},
                                           SubstCase{"GetBody (x)", "GetBody (x)", "GetBody (x)"},
                                           SubstCase{"AlphaBeta", "AlphaBeta", "AlphaBeta"}));

TEST_F(RuleTablesTest, SubstitutionHandsTheNewWordOverWithoutLength)
{
    const Migration migration = Migrate("a Alpha::Beta;", _Tables, 1, 0);
    ASSERT_EQ(migration._Pieces.size(), 3u);
    // The word "a" matches no rule, so it stays in the pending run together with the space behind
    // it.
    EXPECT_EQ(migration._Pieces[0]._Chars, "a ");
    EXPECT_EQ(migration._Pieces[1]._Chars, "Gamma");
    EXPECT_EQ(migration._Pieces[1]._Length, -1);
    EXPECT_EQ(migration._Pieces[1]._TextIndex, -1);
    EXPECT_EQ(migration._Pieces[2]._Chars, ";");
    // Alpha::Beta fills indexes 2 to 12, so the rest starts at 13.
    EXPECT_EQ(migration._Pieces[2]._TextIndex, 13);
}

TEST_F(RuleTablesTest, TextWithoutChangeGivesNoCallOrOneWholeCall)
{
    // The three words come close to a rule and still miss: GetBody lacks the "()" right behind it,
    // AlphaBeta only begins with a key, and Body has neither prefix nor Create marker.
    ExpectNoCallOrOneWholeCall("GetBody (x) AlphaBeta Body", _Tables, 0);
}

}  // namespace
}  // namespace engine_test
