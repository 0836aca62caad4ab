// WholeCall_test.cpp - the complete sequence of output calls for one text.
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

// Offsets the tables below rely on: "Body" starts at 9, ";q=(" at 13, the second "ZOR" at 17,
// "Face" at 20 and "*)p;" at 24.
const char kText[] = "p=new ZORBody;q=(ZORFace*)p;";

struct ExpectedCall {
    std::ptrdiff_t _TextIndex;  // -1: a constant piece or the word buffer
    // -1 stands for a piece handed over without a length. The last piece is such a one although it
    // points into the text: from offset 24 it runs to the end.
    int _Length;
    const char* _Chars;
};

TEST(WholeCallTest, HandsOverTenPiecesInTextOrder)
{
    Tables tables;
    FillExampleTables(tables);
    const Migration migration = Migrate(kText, tables, 0, 0);

    // "new ZOR" (offsets 2 to 8) has no entry of its own, as constants take its place. "Body" is
    // handed over from the text at 9, whereas "Face" comes with index -1.
    const ExpectedCall expected[] = {
        {0, 2, "p="},    {-1, -1, "ZOR"}, {-1, -1, "KRN"}, {-1, -1, "Create"}, {9, 4, "Body"},
        {13, 4, ";q=("}, {-1, -1, "ZOR"}, {-1, -1, "VRN"}, {-1, -1, "Face"},   {24, -1, "*)p;"},
    };
    // Stops the test on a wrong count, since the loop indexes both sequences by the expected size.
    ASSERT_EQ(migration._Pieces.size(), std::size(expected));
    for (std::size_t call = 0; call < std::size(expected); ++call) {
        const Piece& piece = migration._Pieces[call];
        SCOPED_TRACE("call " + std::to_string(call + 1));
        EXPECT_EQ(piece._TextIndex, expected[call]._TextIndex);
        EXPECT_EQ(piece._Length, expected[call]._Length);
        EXPECT_EQ(piece._Chars, expected[call]._Chars);
        EXPECT_TRUE(piece._ProbesNull) << "the output function runs between lookups";
    }
    EXPECT_EQ(migration.Joined(), "p=ZORKRNCreateBody;q=(ZORVRNFace*)p;");
}

TEST(WholeCallTest, TheSameTextWithBothLettersListedGivesNoCallOrOneCall)
{
    Tables tables;
    RegisterExampleLetters();
    tables.AddNoSubst("Body");
    tables.AddNoSubst("Face");
    ExpectNoCallOrOneWholeCall(kText, tables, 0);
}

TEST(WholeCallTest, TwoCallsWithTheSameTextHandOverTheSamePieces)
{
    Tables tables;
    FillExampleTables(tables);
    const Migration first = Migrate(kText, tables, 0, 0);
    const Migration second = Migrate(kText, tables, 0, 0);
    // Equal sizes are required first, because the loop reads both results with one index.
    ASSERT_EQ(first._Pieces.size(), second._Pieces.size());
    for (std::size_t index = 0; index < first._Pieces.size(); ++index) {
        EXPECT_EQ(first._Pieces[index]._Chars, second._Pieces[index]._Chars);
        EXPECT_EQ(first._Pieces[index]._Length, second._Pieces[index]._Length);
        EXPECT_EQ(first._Pieces[index]._TextIndex, second._Pieces[index]._TextIndex);
    }
}

}  // namespace
}  // namespace engine_test
