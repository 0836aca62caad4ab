// Trace_test.cpp - the traced migration against MigrateToItf: the same
// pieces, and replacements that, spliced into the source, give exactly the
// migrated text; each made by the rule, letter or record that it names.
#include "EngineHarness.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace engine_test {
namespace {

// Pairs a traced replacement with the output length at that moment. The end offset is what lets
// ExpectTraceAgreesWithMigration cut the new text out of the output, since the trace itself is
// only asked for the old text.
struct TracedReplacement {
    ZORKRNReplacement _Replacement;
    std::size_t _OutputEnd;  // the migrated text's length once it was handed over
};

// Filled by two callbacks during one migration: Append grows _Output, Collect reads its size. The
// replacements keep raw pointers into the source text, so that text must outlive the run wherever
// _pOld or _pOldEnd is read.
struct TracedRun {
    std::string _Output;
    std::vector<TracedReplacement> _Replacements;
    // Tells an unchanged text from an empty result: with the always-output flag 0, a migration
    // that replaces nothing makes no output call, and _Output stays empty although the text is
    // not.
    bool _Called = false;
};

// The output function takes no context argument, so Append finds its run here. It is set only
// while MigrateTraced is migrating; a call of Append at any other time would dereference null.
thread_local TracedRun* tRun = nullptr;

void Append(const char* iPiece, int iLength)
{
    tRun->_Called = true;
    // A negative length means the piece runs to its terminating NUL, as the last piece of a
    // migration does.
    tRun->_Output.append(iPiece, iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength));
}

void Collect(const ZORKRNReplacement& iReplacement, void* ioContext)
{
    auto* run = static_cast<TracedRun*>(ioContext);
    // Relies on the trace call coming after the replacement's own pieces were output, so that the
    // size is the end of the new text. For "p=new ZORBody;" it is 18: 2 for "p=" and 16 for
    // "ZORKRNCreateBody".
    run->_Replacements.push_back({iReplacement, run->_Output.size()});
}

TracedRun MigrateTraced(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode,
                        unsigned char iAlways)
{
    TracedRun run;
    tRun = &run;
    // Both callbacks must reach the same run: Append through tRun, Collect through the context
    // pointer.
    MigrateToItfWithTrace(iText.c_str(), iTables._NoSubst, iTables._Subst, &Append, iProtectedMode, iAlways,
                          &Collect, &run);
    tRun = nullptr;
    return run;
}

// Besides the example letters, one name without any prefix and one with HYD alone, so that the
// random texts also meet names that do not start with ZOR.
const char* const kLetters[] = {"ZORBody",  "ZORFace", "HYDBRSEdge", "ZORGMPlate",
                                "ZORShell", "Axle",    "HYDRim"};

void RegisterLetters()
{
    RegisterExampleLetters();
    // A function-local static runs the lambda once per program, however many tests call this, so
    // the two letters are added a single time.
    static const bool registered = [] {
        ZORKRNLetterAndItf::AddLetter("trace_test", "Axle", 4, 1, 0);
        ZORKRNLetterAndItf::AddLetter("trace_test", "HYDRim", 6, 0, 1);
        return true;
    }();
    ASSERT_TRUE(registered);
}

// Parts of names rather than whole names: joined at random they give real letters ("ZOR" +
// "Body"), creation names ("ZOR" + "Create" + "Face") and near misses such as "Body2".
const char* const kWords[] = {"ZOR",  "HYD",  "BRS",   "KRN",   "GM",   "Create", "Body",
                              "Face", "Edge", "Plate", "Shell", "Axle", "Rim",    "Alpha",
                              "Beta", "new",  "Get",   "x",     "2"};
// The blank stands twice to be drawn twice as often. The two entries with "new" put the keyword
// and its blanks before whatever fragment follows, which gives the new rule work.
const char* const kGaps[] = {" ",  " ", "\t", "\n",   "(",      ")",  "()",
                             "::", "*", ";",  "new ", "new\t ", "\"", "//"};

