// Tests of CutWord and WordToRename: the landmarks of a class name, the
// order of its lookups in the letter table and what a found letter gives.
#include "AnalysisLetters.h"
#include "ClassNameLandmarks.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A position as an index into the word; -1 for a null position.
int IndexIn(const char* iWord, const char* iPosition)
{
    // Both pointers must lie in the same word. The index makes failures readable, and -1 keeps a
    // null apart from 0, the start of the word.
    return iPosition == nullptr ? -1 : static_cast<int>(iPosition - iWord);
}

// --- CutWord ---------------------------------------------------------------------

struct CutCase {
    const char* _Word;
    // The three positions are indexes just behind the landmark, with -1 where CutWord must give
    // null.
    int _AfterPrefix;
    int _AfterTag;
    int _AfterCreate;
};

// GoogleTest prints parameters with this operator, so a failure shows the word and not the bytes
// of the struct.
std::ostream& operator<<(std::ostream& ioStream, const CutCase& iCase)
{
    return ioStream << '"' << iCase._Word << '"';
}

class CutWordTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutWordTest, GivesThePositionBehindEachLandmark)
{
    const CutCase& row = GetParam();
    const char* afterPrefix = row._Word;  // not null before the call
    const char* afterTag = row._Word;
    const char* afterCreate = row._Word;
    // All three outputs start at index 0, which no row expects, so an output that CutWord leaves
    // untouched fails, also where null is wanted.
    CutWord(row._Word, afterPrefix, afterTag, afterCreate);
    EXPECT_EQ(IndexIn(row._Word, afterPrefix), row._AfterPrefix);
    EXPECT_EQ(IndexIn(row._Word, afterTag), row._AfterTag);
    EXPECT_EQ(IndexIn(row._Word, afterCreate), row._AfterCreate);
}

// In ZORKRNCreateBody the prefix ends at 3, the tag KRN at 6 and Create at 12. Each landmark must
// follow directly on the one before it: in ZORCreateKRNBody the KRN comes too late to be a tag,
// and in KRNZORBody the ZOR is no prefix. A missing landmark is skipped, so CreateBody still gives
// 6. HYDBRS counts as a whole and gives 6, while HYDBR falls back to HYD and gives 3.
INSTANTIATE_TEST_SUITE_P(
    Words, CutWordTest,
    ::testing::Values(
        CutCase{"ZORBody", 3, -1, -1}, CutCase{"ZORKRNBody", 3, 6, -1}, CutCase{"ZORKRNCreateBody", 3, 6, 12},
        CutCase{"ZORCreateBody", 3, -1, 9}, CutCase{"ZORGMBody", 3, 5, -1}, CutCase{"ZORVRNBody", 3, -1, -1},
        CutCase{"ZORIKRNBody", 3, -1, -1}, CutCase{"ZORCreateKRNBody", 3, -1, 9},
        CutCase{"ZORZORBody", 3, -1, -1}, CutCase{"HYDEdge", 3, -1, -1}, CutCase{"HYDBRSEdge", 6, -1, -1},
        CutCase{"HYDBRSKRNCreateEdge", 6, 9, 15}, CutCase{"KRNBody", -1, 3, -1},
        CutCase{"KRNZORBody", -1, 3, -1}, CutCase{"CreateBody", -1, -1, 6}, CutCase{"Body", -1, -1, -1},
        CutCase{"zorBody", -1, -1, -1}, CutCase{"", -1, -1, -1},
        // The end of the word ends every match.
        CutCase{"ZO", -1, -1, -1}, CutCase{"ZOR", 3, -1, -1}, CutCase{"HYDBR", 3, -1, -1},
        CutCase{"ZORKR", 3, -1, -1}, CutCase{"ZORCreat", 3, -1, -1}, CutCase{"ZORCreate", 3, -1, 9},
        CutCase{"ZORKRNGMBody", 3, 6, -1}, CutCase{"ZORcreateBody", 3, -1, -1}));

TEST(CutLandmarks, StopsAtTheEndOfAWordInsideALongerText)
{
    // A word inside a text ends at its first non-keyword character.
    const char* const text = "ZORKRNCreat(e";
    const zorkrn::ClassNameLandmarks marks = zorkrn::CutLandmarks(text);
    EXPECT_EQ(IndexIn(text, marks._pAfterPrefix), 3);
    EXPECT_EQ(IndexIn(text, marks._pAfterTag), 6);
    EXPECT_EQ(marks._pAfterCreate, nullptr);
}

// --- WordToRename ----------------------------------------------------------------

