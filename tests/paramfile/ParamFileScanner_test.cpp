// Tests of the parameter-text scanner: what each line hands to the receiver,
// and which excerpt a broken line gives.
#include "ParamFileScanner.h"
#include "RecordingReceiver.h"
#include "ZORKRNItfTextUtilities.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Runs zorkrn::ScanParamText over texts held in memory and compares the calls written down by a
// RecordingReceiver, whether the scan broke, and the excerpt of the broken line. Scan makes one
// such run and packs the three results into a Scanned. Two tables, one of texts that scan to the
// end and one of broken texts, go through Scan in parameterized tests. The tests of field
// addresses and of carriage returns call the module directly, because they look at pointers and at
// a buffer edited in place.
struct Scanned {
    Calls calls;
    bool broken;
    std::string excerpt;  // what FillLine(excerpt start, 0) leaves in Line
};

Scanned Scan(const std::string& iText)
{
    // A new receiver for each scan, so the calls of an earlier text cannot mix with these.
    RecordingReceiver receiver;
    const zorkrn::ParamScanResult result = zorkrn::ScanParamText(iText.c_str(), receiver);
    // The calls are copied because the receiver ends with this function. The excerpt stays empty
    // for a text without a syntax error, so it means something only when broken is true.
    Scanned scanned{receiver._Calls, result.IsSyntaxError(), ""};
    if (scanned.broken) {
        // FillLine leaves its result in the shared Line, so it is copied at once, before another
        // call can replace it. The scanned text belongs to the caller and still exists here.
        FillLine(result._pExcerptStart, 0);
        scanned.excerpt = Line;
    }
    return scanned;
}

// One text with all five sections, so that a header is also seen to end the section before it.
TEST(ParamFileScanner, ReadsTheSmallFileLineByLine)
{
    // The comment line, the empty line, the tab and the trailing comment must leave no trace in
    // the calls.
    const std::string text =
        "// tables for the body classes\n"
        "[framework]\n"
        "Alpha Beta Gamma+Delta\n"
        "\n"
        "[interfaced]\n"
        "ZORBody Public\n"
        "ZORFace\tProtected // the face\n"
        "[renamed]\n"
        "ZOREdge Protected\n"
        "[letter_no_subst]\n"
        "ZORBody\n"
        "[subst]\n"
        "GetBody() GetShape()\n";
    const Scanned scanned = Scan(text);
    EXPECT_FALSE(scanned.broken);
    // The two flags of a letter come from different places: the first is 1 under [interfaced] and
    // 0 under [renamed], the second is 1 for Public and 0 for Protected. ZORFace under
    // [interfaced] with Protected therefore gives 1 0.
    EXPECT_EQ(scanned.calls,
              (Calls{"framework Alpha|Beta|Gamma+Delta", "letter ZORBody 1 1", "letter ZORFace 1 0",
                     "letter ZOREdge 0 0", "nosubst ZORBody", "subst GetBody()|GetShape()"}));
}

// A receiver gets a pointer and a length into the caller's buffer, not a copy, so fields are valid
// only as long as the text is. The test compares addresses, since equal characters would not prove
// this.
TEST(ParamFileScanner, HandsOverPointersIntoTheTextItself)
{
    const std::string text = "[subst]\nAlpha::Beta Gamma\n[framework]\nA B +C\n";
    RecordingReceiver receiver;
    ASSERT_FALSE(zorkrn::ScanParamText(text.c_str(), receiver).IsSyntaxError());
    // Two fields of [subst] and three of [framework]. The assertion stops the test on another
    // count, which keeps the loop inside the five expected offsets.
    ASSERT_EQ(receiver._FieldStarts.size(), 5u);
    // "[subst]" and its newline take 8 characters, so Alpha::Beta starts at 8; its 11 characters
    // and a blank put Gamma at 20. The framework header starts at 26 and takes 12 with its
    // newline, which puts A at 38, B at 40 and +C at 42.
    const size_t expectedOffsets[] = {8, 20, 38, 40, 42};
    for (size_t i = 0; i < receiver._FieldStarts.size(); ++i)
        EXPECT_EQ(receiver._FieldStarts[i], text.c_str() + expectedOffsets[i]) << "field " << i;
}

// ---------------------------------------------------------------------------
// Texts that scan to the end
// ---------------------------------------------------------------------------

struct GoodCase {
    // Becomes the last part of the test name, so it must be unique in its table and hold only
    // characters that GoogleTest accepts in names.
    const char* name;
    std::string text;
    // The expected calls in the order of the entries; empty when the text has nothing to hand
    // over.
    Calls calls;
};