std::string RandomWord(std::mt19937& ioRandom)
{
    std::string word;
    const std::size_t parts = 1 + ioRandom() % 3;
    for (std::size_t part = 0; part < parts; ++part)
        word += kWords[ioRandom() % std::size(kWords)];
    return word;
}

std::string RandomText(std::mt19937& ioRandom)
{
    std::string text;
    // From 0 to 39 fragments, so the empty text occurs too. Two words may follow each other
    // without a gap and then form one longer word.
    const std::size_t fragments = ioRandom() % 40;
    for (std::size_t index = 0; index < fragments; ++index)
        text += ioRandom() % 2 == 0 ? RandomWord(ioRandom) : kGaps[ioRandom() % std::size(kGaps)];
    return text;
}

// Random records (keys and longer words behind them) and a random part of
// the letters not to substitute.
void FillRandomTables(std::mt19937& ioRandom, Tables& ioTables)
{
    const std::size_t records = ioRandom() % 8;
    for (std::size_t index = 0; index < records; ++index) {
        std::string word = RandomWord(ioRandom);
        // About a third of the keys run over a gap into a second word, such as "Alpha::Beta", so
        // that a match depends on the text behind the first word.
        if (ioRandom() % 3 == 0)
            word += kGaps[ioRandom() % std::size(kGaps)] + RandomWord(ioRandom);
        ioTables.AddSubst(word, RandomWord(ioRandom));
    }
    for (const char* letter : kLetters)
        if (ioRandom() % 4 == 0) {
            const std::string name(letter);
            // AddNoSubst looks a letter up by its cut name, which lacks a leading ZOR but keeps
            // other prefixes: "Body" for ZORBody, yet "HYDBRSEdge" in full. The letters must
            // therefore be registered before the tables are filled.
            ioTables.AddNoSubst(name.compare(0, 3, "ZOR") == 0 ? name.substr(3) : name);
        }
}

std::string OldText(const ZORKRNReplacement& iReplacement)
{
    return std::string(iReplacement._pOld, iReplacement._pOldEnd);
}

std::string CreationName(const std::string& iName, const ZORKRNLetterAndItf& iLetter,
                         unsigned char iProtectedMode)
{
    // Protected mode forces VRN even for a public letter. Outside it the letter decides: ZORBody
    // gives ZORKRNCreateBody, ZORFace gives ZORVRNCreateFace.
    const char* tag = (iProtectedMode != 0 || iLetter._Public == 0) ? "VRN" : "KRN";
    return std::string("ZOR") + tag + "Create" + (iName.compare(0, 3, "ZOR") == 0 ? iName.substr(3) : iName);
}

