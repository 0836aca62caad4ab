// EdgeCases_test.cpp - migration fixtures: texts and what they become, then
// texts that must stay exactly as they are; and the bounds of the scan.
#include "EngineHarness.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include "ZORKRNItfTextUtilities.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace engine_test {
namespace {

class EdgeCaseTest : public ::testing::Test {
protected:
    void SetUp() override { FillExampleTables(_Tables); }
    Tables _Tables;
};

struct Fixture {
    const char* _Input;
    const char* _Expected;
};

// With the example tables, the always-output flag set.
const Fixture kMigrations[] = {
    // Comments, string literals and include lines are text like any other.
    {"#include \"ZORBody.h\"  // ZORFace\n", "#include \"ZORIKRNBody.h\"  // ZORVRNFace\n"},
    {"s = \"new ZORBody\";", "s = \"ZORKRNCreateBody\";"},
    // A character of code 128 or above ends a word and passes unchanged.
    {"ZORBody\xC8\xFFZORFace", "ZORIKRNBody\xC8\xFFZORVRNFace"},
    // Ordinary words: New, NEW, and new before a newline or carriage return.
    {"New ZORBody NEW ZORFace", "New ZORIKRNBody NEW ZORVRNFace"},
    {"new\r ZORBody", "new\r ZORIKRNBody"},
    // The class name must stand right behind the blanks.
    {"new ::ZORBody", "new ::ZORIKRNBody"},
    // Two replacements one gap character apart; one at the very start.
    {"ZORBody,ZORFace", "ZORIKRNBody,ZORVRNFace"},
    {"ZORGMPlate*p=new ZORGMPlate;", "ZORIKRNPlate*p=ZORKRNCreateGMPlate;"},
    // The three rules, each word replaced by one rule at most.
    {"Alpha(ZORBody); GetBody() new ZORFace", "Omega(ZORIKRNBody); GetShape() ZORVRNCreateFace"},
    {"CreateBody KRNCreateBody ZORCreateBody", "ZORKRNCreateBody ZORKRNKRNCreateBody ZORKRNCreateBody"},
    // A word directly behind a digit run is one word with it.
    {"x2 ZORBody_2 ZORBody 2", "x2 ZORBody_2 ZORIKRNBody 2"},
};

// Texts that must not change, whatever the protected-mode flag.
const char* const kUnchanged[] = {
    "",
    "int main() { return 0; }\n",
    "2ZORBody ZORBody2 zorBody ZORbody Body",
    "ZORKRNCreateBody ZORIKRNBody ZORKRNBody ZORVRNFace ZORIVRNEdge",
    "ZOR HYD HYDBRS ZORGM KRN Create",
    "new ZORShell; ZORShell* p; HYDEdge",
    "new  \n ZORFaceX new",
    "new (ZORBodyPlate)",
    "new\t",
    "AlphaBeta GetBody (x) Alpha_ Beta::Alpha2",
    "\x01\x7F\x80\xFF zorBody\xE9t\xE9 ZORbody\xE9t",
};

TEST_F(EdgeCaseTest, FixturesMigrateAsExpected)
{
    for (const Fixture& fixture : kMigrations)
        EXPECT_EQ(Migrated(fixture._Input, _Tables), fixture._Expected) << fixture._Input;
}

TEST_F(EdgeCaseTest, UnchangedTextsGiveNoCallOrTheWholeText)
{
    for (const char* text : kUnchanged)
        for (unsigned char protectedMode : kFlagValues)
            ExpectNoCallOrOneWholeCall(text, _Tables, protectedMode);
}

TEST_F(EdgeCaseTest, AReplacedLastWordLeavesAnEmptyRestAtTheNul)
{
    const std::string text = "x ZORBody";
    const Migration migration = Migrate(text, _Tables, 0, 0);
    ASSERT_FALSE(migration._Pieces.empty());
    const Piece& rest = migration._Pieces.back();
    EXPECT_EQ(rest._TextIndex, static_cast<std::ptrdiff_t>(text.size()));
    EXPECT_EQ(rest._Length, -1);
    EXPECT_EQ(rest._Chars, "");
}

TEST_F(EdgeCaseTest, AReplacementAtTheStartHasNoPendingCall)
{
    const Migration migration = Migrate("ZORBody,ZORFace", _Tables, 0, 0);
    ASSERT_EQ(migration._Pieces.size(), 8u);
    EXPECT_EQ(migration._Pieces[0]._Chars, "ZORI");
    // The one gap character between the two replacements.
    EXPECT_EQ(migration._Pieces[3]._Chars, ",");
    EXPECT_EQ(migration._Pieces[3]._Length, 1);
    EXPECT_EQ(migration._Pieces[3]._TextIndex, 7);
}

TEST_F(EdgeCaseTest, ProbePointersAreNullAfterEveryCall)
{
    for (const Fixture& fixture : kMigrations) {
        Migrate(fixture._Input, _Tables, 1, 0);
        EXPECT_EQ(ZORKRNLetterAndItf::_pClassNameCriteriaAddr, nullptr);
        EXPECT_EQ(ZORKRNWordToReplace::_pKeyword1CriteriaAddr, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The substitution rule against the other two.
// ---------------------------------------------------------------------------

// Each case with tables of its own: its records, in order, and the letters
// not to substitute, then texts and what they become.
struct PrecedenceCase {
    const char* _Name;
    std::vector<std::pair<std::string, std::string>> _Records;
    std::vector<std::string> _NoSubst;
    std::vector<Fixture> _Texts;
};

const PrecedenceCase kPrecedenceCases[] = {
    {"new before blanks is never looked up, new before anything else is",
     {{"new", "NEW"}},
     {},
     {{"new  (x)", "new  (x)"}, {"new ", "new "}, {"x = new", "x = NEW"}, {"new(x) new\n", "NEW(x) NEW\n"}}},
    {"the word after new is tried by the new rule alone",
     {{"Body", "Corpus"}},
     {},
     {{"new Body", "new Body"}, {"Body new Body", "Corpus new Body"}}},
    {"a letter not to substitute still yields to a record",
     {{"ZORShell", "Hull"}},
     {"Shell"},
     {{"ZORShell x", "Hull x"}}},
    {"a matching record wins over the letter, else the letter rule takes the word",
     {{"ZORBody::Make", "MakeBody"}},
     {},
     {{"ZORBody::Make()", "MakeBody()"}, {"ZORBody::Take()", "ZORIKRNBody::Take()"}}},
    {"the rest of a word behind a replaced text is a word of its own",
     {{"Make(ZOR", "Make("}, {"Get(ZORBo", "Get(ZOR"}},
     {},
     {{"Make(ZORBody)", "Make(Body)"}, {"Get(ZORBody)", "Get(ZORdy)"}}},
    {"words that first miss the table hide no key that shares their first characters",
     {{"Alpha", "Omega"}, {"Abcdefgh", "8"}, {"Abcdefghijklmno", "15"}, {"Abcdefghijklmnop", "16"}},
     {},
     {{"Alph Alphab Alpha_ Alpha", "Alph Alphab Alpha_ Omega"},
      {"Abcdefg Abcdefghi Abcdefgh", "Abcdefg Abcdefghi 8"},
      {"Abcdefghijklmn Abcdefghijklmnoq Abcdefghijklmno", "Abcdefghijklmn Abcdefghijklmnoq 15"},
      {"Abcdefghijklmnopq Abcdefghijklmnop", "Abcdefghijklmnopq 16"}}},
    {"the end of the text ends every match",
     {{"Alpha::Beta", "Gamma"}},
     {},
     {{"Alpha::Bet", "Alpha::Bet"}, {"Alpha::", "Alpha::"}, {"Alpha::Beta", "Gamma"}}},
};

TEST(SubstitutionPrecedenceTest, EachRuleTakesOnlyWhatTheOthersLeave)
{
    RegisterExampleLetters();
    for (const PrecedenceCase& precedence : kPrecedenceCases) {
        SCOPED_TRACE(precedence._Name);
        Tables tables;
        for (const auto& record : precedence._Records)
            tables.AddSubst(record.first, record.second);
        for (const std::string& cutName : precedence._NoSubst)
            tables.AddNoSubst(cutName);
        for (const Fixture& text : precedence._Texts)
            EXPECT_EQ(Migrated(text._Input, tables), text._Expected) << text._Input;
    }
}

TEST(SubstitutionPrecedenceTest, AKeyOfTheLongestLengthMatchesAndOneMoreDoesNot)
{
    RegisterExampleLetters();
    Tables tables;
    const std::string key(1000, 'k');
    tables.AddSubst(key, "short");
    EXPECT_EQ(Migrated(key + " x", tables), "short x");
    EXPECT_EQ(Migrated(key + "k x", tables), key + "k x");
}

// ---------------------------------------------------------------------------
// Texts that end right before an unreadable page: the scan reads nothing
// behind the terminating NUL's page.
// ---------------------------------------------------------------------------

TEST_F(EdgeCaseTest, ATextEndingAtAPageBoundaryIsReadWithinItsPage)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    const std::string texts[] = {
        "x ZORBody",          "ZORFace", "Alpha", "new ZORBody", "a(b) Abcdefghijklmno", "q",
        "ZORBodyPlateXYZ123", "ZORB"};
    for (const std::string& text : texts) {
        // The NUL is the last byte of the readable page.
        char* const start = static_cast<char*>(pages) + page - text.size() - 1;
        std::memcpy(start, text.c_str(), text.size() + 1);
        const std::string expected = Migrated(text, _Tables);
        const Migration migration = RecordPieces(text, [&](const char*, OutputFunction iOutput) {
            MigrateToItf(start, _Tables._NoSubst, _Tables._Subst, iOutput, 0, 1);
        });
        EXPECT_EQ(migration.Joined(), expected) << text;
    }
    munmap(pages, 2 * page);
}

// ---------------------------------------------------------------------------
// Words that do not fit the word buffer.
// ---------------------------------------------------------------------------

TEST_F(EdgeCaseTest, WordsOfTheBuffersSizeOrLongerPassUnchanged)
{
    for (std::size_t length : {4095u, 4096u, 4097u, 20000u}) {
        const std::string word = "ZORBody" + std::string(length - 7, 'x');
        SCOPED_TRACE(length);
        EXPECT_EQ(Migrated(word + " ZORBody", _Tables), word + " ZORIKRNBody");
        EXPECT_EQ(Migrated("new " + word + " new ZORBody", _Tables), "new " + word + " ZORKRNCreateBody");
        EXPECT_EQ(Migrated("CreateBody" + word, _Tables), "CreateBody" + word);
    }
}

}  // namespace
}  // namespace engine_test