// GoogleTest finds this overload through the namespace of the type and prints the name. Without it
// a failure would show the bytes of the struct.
void PrintTo(const GoodCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class ScansToTheEnd : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ScansToTheEnd, WithTheseCalls)
{
    const Scanned scanned = Scan(GetParam().text);
    // The excerpt is added to the message so that an unexpected syntax error shows which line
    // caused it.
    EXPECT_FALSE(scanned.broken) << "excerpt: " << scanned.excerpt;
    EXPECT_EQ(scanned.calls, GetParam().calls);
}

// As long as a first field may be. The broken table appends one more k to get the shortest field
// that is refused.
const std::string k1000(1000, 'k');

INSTANTIATE_TEST_SUITE_P(
    Cases, ScansToTheEnd,
    ::testing::Values(
        // Nothing to hand over.
        GoodCase{"EmptyText", "", {}},
        GoodCase{"BlankLinesAndComments", "\n \t\n// line\n/* block\n over lines */\n\t// more", {}},
        GoodCase{"UnterminatedBlockCommentIsAccepted", "[subst]\n/* open\nA B\n", {}},
        GoodCase{"SlashStarSlashLeavesTheCommentOpen", "/*/ [subst]\nA B\n", {}},
        GoodCase{"StarsBeforeTheClosingSlash", "/***/\n[letter_no_subst]\nA\n", {"nosubst A"}},
        GoodCase{"StarNewlineSlashDoesNotClose", "/* *\n/ [subst]\nA B\n", {}},
        GoodCase{"AnyCharacterInsideComments", "/* \r ] + \xc8 [ */\n// \r ] \xc8\n", {}},
        // Sections and headers.
        GoodCase{"BracketAsFirstCharacter", "[letter_no_subst]\nA", {"nosubst A"}},
        GoodCase{"UnknownHeaderKeepsTheSection", "[letter_no_subst]\n[other]\nA\n", {"nosubst A"}},
        GoodCase{"SectionNamesAreCaseSensitive", "[letter_no_subst]\n[Subst]\nA\n", {"nosubst A"}},
        GoodCase{"HeadersRepeatInAnyOrder",
                 "[subst]\nA B\n[letter_no_subst]\nC\n[subst]\nD E\n",
                 {"subst A|B", "nosubst C", "subst D|E"}},
        GoodCase{"CommentsAndBlanksAfterAHeader", "[letter_no_subst] \t/* c */ // d\nA\n", {"nosubst A"}},
        GoodCase{"HeaderAfterALineComment", "// c\n[letter_no_subst]\nA\n", {"nosubst A"}},
        GoodCase{"HeaderAfterAMultiLineComment", "/* a\n*/\n[letter_no_subst]\nA\n", {"nosubst A"}},
        // [framework]
        GoodCase{"FrameworkThreeWords", "[framework]\nA  B\tC\n", {"framework A|B|C"}},
        GoodCase{"FrameworkPlusSignsInTheThird", "[framework]\nA B C+D+E\n", {"framework A|B|C+D+E"}},
        GoodCase{"FrameworkThirdTouchesTheSecond", "[framework]\nA B+C\n", {"framework A|B|+C"}},
        GoodCase{"FrameworkThirdOfPlusSigns", "[framework]\nA B ++\n", {"framework A|B|++"}},
        // [interfaced] and [renamed]
        GoodCase{"RenamedPublic", "[renamed]\nZOREdge Public\n", {"letter ZOREdge 0 1"}},
        GoodCase{
            "InterfacedTabProtectedAtTheEnd", "[interfaced]\nZORFace\tProtected", {"letter ZORFace 1 0"}},
        GoodCase{"CommentsAfterTheVisibility",
                 "[interfaced]\nA Public/* c */ // d\nB Protected//e\n",
                 {"letter A 1 1", "letter B 1 0"}},
        // [letter_no_subst]
        GoodCase{"NoSubstName", "[letter_no_subst]\nZORBody // why\n", {"nosubst ZORBody"}},
        // [subst]
        GoodCase{"SubstFieldsKeepOperators", "[subst]\np->Get( q::R[]*/x\n", {"subst p->Get(|q::R[]*/x"}},
        GoodCase{"SubstReplacementMayOpenAComment", "[subst]\nA //text\n", {"subst A|//text"}},
        GoodCase{"SubstReplacementMayBeginWithAnyCharacter", "[subst]\nA ]x\n", {"subst A|]x"}},
        GoodCase{"SubstLoneCarriageReturnJoinsTheReplacement", "[subst]\nA B\r", {"subst A|B\r"}},
        GoodCase{"SubstAtTheEndOfTheText", "[subst]\nA B", {"subst A|B"}},
        // The 1000-character limit of a first field.
        GoodCase{"FirstFieldOf1000", "[letter_no_subst]\n" + k1000 + "\n", {"nosubst " + k1000}},
        GoodCase{
            "SubstCountsOnlyTheKeywordRun", "[subst]\n" + k1000 + "::x y\n", {"subst " + k1000 + "::x|y"}}),
    [](const ::testing::TestParamInfo<GoodCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Broken texts: the calls made before the error, and the excerpt
// ---------------------------------------------------------------------------

struct BrokenCase {
    const char* name;
    std::string text;
    // The calls made before the error. An entry is handed over once its fields are read, so a line
    // that breaks further on has already given its call.
    Calls calls;
    // The text shown for the error, with the newline of its line unless the text ends first or the
    // line is too long.
    std::string excerpt;
};

void PrintTo(const BrokenCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class StopsAtASyntaxError : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(StopsAtASyntaxError, WithThisExcerpt)
{
    const Scanned scanned = Scan(GetParam().text);
    EXPECT_TRUE(scanned.broken);
    // Checked as well as the excerpt, so that a scan which goes on after the error, or drops an
    // entry read before it, fails.
    EXPECT_EQ(scanned.calls, GetParam().calls);
    EXPECT_EQ(scanned.excerpt, GetParam().excerpt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopsAtASyntaxError,
    ::testing::Values(
        // Entries without a section.
        BrokenCase{"EntryBeforeAnyHeader", "ZORBody\n", {}, "ZORBody\n"},
        BrokenCase{"EntryAfterOnlyUnknownHeaders", "[other]\n[Subst]\nA B\n", {}, "A B\n"},
        // The first column.
        BrokenCase{"IndentedEntry", "[subst]\n A B\n", {}, " A B\n"},
        BrokenCase{"IndentedHeader", "\t[subst]\n", {}, "\t[subst]\n"},
        BrokenCase{"EntryAfterABlockComment", "[letter_no_subst]\n/* c */A\n", {}, "/* c */A\n"},
        BrokenCase{"HeaderAfterABlockComment", "/* c */[subst]\n", {}, "/* c */[subst]\n"},
        BrokenCase{"HeaderAfterACommentThatSpansLines", "/* a\n */[subst]\n", {}, " */[subst]\n"},
        BrokenCase{"ErrorWhereABlockCommentCloses",
                   "[subst]\nA B /* one\ntwo */ x\nC D\n",
                   {"subst A|B"},
                   "two */ x\n"},
        // Headers.
        BrokenCase{"BlankInsideTheBrackets", "[ subst]\n", {}, "[ subst]\n"},
        BrokenCase{"BlankBeforeTheClosingBracket", "[subst ]\n", {}, "[subst ]\n"},
        BrokenCase{"EmptyBrackets", "[]\n", {}, "[]\n"},
        BrokenCase{"MissingClosingBracket", "[subst\nA B\n", {}, "[subst\n"},
        BrokenCase{"NonKeywordCharacterInTheName", "[letter-no-subst]\n", {}, "[letter-no-subst]\n"},
        BrokenCase{"WordAfterAHeader", "[subst] x\n", {}, "[subst] x\n"},
        BrokenCase{"SecondClosingBracket", "[subst]]\n", {}, "[subst]]\n"},
        // [interfaced] and [renamed]
        BrokenCase{"VisibilityInSmallLetters", "[interfaced]\nA public\n", {}, "A public\n"},
        BrokenCase{"VisibilityWithMoreKeywordCharacters", "[renamed]\nA Publicly\n", {}, "A Publicly\n"},
        BrokenCase{"VisibilityMissing", "[interfaced]\nA \n", {}, "A \n"},
        BrokenCase{"NoBlankBeforeTheVisibility", "[interfaced]\nA\n", {}, "A\n"},
        BrokenCase{"CommentBetweenTheFields", "[interfaced]\nA /* c */ Public\n", {}, "A /* c */ Public\n"},
        BrokenCase{"WordAfterTheVisibility", "[interfaced]\nA Public B\n", {"letter A 1 1"}, "A Public B\n"},
        // [letter_no_subst]
        BrokenCase{"TwoNames", "[letter_no_subst]\nA B\nC\n", {"nosubst A"}, "A B\n"},
        BrokenCase{"SlashThatOpensNoComment", "[letter_no_subst]\nA /x\n", {"nosubst A"}, "/x\n"},
        BrokenCase{"SlashAtTheEndOfTheText", "[letter_no_subst]\nA /", {"nosubst A"}, "/"},
        // [subst]
        BrokenCase{"ThreeWords", "[subst]\nA B C\n", {"subst A|B"}, "A B C\n"},
        BrokenCase{"WordThenBlanksOnly", "[subst]\nA  \t\n", {}, "A  \t\n"},
        BrokenCase{"WordAlone", "[subst]\nA\n", {}, "A\n"},
        BrokenCase{"WordAloneAtTheEnd", "[subst]\nA", {}, "A"},
        BrokenCase{"SlashesThenAWord", "[subst]\nA // text\n", {"subst A|//"}, "A // text\n"},
        // [framework]
        BrokenCase{"FrameworkTwoWords", "[framework]\nA B\n", {}, "A B\n"},
        BrokenCase{"FrameworkTwoWordsAndBlanks", "[framework]\nA B  \n", {}, "A B  \n"},
        BrokenCase{"FrameworkOneWord", "[framework]\nA\n", {}, "A\n"},
        BrokenCase{"FrameworkNoBlankAfterTheFirst", "[framework]\nA+B C\n", {}, "A+B C\n"},
        BrokenCase{"FrameworkBadThird", "[framework]\nA B C-D\n", {"framework A|B|C"}, "A B C-D\n"},
        // The 1000-character limit of a first field.
        BrokenCase{"FirstFieldOf1001", "[letter_no_subst]\n" + k1000 + "k\n", {}, k1000},
        BrokenCase{"SubstKeywordRunOf1001", "[subst]\n" + k1000 + "k::x y\n", {}, k1000},
        // Characters that stand nowhere outside comments.
        BrokenCase{"CarriageReturn", "[letter_no_subst]\nA\r\n", {"nosubst A"}, "A\r\n"},
        BrokenCase{"ClosingBracket", "]\n", {}, "]\n"},
        BrokenCase{"PlusSign", "[letter_no_subst]\nA +\n", {"nosubst A"}, "A +\n"},
        BrokenCase{"Star", "*/\n", {}, "*/\n"}, BrokenCase{"HighCharacter", "\xc8\n", {}, "\xc8\n"},
        BrokenCase{"ErrorOnTheLastLineWithoutNewline", "[subst]\nA B\nC", {"subst A|B"}, "C"},
        BrokenCase{"ErrorLineAfterAnEarlierLine", "[subst]\nA B\n+\nC D\n", {"subst A|B"}, "+\n"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Carriage returns before newlines
// ---------------------------------------------------------------------------

struct LineEndCase {
    const char* name;
    std::string text;
    // What must stand in the first characters of the buffer, as many as the returned length says.
    std::string expected;
};

void PrintTo(const LineEndCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class DropsCarriageReturns : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(DropsCarriageReturns, OnlyBeforeANewline)
{
    // The extra character also makes the string non-empty, so &text[0] points at a real character
    // in the Empty case.
    std::string text = GetParam().text + "#";  // a guard behind the length
    // Taken from the parameter and not from text, so the guard is not counted.
    const int length = static_cast<int>(GetParam().text.size());
    // Works in place and returns the new length. The string object keeps its old size, so only the
    // first kept characters are compared.
    const int kept = zorkrn::DropCarriageReturnsBeforeNewlines(&text[0], length);
    EXPECT_EQ(text.substr(0, static_cast<size_t>(kept)), GetParam().expected);
    EXPECT_EQ(text.back(), '#');
}

// CrLfLines shrinks from 14 characters to 12. In "A\r\r\n" the first carriage return stands before
// another one and not before a newline, so it stays, and 4 characters become 3. In "A\r" the next
// character is the guard, so nothing is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, DropsCarriageReturns,
                         ::testing::Values(LineEndCase{"Empty", "", ""},
                                           LineEndCase{"CrLfLines", "[subst]\r\nA B\r\n", "[subst]\nA B\n"},
                                           LineEndCase{"LoneCarriageReturnStays", "A\rB\r", "A\rB\r"},
                                           LineEndCase{"OnlyTheLastOfTwoCarriageReturns", "A\r\r\n", "A\r\n"},
                                           LineEndCase{"NewlineCarriageReturnStays", "A\n\rB", "A\n\rB"},
                                           LineEndCase{"CarriageReturnAtTheLengthStays", "A\r", "A\r"}),
                         [](const ::testing::TestParamInfo<LineEndCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(DropCarriageReturnsBeforeNewlines, LooksNoFurtherThanTheLength)
{
    // An array and not a pointer to a literal, because the function may write to it. The length 2
    // covers A and the carriage return; the newline at index 2 lies behind it and must not be
    // taken into account.
    char text[] = "A\r\n";
    EXPECT_EQ(zorkrn::DropCarriageReturnsBeforeNewlines(text, 2), 2);
    EXPECT_STREQ(text, "A\r\n");
}

}  // namespace