// What the named rule, letter or record makes of the replaced text, found
// without the scan: a record gives its new word; the new rule a creation
// name; the letter rule what migrating the word alone gives.
void ExpectMadeByWhatItNames(const std::string& iOld, const std::string& iNew,
                             const ZORKRNReplacement& iReplacement, const Tables& iTables,
                             unsigned char iProtectedMode)
{
    switch (iReplacement._Rule) {
        case ZORKRNSubstitutionRule:
            ASSERT_NE(iReplacement._pRecord, nullptr);
            EXPECT_EQ(iReplacement._pLetter, nullptr);
            // The old text is the whole key, not just its first word: all 9 characters of
            // "GetBody()". The winner lookup below gets the length of _Keyword1 instead and reads
            // the rest of the key from the source behind _pOld.
            EXPECT_EQ(iOld, static_cast<const char*>(iReplacement._pRecord->_WordToReplace));
            EXPECT_EQ(iNew, static_cast<const char*>(iReplacement._pRecord->_NewWord));
            // The export that tells callers the winner agrees with the rule.
            EXPECT_EQ(FindSubstitutionWinner(
                          iReplacement._pOld,
                          static_cast<std::size_t>(iReplacement._pRecord->_Keyword1.GetLengthInChar()),
                          iTables._Subst, iProtectedMode),
                      iReplacement._pRecord);
            break;
        case ZORKRNNewRule: {
            ASSERT_NE(iReplacement._pLetter, nullptr);
            ASSERT_EQ(iOld.compare(0, 3, "new"), 0);
            // The replaced stretch includes "new" and its blanks, so the class name starts at the
            // first other character from index 3 on: index 4 in "new ZORBody", 5 in "new\t
            // ZORBody".
            const std::size_t name = iOld.find_first_not_of(" \t", 3);
            ASSERT_NE(name, std::string::npos);
            EXPECT_EQ(iNew, CreationName(iOld.substr(name), *iReplacement._pLetter, iProtectedMode));
            break;
        }
        case ZORKRNLetterRule: {
            ASSERT_NE(iReplacement._pLetter, nullptr);
            const std::string cutName(static_cast<const char*>(iReplacement._pLetter->_ClassNameExcZOR));
            // Keeps the unsigned subtraction in the next check from wrapping when the old text is
            // shorter than the cut name.
            ASSERT_GE(iOld.size(), cutName.size());
            EXPECT_EQ(iOld.compare(iOld.size() - cutName.size(), cutName.size(), cutName), 0) << cutName;
            // Migrating the bare word reaches the letter rule again, because a record whose key is
            // that word would already have won in the full text.
            EXPECT_EQ(iNew, Migrated(iOld, iTables, iProtectedMode));
            break;
        }
        default:
            ADD_FAILURE() << "rule " << iReplacement._Rule;
    }
}

// The text of the word that found the letter, as the class-name analysis
// tells it (WordToRename's oMatched), against what the trace says.
void ExpectMatchedAsTheAnalysisTells(const ZORKRNReplacement& iReplacement)
{
    if (iReplacement._Rule != ZORKRNNewRule && iReplacement._Rule != ZORKRNLetterRule) {
        EXPECT_EQ(iReplacement._Matched, ZORKRNNoMatchedText);
        return;
    }
    std::string word = OldText(iReplacement);
    // The analysis takes a class name alone, so "new" and the blanks go first. The word must not
    // change after WordToRename, whose results point into its buffer.
    if (iReplacement._Rule == ZORKRNNewRule)
        word.erase(0, word.find_first_not_of(" \t", 3));
    const char *afterPrefix, *afterTag, *afterCreate, *matched;
    unsigned char interfaceName, isPublic;
    ASSERT_EQ(
        WordToRename(word.c_str(), afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic), 1)
        << word;
    // Compares positions, not characters. The whole word is tested first and so wins if
    // afterPrefix points to the same place. HYDBRSEdge matches whole, ZORFace after its prefix,
    // CreateBody after Create.
    const ZORKRNMatchedText expected = matched == word.c_str()  ? ZORKRNWholeWordMatched
                                       : matched == afterPrefix ? ZORKRNAfterPrefixMatched
                                                                : ZORKRNAfterCreateMatched;
    EXPECT_EQ(iReplacement._Matched, expected) << word;
}

