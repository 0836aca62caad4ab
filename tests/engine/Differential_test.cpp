// Differential_test.cpp - the engine against the plain reference migration,
// on random texts made of the fragments that the rules look at.
#include "EngineHarness.h"
#include "ReferenceMigration.h"

#include "ZORKRNLetterAndItf.h"

#include <gtest/gtest.h>

#include <random>

namespace engine_test {
namespace {

// Builds random texts from these fragments, migrates each one with the engine and with the
// reference, and requires the same pieces in the same order, down to length and text offset. Both
// sides are recorded through RecordPieces, so their offsets count from the same text. The result
// of MigrationChangesText is checked against the reference as well. An entry listed twice, such as
// "new" or the blank, is drawn twice as often.
const char* const kFragments[] = {
    "ZOR",   "HYD",   "BRS",   "GM",   "KRN",  "VRN",   "Create", "I",     "Body",    "Face",   "Edge",
    "Plate", "Shell", "Wheel", "Rim",  "Axle", "new",   "new",    " ",     " ",       "\t",     "\n",
    "(",     ")",     "::",    "*",    ";",    "Alpha", "Beta",   "Gamma", "GetBody", "()",     "x",
    "2",     "_",     "\xC8",  "\xFF", "\r",   "Make",  "\"",     "//",    "new ",    "new\t ",
};

// Draws 0 to 59 fragments, so the empty text occurs too. The long run is 4097 to 4106 characters
// (7 of ZORBody and 4090 to 4099 of y) and may land inside another word or at either end.
std::string RandomText(std::mt19937& ioRandom)
{
    std::string text;
    const std::size_t fragments = ioRandom() % 60;
    for (std::size_t index = 0; index < fragments; ++index)
        text += kFragments[ioRandom() % std::size(kFragments)];
    // Now and then a word too long for the word buffer.
    if (ioRandom() % 50 == 0)
        text.insert(ioRandom() % (text.size() + 1), "ZORBody" + std::string(4090 + ioRandom() % 10, 'y'));
    return text;
}

// A failed ASSERT leaves only this function, so the caller must ask HasFatalFailure to stop. The
// sizes are compared first because the loop indexes both vectors with one counter.
void ExpectSamePieces(const Migration& iEngine, const Migration& iReference, const std::string& iText)
{
    ASSERT_EQ(iEngine._Pieces.size(), iReference._Pieces.size()) << iText;
    for (std::size_t index = 0; index < iEngine._Pieces.size(); ++index) {
        const Piece& engine = iEngine._Pieces[index];
        const Piece& reference = iReference._Pieces[index];
        ASSERT_EQ(engine._Chars, reference._Chars) << iText << " piece " << index;
        ASSERT_EQ(engine._Length, reference._Length) << iText << " piece " << index;
        ASSERT_EQ(engine._TextIndex, reference._TextIndex) << iText << " piece " << index;
    }
}

TEST(DifferentialTest, EngineHandsOverWhatThePlainMigrationDoes)
{
    Tables tables;
    FillExampleTables(tables);
    // Letters of this test only: a tagged cut name, a bare HYD name, and a
    // name without prefix that only its Create marker can find.
    static const bool registered = [] {
        // The letter table is process-wide; as the initialiser of a static, this runs once even if
        // the test is repeated in one process.
        ZORKRNLetterAndItf::AddLetter("differential", "ZORKRNWheel", 11, 0, 1);
        ZORKRNLetterAndItf::AddLetter("differential", "HYDRim", 6, 1, 1);
        ZORKRNLetterAndItf::AddLetter("differential", "Axle", 4, 1, 0);
        return true;
    }();
    ASSERT_TRUE(registered);
    tables.AddSubst("Make(ZOR", "Build(");
    // Shares the key Alpha with two example records and so becomes the third in their chain,
    // behind Alpha and Alpha::Beta.
    tables.AddSubst("Alpha::Beta::Gamma", "Delta");
    tables.AddSubst("new", "NEW");
    tables.AddSubst("ZORBody::", "Corpus::");
    tables.AddSubst("Gamma", "Gamma");  // a change that changes nothing

    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(20261222);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random);
        for (unsigned char protectedMode : kFlagValues)
            for (unsigned char always : kFlagValues) {
                const Migration engine = Migrate(text, tables, protectedMode, always);
                const Migration reference =
                    RecordPieces(text, [&](const char* iChars, OutputFunction iOutput) {
                        ReferenceMigrateToItf(iChars, tables._NoSubst, tables._Subst, iOutput, protectedMode,
                                              always);
                    });
                ExpectSamePieces(engine, reference, text);
                if (HasFatalFailure())
                    return;
                // Only with the always-output flag do the joined pieces give the whole migrated
                // text. Without it an unchanged text yields no piece, and the empty join would
                // look like a change.
                if (always == 1) {
                    ASSERT_EQ(MigrationChangesText(text.c_str(), text.size(), tables._NoSubst, tables._Subst,
                                                   protectedMode) != 0,
                              reference.Joined() != text)
                        << text;
                }
            }
    }
}

}  // namespace
}  // namespace engine_test