struct RenameCase {
    const char* _Word;
    // The texts looked up, in order, up to and including the one that finds a letter; empty when
    // the word is not looked up at all.
    std::vector<std::string> _Lookups;
    unsigned char _Result;
    // Index where the text that found the letter starts, or -1 without a letter.
    int _Matched;
    // In these rows 1 needs an interfaced letter that was found elsewhere than behind Create:
    // ZORBody gives 1, ZORCreateBody gives 0, and so does ZORFace, whose letter is renamed.
    unsigned char _InterfaceName;
    // The flag of the letter found, and 0 without one.
    unsigned char _Public;
    const char* _LetterCutName;  // null: no letter
};

std::ostream& operator<<(std::ostream& ioStream, const RenameCase& iCase)
{
    return ioStream << '"' << iCase._Word << '"';
}

// The order is the whole word, then the text behind the prefix, then the text behind Create. Each
// lookup runs to the end of the word, so ZORBodyPlate does not find Body. There is no lookup
// behind a tag alone, so ZORKRNBody ends without a letter although Body is in the table. Body and
// KRNBody have neither prefix nor Create and are not looked up at all.
const std::vector<RenameCase> kRenameCases = {
    {"ZORBody", {"ZORBody", "Body"}, 1, 3, 1, 1, "Body"},
    {"ZORFace", {"ZORFace", "Face"}, 1, 3, 0, 0, "Face"},
    {"ZORCreateBody", {"ZORCreateBody", "CreateBody", "Body"}, 1, 9, 0, 1, "Body"},
    {"CreateBody", {"CreateBody", "Body"}, 1, 6, 0, 1, "Body"},
    {"ZORKRNCreateBody", {"ZORKRNCreateBody", "KRNCreateBody", "Body"}, 1, 12, 0, 1, "Body"},
    {"HYDBRSEdge", {"HYDBRSEdge"}, 1, 0, 1, 0, "HYDBRSEdge"},
    {"HYDEdge", {"HYDEdge", "Edge"}, 0, -1, 0, 0, nullptr},
    {"ZORKRNBody", {"ZORKRNBody", "KRNBody"}, 0, -1, 0, 0, nullptr},
    {"ZORIKRNBody", {"ZORIKRNBody", "IKRNBody"}, 0, -1, 0, 0, nullptr},
    {"ZORBodyPlate", {"ZORBodyPlate", "BodyPlate"}, 0, -1, 0, 0, nullptr},
    {"Body", {}, 0, -1, 0, 0, nullptr},
    {"KRNBody", {}, 0, -1, 0, 0, nullptr},
    {"", {}, 0, -1, 0, 0, nullptr},
};

class WordToRenameTest : public ::testing::TestWithParam<RenameCase> {
protected:
    // Runs before every case, while the letters are added only once, so these tests need no order
    // among themselves.
    void SetUp() override { zorkrn_test::EnsureAnalysisLetters(); }
};

// The lookup order, recorded through the same search that WordToRename and
// the migration engine run, against a stand-in for the letter table.
TEST_P(WordToRenameTest, LooksTheWordUpInOrderUntilALetterIsFound)
{
    const RenameCase& row = GetParam();
    // The cut names of the shared letters, so that this search and the one in the real table give
    // the same results.
    const std::set<std::string> cutNames = {"Body", "Face", "HYDBRSEdge"};
    // Only its address matters here: it tells a found letter from null.
    ZORKRNLetterAndItf stand("StandIn", 1, 1);
    std::vector<std::string> lookups;
    const zorkrn::LetterMatch match =
        zorkrn::FindLetterOfWord(row._Word, std::strlen(row._Word), zorkrn::CutLandmarks(row._Word),
                                 [&](const char* iText, int iLength) -> ZORKRNLetterAndItf* {
                                     // Recorded before the answer, so failed lookups are in the
                                     // list too. The text is built from pointer and length, the
                                     // form in which the search hands it over.
                                     lookups.emplace_back(iText, static_cast<std::size_t>(iLength));
                                     return cutNames.count(lookups.back()) != 0 ? &stand : nullptr;
                                 });
    EXPECT_EQ(lookups, row._Lookups);
    EXPECT_EQ(match._pLetter != nullptr, row._Result == 1);
    EXPECT_EQ(IndexIn(row._Word, match._pMatched), row._Matched);
}