// Splices the traced replacements into the source and checks each against
// the stretch of the migrated text that it stands for.
void ExpectTraceAgreesWithMigration(const std::string& iText, const TracedRun& iRun, const Tables& iTables,
                                    unsigned char iProtectedMode)
{
    const char* const text = iText.c_str();
    // sourceAt and outputAt move together: both stand just behind the last replacement, one in the
    // source and one in the migrated text.
    const char* sourceAt = text;
    std::size_t outputAt = 0;
    std::string spliced;
    for (const TracedReplacement& traced : iRun._Replacements) {
        const ZORKRNReplacement& replacement = traced._Replacement;
        // Replacements come in source order without overlapping; equality allows one to start
        // right where the last ended. The pointers are comparable only because iText is the very
        // string that was migrated.
        ASSERT_GE(replacement._pOld, sourceAt);
        ASSERT_GT(replacement._pOldEnd, replacement._pOld);
        ASSERT_LE(replacement._pOldEnd, text + iText.size());
        ExpectMatchedAsTheAnalysisTells(replacement);
        // The new rule looked at this word and left it alone. Neither position moves, so the word
        // counts as unchanged text before the next replacement; migrating it behind "new " must
        // change nothing either.
        if (replacement._Rule == ZORKRNNewRuleUnchanged) {
            EXPECT_EQ(replacement._pLetter, nullptr);
            const std::string newAndWord = "new " + OldText(replacement);
            EXPECT_EQ(Migrated(newAndWord, iTables, iProtectedMode), newAndWord);
            continue;
        }
        // Source characters between two replacements, which the output must hold unchanged. After
        // "p=new ZORBody" the source stands at 13 and the output at 18; "Alpha" at 14 leaves one
        // pending character, so its new text is output 19 to 24.
        const std::size_t pending = static_cast<std::size_t>(replacement._pOld - sourceAt);
        ASSERT_LE(outputAt + pending, traced._OutputEnd);
        const std::string newText =
            iRun._Output.substr(outputAt + pending, traced._OutputEnd - outputAt - pending);
        // Takes the gap from the source, not from the output, so a gap that the engine altered
        // shows up in the final comparison.
        spliced.append(sourceAt, pending);
        spliced += newText;
        ExpectMadeByWhatItNames(OldText(replacement), newText, replacement, iTables, iProtectedMode);
        sourceAt = replacement._pOldEnd;
        outputAt = traced._OutputEnd;
    }
    // Without an output call there is nothing to complete, and both strings stay empty. Otherwise
    // the source behind the last replacement runs unchanged to its NUL.
    if (iRun._Called)
        spliced += sourceAt;
    EXPECT_EQ(spliced, iRun._Output);
}

TEST(TraceTest, TracedReplacementsSplicedIntoTheSourceGiveTheMigratedText)
{
    RegisterLetters();
    // A fixed seed repeats the same rounds, so a failure reported by its round number comes up
    // again.
    std::mt19937 random(20261223);
    for (int round = 0; round < 1500; ++round) {
        Tables tables;
        FillRandomTables(random, tables);
        const std::string text = RandomText(random);
        for (unsigned char protectedMode : kFlagValues) {
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << " protected " << int(protectedMode) << ": " << text);
            const TracedRun traced = MigrateTraced(text, tables, protectedMode, 0);
            EXPECT_EQ(traced._Output, Migrate(text, tables, protectedMode, 0).Joined());
            ExpectTraceAgreesWithMigration(text, traced, tables, protectedMode);
            // A failed ASSERT inside a helper leaves only that helper, so the test itself has to
            // stop here, before later rounds bury the first failure.
            if (HasFailure())
                return;
        }
    }
}

