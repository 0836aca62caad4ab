// LongRuns_test.cpp - unchanged runs longer than the output function's int
// length goes in several pieces. The engine is built into this test with a
// small longest piece, so that no 2 GB text is needed.
#include "EngineHarness.h"
#include "MigrationRun.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

// Drives MigrationRun directly rather than MigrateToItf, because its constructor takes the longest
// piece as an argument. Scan must run before HandOverRest: it gives out the pending runs and the
// replacements, and the rest begins behind the last of them. The tests check that a pending run
// over the limit is cut in order, that one of just the limit stays whole, and that the rest is not
// cut at all.
Migration MigrateWithLongestPiece(const std::string& iText, const Tables& iTables, std::size_t iLongestPiece,
                                  bool iAlways)
{
    return RecordPieces(iText, [&](const char* iChars, OutputFunction iOutput) {
        zorkrn::MigrationRun run(iChars, iTables._NoSubst, iTables._Subst, iOutput, 0, iLongestPiece);
        run.Scan();
        run.HandOverRest(iAlways);
    });
}

TEST(LongRunsTest, APendingRunLongerThanTheLongestPieceIsSplitInOrder)
{
    Tables tables;
    FillExampleTables(tables);
    const std::string text = "0123456789 ZORBody, abcdefgh ZORFace";
    const Migration migration = MigrateWithLongestPiece(text, tables, 4, false);

    // "0123456789 " in pieces of 4, 4 and 3; ", abcdefgh " in 4, 4, 3.
    const std::vector<std::string> expected = {"0123", "4567", "89 ", "ZORI", "KRN",  "Body", ", ab",
                                               "cdef", "gh ",  "ZOR", "VRN",  "Face", ""};
    EXPECT_EQ(migration.CharsFrom(0), expected);
    // -1 marks the replacement pieces, which do not point into the text. ZORBody fills 11 to 17,
    // so the second run starts at 18 and its pieces at 18, 22 and 26; the empty rest points at the
    // NUL, index 36.
    const std::ptrdiff_t textIndexes[] = {0, 4, 8, -1, -1, -1, 18, 22, 26, -1, -1, -1, 36};
    ASSERT_EQ(migration._Pieces.size(), std::size(textIndexes));
    for (std::size_t index = 0; index < std::size(textIndexes); ++index)
        EXPECT_EQ(migration._Pieces[index]._TextIndex, textIndexes[index]) << "piece " << index;
    EXPECT_EQ(migration._Pieces[1]._Length, 4);
    EXPECT_EQ(migration._Pieces[2]._Length, 3);
    EXPECT_EQ(migration.Joined(), "0123456789 ZORIKRNBody, abcdefgh ZORVRNFace");
}

TEST(LongRunsTest, ARunOfExactlyTheLongestPieceIsOnePiece)
{
    Tables tables;
    FillExampleTables(tables);
    const Migration migration = MigrateWithLongestPiece("abcd ZORBody", tables, 5, false);
    ASSERT_FALSE(migration._Pieces.empty());
    EXPECT_EQ(migration._Pieces[0]._Chars, "abcd ");
    EXPECT_EQ(migration._Pieces[0]._Length, 5);
    EXPECT_EQ(migration._Pieces[1]._Chars, "ZORI");
}

TEST(LongRunsTest, TheRestKeepsItsOneCallUpToTheNul)
{
    Tables tables;
    FillExampleTables(tables);
    // ZORI, KRN and Body are pieces 0 to 2, so the rest is piece 3. Its 16 characters exceed the
    // limit of 2, but the length -1 carries no count that could overflow.
    const Migration migration = MigrateWithLongestPiece("ZORBody and a long rest", tables, 2, false);
    ASSERT_EQ(migration._Pieces.size(), 4u);
    EXPECT_EQ(migration._Pieces[3]._Chars, " and a long rest");
    EXPECT_EQ(migration._Pieces[3]._Length, -1);

    const Migration unchanged = MigrateWithLongestPiece("nothing to replace here", tables, 2, true);
    ASSERT_EQ(unchanged._Pieces.size(), 1u);
    EXPECT_EQ(unchanged._Pieces[0]._Length, -1);
}

}  // namespace
}  // namespace engine_test
