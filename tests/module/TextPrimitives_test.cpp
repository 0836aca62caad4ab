// Tests of the text primitives: FillLine, the keyword class, the cursor
// operations, the visibility test and the exported constants.
#include "ZORKRNItfTextUtilities.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Line has one byte more than LineSize, so a copy of 1000 characters still has room for its NUL at
// index 1000.
TEST(Constants, HaveTheirValues)
{
    EXPECT_EQ(LineSize, 1000);
    EXPECT_EQ(sizeof Line, 1001u);
    EXPECT_STREQ(PublicStr, "Public");
    EXPECT_EQ(PublicStrLength, 6);
    EXPECT_STREQ(ProtectedStr, "Protected");
    EXPECT_EQ(ProtectedStrLength, 9);
}

struct FillLineCase {
    const char* name;
    std::string text;
    // The cases take zero, a negative count and anything above 1000 as 1000.
    int count;
    std::string expected;  // what Line holds up to its NUL
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. A failure then shows the case's name instead of a dump of its members.
void PrintTo(const FillLineCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class FillLineTest : public ::testing::TestWithParam<FillLineCase> {};

TEST_P(FillLineTest, CopiesUpToNewlineNulOrLimit)
{
    const FillLineCase& c = GetParam();
    // Line is one global buffer shared by the tests. Filling it with '#' makes sure that a NUL
    // found afterwards was written by this call and is not left from an earlier one.
    std::memset(Line, '#', sizeof Line);
    FillLine(c.text.c_str(), c.count);
    EXPECT_EQ(std::string(Line), c.expected);
    EXPECT_EQ(Line[c.expected.size()], '\0');
}

// Longer than the limit of 1000, so the copy has to be cut by the limit and not by the end of the
// text.
const std::string k1500(1500, 'x');

// A newline counts towards the limit: in "abc\nd" a count of 4 still takes it, while a count of 3
// ends just before it. The lambda makes each case's name part of the test's name, so names must be
// unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillLineTest,
    ::testing::Values(FillLineCase{"NewlineIsKept", "ab\ncd", 0, "ab\n"},
                      FillLineCase{"CountCuts", "abcd", 2, "ab"},
                      FillLineCase{"CountBeyondTextStopsAtNul", "abcd", 50, "abcd"},
                      FillLineCase{"CountZeroMeans1000", k1500, 0, k1500.substr(0, 1000)},
                      FillLineCase{"NegativeCountMeans1000", k1500, -5, k1500.substr(0, 1000)},
                      FillLineCase{"LargeCountMeans1000", k1500, 5000, k1500.substr(0, 1000)},
                      FillLineCase{"Exactly1000", k1500, 1000, k1500.substr(0, 1000)},
                      FillLineCase{"NewlineAtTheLimitIsStored", "abc\nd", 4, "abc\n"},
                      FillLineCase{"NewlineBehindTheLimitIsNot", "abc\nd", 3, "abc"},
                      FillLineCase{"CarriageReturnDoesNotEnd", "a\rb\nc", 0, "a\rb\n"},
                      FillLineCase{"EmptyText", "", 0, ""}),
    [](const ::testing::TestParamInfo<FillLineCase>& i) { return std::string(i.param.name); });

// The character that ends the copy is itself stored, and a NUL follows it. For an empty text that
// character is the text's own NUL, so two bytes are written and index 2 keeps its '#'.
TEST(FillLine, EmptyTextStoresTheTerminatorAndANul)
{
    std::memset(Line, '#', sizeof Line);
    FillLine("", 0);
    EXPECT_EQ(Line[0], '\0');
    EXPECT_EQ(Line[1], '\0');
    EXPECT_EQ(Line[2], '#');
}

TEST(FillLine, NeverWritesPastIndex1000)
{
    std::memset(Line, '#', sizeof Line);
    FillLine(k1500.c_str(), 0);
    EXPECT_EQ(Line[999], 'x');
    EXPECT_EQ(Line[1000], '\0');
}

// A readable page followed by one that faults when read: a text placed so
// that its last character is the page's last byte shows that nothing behind
// that character is read.
class GuardedPage {
public:
    // Protection works on whole pages, so the size is asked from the system at run time. _pPages
    // is set in the body, once _Size is known.
    GuardedPage() : _Size(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        // Both pages come from one mapping, which guarantees that the second directly follows the
        // first.
        void* const pages =
            mmap(nullptr, 2 * _Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // MAP_FAILED is not a null pointer. Turning it into one lets Ready and the destructor test
        // for a single value.
        _pPages = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        // Without the protection a read too far would go unnoticed and the tests would pass for
        // nothing. A failed mprotect therefore gives up the mapping, and Ready answers false.
        if (_pPages != nullptr && mprotect(_pPages + _Size, _Size, PROT_NONE) != 0) {
            munmap(_pPages, 2 * _Size);
            _pPages = nullptr;
        }
    }
    ~GuardedPage()
    {
        if (_pPages != nullptr)
            munmap(_pPages, 2 * _Size);
    }
    // To be asserted before PlaceAtTheEnd, which computes from _pPages without testing it.
    bool Ready() const { return _pPages != nullptr; }
    // iText's characters, none added, ending at the readable page's end.
    const char* PlaceAtTheEnd(const std::string& iText)
    {
        // With a page of 4096 bytes, a text of 10 starts at offset 4086 and its last character
        // lies at 4095. The text must not be longer than a page, or the start would fall before
        // the mapping.
        char* const start = _pPages + _Size - iText.size();
        std::memcpy(start, iText.data(), iText.size());
        return start;
    }

private:
    std::size_t _Size;
    char* _pPages;
};

TEST(FillLine, ReadsNothingBehindTheNewlineOrNulThatEndsTheCopy)
{
    GuardedPage page;
    ASSERT_TRUE(page.Ready());
    // Every place of the stop within and around a round of four characters,
    // and limits below, at and above the stop.
    for (char stop : {'\n', '\0'}) {
        for (std::size_t before = 0; before <= 9; ++before) {
            const std::string text = std::string(before, 'a') + stop;
            // No count here cuts the text before its stop. With before = 2 the text has 3 bytes
            // and the counts are 0 (taken as 1000), 3, 6 and 1000, so the same result is expected
            // for each.
            for (int count : {0, static_cast<int>(before) + 1, static_cast<int>(before) + 4, 1000}) {
                std::memset(Line, '#', sizeof Line);
                FillLine(page.PlaceAtTheEnd(text), count);
                // Compared by length, because the stop may be a NUL, which a string built from
                // Line alone would drop.
                EXPECT_EQ(std::string(Line, text.size()), text) << before << " " << count;
                EXPECT_EQ(Line[text.size()], '\0') << before << " " << count;
            }
        }
    }
}

// The text has neither newline nor NUL, so the count alone can end the copy. With count 4 the
// fifth character would lie in the protected page: the limit has to be tested before the next
// character is read.
TEST(FillLine, ReadsNothingBehindTheLimit)
{
    GuardedPage page;
    ASSERT_TRUE(page.Ready());
    for (int count = 1; count <= 9; ++count) {
        const std::string text(static_cast<std::size_t>(count), 'b');
        std::memset(Line, '#', sizeof Line);
        FillLine(page.PlaceAtTheEnd(text), count);
        EXPECT_EQ(std::string(Line), text) << count;
    }
}

TEST(SkipWord, ReadsNothingBehindTheCharacterThatEndsTheWord)
{
    GuardedPage page;
    ASSERT_TRUE(page.Ready());
    for (std::size_t length = 0; length <= 9; ++length) {
        // Neither character belongs to a word, and each is the last readable byte. SkipWord may
        // look at it but not beyond, also where the word is empty and the cursor has to stay.
        for (char end : {'\0', '-'}) {
            const std::string text = std::string(length, 'w') + end;
            const char* const start = page.PlaceAtTheEnd(text);
            const char* cursor = start;
            SkipWord(cursor);
            EXPECT_EQ(cursor - start, static_cast<std::ptrdiff_t>(length)) << length;
        }
    }
}

// The function is held to exactly 1 or 0, so its results can be summed: 10 digits, 52 letters and
// the underscore make 63. Where char is signed, codes from 128 on arrive as negative values and
// must still give 0.
TEST(IsAKeywordChar, HoldsExactlyTheSixtyThreeCharacters)
{
    int count = 0;
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool expected = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                              (code >= 'a' && code <= 'z') || code == '_';
        EXPECT_EQ(IsAKeywordChar(c), expected ? 1 : 0) << "code " << code;
        count += IsAKeywordChar(c);
    }
    EXPECT_EQ(count, 63);
    // The lexer's IsIdentifierChar is expected to accept '$' and bytes from 0x80 on, so the two
    // classes cannot stand in for each other.
    EXPECT_EQ(IsAKeywordChar('$'), 0);
    EXPECT_EQ(IsAKeywordChar('-'), 0);
    EXPECT_EQ(IsAKeywordChar(static_cast<char>(200)), 0);
}

using Skip = void (*)(const char*&);

struct SkipCase {
    const char* name;
    Skip skip;
    const char* text;
    // Bytes from the start of the text to where the cursor must stop; 0 means that it stays.
    std::size_t expectedOffset;
};

void PrintTo(const SkipCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class CursorTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(CursorTest, MovesForwardOverItsClass)
{
    const SkipCase& c = GetParam();
    const char* cursor = c.text;
    c.skip(cursor);
    EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.expectedOffset);
}

// A carriage return stops SkipSpaces but is passed by SkipNonSpaces, so it counts as a non-space.
// Bytes above 127 are no word characters: they end a word, and SkipNonWord goes over them, as in "
// ::(\xE9x", where five bytes precede the x.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorTest,
    ::testing::Values(SkipCase{"SpacesOverBlanks", SkipSpaces, " \t x", 3},
                      SkipCase{"SpacesStopAtNewline", SkipSpaces, "  \nx", 2},
                      SkipCase{"SpacesStopAtCarriageReturn", SkipSpaces, " \rx", 1},
                      SkipCase{"SpacesStopAtNul", SkipSpaces, "  ", 2},
                      SkipCase{"NonSpacesPassCarriageReturn", SkipNonSpaces, "ab\rc\td", 4},
                      SkipCase{"NonSpacesStopAtTab", SkipNonSpaces, "ab\tc", 2},
                      SkipCase{"NonSpacesStopAtNewline", SkipNonSpaces, "a:b\nc", 3},
                      SkipCase{"NonSpacesStopAtSpace", SkipNonSpaces, "a() b", 3},
                      SkipCase{"NonSpacesPassFormFeedAndVerticalTab", SkipNonSpaces, "\f\v x", 2},
                      SkipCase{"NonSpacesStopAtNul", SkipNonSpaces, "abc", 3},
                      SkipCase{"WordOverKeywordCharacters", SkipWord, "Zor_9x-y", 6},
                      SkipCase{"WordStaysOnHyphen", SkipWord, "-abc", 0},
                      SkipCase{"WordStopsAtHighByte", SkipWord, "ab\xC3\xA9", 2},
                      SkipCase{"NonWordToNextWord", SkipNonWord, " ::(\xE9x", 5},
                      SkipCase{"NonWordStaysOnWord", SkipNonWord, "x", 0},
                      SkipCase{"NonWordStaysOnNul", SkipNonWord, "", 0},
                      SkipCase{"NonWordStopsAtNul", SkipNonWord, ";;", 2}),
    [](const ::testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

struct VisibilityCase {
    const char* name;
    const char* text;
    int length;
    unsigned char expectedResult;
    // Since 7 is neither of the values the function stores, a flag left alone can be told from one
    // that was set.
    unsigned char expectedFlag;  // the flag starts at 7
};

void PrintTo(const VisibilityCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class VisibilityTest : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(VisibilityTest, RecognisesTheTwoWords)
{
    const VisibilityCase& c = GetParam();
    unsigned char flag = 7;
    EXPECT_EQ(SetPubItfOrProItf(c.text, c.length, flag), c.expectedResult);
    EXPECT_EQ(flag, c.expectedFlag);
}

// The result tells whether a word was recognised, and the flag tells which: 1 for Public, 0 for
// Protected. Length and characters must both fit, so "Public" with length 7 fails, while
// "PublicPlate" with length 6 passes because just its first six characters count.
INSTANTIATE_TEST_SUITE_P(Cases, VisibilityTest,
                         ::testing::Values(VisibilityCase{"Public", "Public", 6, 1, 1},
                                           VisibilityCase{"LowerCasePublic", "public", 6, 0, 7},
                                           VisibilityCase{"Protected", "Protected", 9, 1, 0},
                                           VisibilityCase{"PublicWithLength7", "Public", 7, 0, 7},
                                           VisibilityCase{"LongerTextWithLength6", "PublicPlate", 6, 1, 1},
                                           VisibilityCase{"ProtectedWithLength6", "Protected", 6, 0, 7},
                                           VisibilityCase{"NulInsideTheLength", "Pub\0ic", 6, 0, 7},
                                           VisibilityCase{"Empty", "", 0, 0, 7}),
                         [](const ::testing::TestParamInfo<VisibilityCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