TEST_P(WordToRenameTest, GivesTheLetterAndItsFlags)
{
    const RenameCase& row = GetParam();
    const char* afterPrefix = row._Word;  // every output is set, whatever it held
    const char* afterTag = row._Word;
    const char* afterCreate = row._Word;
    const char* matched = row._Word;
    // 7 is no value of either flag, so a flag that is not set shows.
    unsigned char interfaceName = 7, isPublic = 7;
    // A letter that exists, so rows without a letter prove that the output is set to null.
    const ZORKRNLetterAndItf* letter = zorkrn_test::FindLetter("Face");

    const unsigned char result =
        WordToRename(row._Word, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic, letter);

    EXPECT_EQ(result, row._Result);
    EXPECT_EQ(IndexIn(row._Word, matched), row._Matched);
    EXPECT_EQ(interfaceName, row._InterfaceName);
    EXPECT_EQ(isPublic, row._Public);
    // Compares addresses: the output must be the table's own letter and not an equal one.
    EXPECT_EQ(letter, row._LetterCutName == nullptr ? nullptr : zorkrn_test::FindLetter(row._LetterCutName));
    // A static member outlives the call, so it is checked after WordToRename has returned.
    EXPECT_EQ(ZORKRNLetterAndItf::_pClassNameCriteriaAddr, nullptr);

    // The positions are CutWord's for the same word.
    const char *cutPrefix, *cutTag, *cutCreate;
    CutWord(row._Word, cutPrefix, cutTag, cutCreate);
    EXPECT_EQ(afterPrefix, cutPrefix);
    EXPECT_EQ(afterTag, cutTag);
    EXPECT_EQ(afterCreate, cutCreate);
}

TEST_P(WordToRenameTest, TheSevenArgumentFormGivesTheSameOutputs)
{
    const RenameCase& row = GetParam();
    const char *afterPrefix = nullptr, *afterTag = nullptr, *afterCreate = nullptr, *matched = row._Word;
    unsigned char interfaceName = 7, isPublic = 7;
    // This form has no output for the letter; the other outputs must match the same rows.
    EXPECT_EQ(WordToRename(row._Word, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic),
              row._Result);
    EXPECT_EQ(IndexIn(row._Word, matched), row._Matched);
    EXPECT_EQ(interfaceName, row._InterfaceName);
    EXPECT_EQ(isPublic, row._Public);
    const char *cutPrefix, *cutTag, *cutCreate;
    CutWord(row._Word, cutPrefix, cutTag, cutCreate);
    EXPECT_EQ(afterPrefix, cutPrefix);
    EXPECT_EQ(afterTag, cutTag);
    EXPECT_EQ(afterCreate, cutCreate);
}

// Without a name generator the cases are numbered in the order of the rows, so a new row in the
// middle renumbers those behind it.
INSTANTIATE_TEST_SUITE_P(Words, WordToRenameTest, ::testing::ValuesIn(kRenameCases));

TEST(WordToRename, GivesTheAfterTagPositionOnResultZero)
{
    const char* const word = "ZORKRNBody";
    const char *afterPrefix, *afterTag, *afterCreate, *matched;
    unsigned char interfaceName, isPublic;
    // A result of 0 says only that no letter was found. The positions are set all the same, here 6
    // behind ZOR and KRN.
    EXPECT_EQ(WordToRename(word, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic), 0);
    EXPECT_EQ(IndexIn(word, afterTag), 6);
}

// With letters whose cut names are Rename, ZORRename and CreateRename, each
// of the three lookups is the one that finds a letter.
TEST(WordToRename, TheFirstLookupThatFindsALetterWins)
{
    // For these names the cut name is what follows the first ZOR, so ZORZORRename is found as
    // ZORRename. The table keeps letters for the whole process, so the names must not occur in
    // other tests.
    ZORKRNLetterAndItf::AddLetter("order.par", "ZORRename", 9, 1, 1);
    ZORKRNLetterAndItf::AddLetter("order.par", "ZORZORRename", 12, 1, 1);
    ZORKRNLetterAndItf::AddLetter("order.par", "ZORCreateRenamed", 16, 1, 1);
    ZORKRNLetterAndItf::AddLetter("order.par", "ZORRenamed", 10, 1, 1);
    struct {
        const char* _Word;
        // Tells which of the four letters was found, since their flags are all the same.
        const char* _ClassName;
        int _Matched;
        unsigned char _InterfaceName;
    } const rows[] = {
        {"ZORRename", "ZORZORRename", 0, 1},             // whole word before the rest
        {"ZORCreateRenamed", "ZORCreateRenamed", 3, 1},  // after the prefix before after Create
        {"CreateRenamed", "ZORCreateRenamed", 0, 1},     // whole word before after Create
        {"KRNCreateRenamed", "ZORRenamed", 9, 0},        // only after Create
    };
    for (const auto& row : rows) {
        const char *afterPrefix, *afterTag, *afterCreate, *matched;
        unsigned char interfaceName, isPublic;
        const ZORKRNLetterAndItf* letter;
        // An assertion and not an expectation, because the letter is dereferenced below and must
        // have been found.
        ASSERT_EQ(WordToRename(row._Word, afterPrefix, afterTag, afterCreate, matched, interfaceName,
                               isPublic, letter),
                  1)
            << row._Word;
        EXPECT_EQ(std::string(letter->_ClassName), row._ClassName) << row._Word;
        EXPECT_EQ(IndexIn(row._Word, matched), row._Matched) << row._Word;
        EXPECT_EQ(interfaceName, row._InterfaceName) << row._Word;
    }
}

}  // namespace