TEST(TraceTest, NamesTheRuleAndWhatMadeEachReplacement)
{
    Tables tables;
    FillExampleTables(tables);
    const std::string text =
        "p=new ZORBody;Alpha::Beta x(ZORFace*) new Body GetBody() HYDBRSEdge CreateBody ZORCreateFace";
    const TracedRun traced = MigrateTraced(text, tables, 0, 0);
    ASSERT_EQ(
        traced._Output,
        "p=ZORKRNCreateBody;Omega::Beta x(ZORVRNFace*) new Body GetShape() ZORIVRNEdge ZORKRNCreateBody "
        "ZORVRNCreateFace");
    struct Expected {
        ZORKRNRule _Rule;
        const char* _Old;
        const char* _LetterOrWord;
        ZORKRNMatchedText _Matched;
    };
    // At "Alpha::Beta" the earlier record Alpha wins outside protected mode, and "::Beta" passes
    // through. "Body" behind "new" is traced without its keyword and names neither letter nor
    // record, hence the null.
    const Expected expected[] = {
        {ZORKRNNewRule, "new ZORBody", "ZORBody", ZORKRNAfterPrefixMatched},
        {ZORKRNSubstitutionRule, "Alpha", "Alpha", ZORKRNNoMatchedText},
        {ZORKRNLetterRule, "ZORFace", "ZORFace", ZORKRNAfterPrefixMatched},
        {ZORKRNNewRuleUnchanged, "Body", nullptr, ZORKRNNoMatchedText},
        {ZORKRNSubstitutionRule, "GetBody()", "GetBody()", ZORKRNNoMatchedText},
        {ZORKRNLetterRule, "HYDBRSEdge", "HYDBRSEdge", ZORKRNWholeWordMatched},
        {ZORKRNLetterRule, "CreateBody", "ZORBody", ZORKRNAfterCreateMatched},
        {ZORKRNLetterRule, "ZORCreateFace", "ZORFace", ZORKRNAfterCreateMatched},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same count.
    ASSERT_EQ(traced._Replacements.size(), std::size(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const ZORKRNReplacement& replacement = traced._Replacements[index]._Replacement;
        SCOPED_TRACE(expected[index]._Old);
        EXPECT_EQ(replacement._Rule, expected[index]._Rule);
        EXPECT_EQ(OldText(replacement), expected[index]._Old);
        EXPECT_EQ(replacement._Matched, expected[index]._Matched);
        if (replacement._pLetter != nullptr)
            EXPECT_STREQ(replacement._pLetter->_ClassName, expected[index]._LetterOrWord);
        else if (replacement._pRecord != nullptr)
            EXPECT_STREQ(replacement._pRecord->_WordToReplace, expected[index]._LetterOrWord);
        else
            EXPECT_EQ(expected[index]._LetterOrWord, nullptr);
    }
}

TEST(TraceTest, ProtectedModeTracesTheLastMatchingRecord)
{
    Tables tables;
    FillExampleTables(tables);
    const TracedRun traced = MigrateTraced("Alpha::Beta", tables, 1, 0);
    ASSERT_EQ(traced._Replacements.size(), 1u);
    // The source was a temporary string and is gone by now, so only the record may be read here,
    // not _pOld or _pOldEnd.
    EXPECT_STREQ(traced._Replacements[0]._Replacement._pRecord->_NewWord, "Gamma");
}

// The export of the rule's choice, for a word where the text goes on.
TEST(SubstitutionWinner, IsTheRecordTheRuleTakesThereOrNone)
{
    Tables tables;
    FillExampleTables(tables);
    struct Case {
        const char* _Text;
        std::size_t _WordLength;
        unsigned char _ProtectedMode;
        const char* _NewWord;  // of the winner, or null
    };
    // Where Alpha and Alpha::Beta both match, the mode picks the first or the last. In "Alpha x"
    // only Alpha matches, so protected mode gives Omega too. "GetBody x" lacks the "()" of its
    // key, and Beta is only the tail of one.
    const Case cases[] = {
        {"Alpha::Beta", 5, 0, "Omega"},    {"Alpha::Beta", 5, 1, "Gamma"}, {"Alpha x", 5, 1, "Omega"},
        {"GetBody()", 7, 0, "GetShape()"}, {"GetBody x", 7, 0, nullptr},   {"Beta", 4, 0, nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::Message() << row._Text << " protected " << int(row._ProtectedMode));
        const ZORKRNWordToReplace* const winner =
            FindSubstitutionWinner(row._Text, row._WordLength, tables._Subst, row._ProtectedMode);
        if (row._NewWord == nullptr) {
            EXPECT_EQ(winner, nullptr);
            continue;
        }
        ASSERT_NE(winner, nullptr);
        EXPECT_STREQ(winner->_NewWord, row._NewWord);
    }
}

}  // namespace
}  // namespace engine_test
