// The audit's lexer: the class of each word of small texts, asked in every
// way the checks ask, and the lines and columns of its places.
#include "audit/CodeLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorkrn_migrate {
namespace {

// The letter of a class: c code, m comment, s literal, i include.
char Letter(CodeContext iContext)
{
    switch (iContext) {
        case CodeContext::Code:
            return 'c';
        case CodeContext::Comment:
            return 'm';
        case CodeContext::StringLiteral:
            return 's';
        case CodeContext::IncludeLine:
            return 'i';
    }
    return '?';
}

bool IsWordChar(char iChar)
{
    return (iChar >= 'a' && iChar <= 'z') || (iChar >= 'A' && iChar <= 'Z') ||
           (iChar >= '0' && iChar <= '9') || iChar == '_';
}

std::vector<std::size_t> WordStarts(const std::string& iText)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < iText.size(); ++at)
        if (IsWordChar(iText[at]) && (at == 0 || !IsWordChar(iText[at - 1])))
            starts.push_back(at);
    return starts;
}

// The letters of the words, asked one lexer for all in text order.
std::string LettersOfWords(const std::string& iText)
{
    CodeLexer lexer(iText.data(), iText.size());
    std::string letters;
    for (std::size_t start : WordStarts(iText))
        letters += Letter(lexer.PlaceAt(start)._Context);
    return letters;
}

struct LexCase {
    const char* _Text;
    const char* _Letters;  // one per word (a run of [A-Za-z0-9_]), in text order
};

const LexCase kCases[] = {
    // Every word of a comment or a literal is in it, whatever came before.
    {"// x ZORBody ZORBody\nZORBody", "mmmc"},
    {"// a new b ZORBody\n", "mmmm"},
    {"s = \"x ZORBody a ZORBody\"; ZORBody", "cssssc"},
    {"/* one\n   two */ three", "mmc"},
    {"/*/ a */ b", "mc"},
    {"/* a", "m"},
    {"x = a / b; c", "cccc"},
    // Continuations: a // comment or a literal goes on over them, also with
    // blanks before the newline and with CR LF.
    {"// a \\\nb\nc", "mmc"},
    {"// a \\  \nb\nc", "mmc"},
    {"// a \\\r\nb\r\nc", "mmc"},
    {"/\\\n* a */ b", "mc"},
    {"/* a *\\\n/ b */ c", "mcc"},
    {"s = \"a\\\nb\" c", "cssc"},
    {"a \\\nb", "cc"},
    // Literals: escapes, a literal left open, prefixes, suffixes, raw strings.
    {"c = 'a'; d", "csc"},
    {"s = \"\\\" a\" b", "csc"},
    {"s = \"a\\\\\" b", "csc"},
    {"c = '\"'; a", "cc"},
    {"\"open a\nb", "ssc"},
    {"'open a\nb", "ssc"},
    {"x = u8\"a\" + L'b' + u\"c\" + U'd'; e", "cssssssssc"},
    {"x = \"a\"_km; y = 'b'_z;", "csccsc"},
    {"r = R\"x(a)\" b )x\" c", "csssssc"},
    {"r = R\"ZORBody(a)ZORBody\" b", "cssssc"},
    {"r = u8R\"(a)\" + LR\"(b)\"; c", "cssssc"},
    {"r = R\"(a\n)\" b", "cssc"},
    {"FooR\"x\" a", "csc"},
    {"y = R; z = \"ZOR\"; a", "cccsc"},
    {"xu8\"a\" b", "csc"},
    // Digit separators, and quotes that are no separators.
    {"n = 1'000'000; a", "ccccc"},
    {"h = 0x1'Fu; a", "cccc"},
    {"m = 0xffff'ffff'0000'0000ull; a", "cccccc"},
    {"f = 1.5'0e+3; a", "cccccc"},
    {"x1'a' b", "csc"},
    {"n = 1' a'", "ccs"},
    // Directives: their lines, header names, __has_include.
    {"#include \"ZORBody.h\"\nZORBody", "ciic"},
    {"  #  include <sys/ZORBody.h>\nZORBody", "ciiic"},
    {"#include_next <ZORBody.h>", "cii"},
    {"#import <ZORBody.h>", "cii"},
    {"# /*x*/ include <ZORBody.h>", "mcii"},
    {"#include <dir//ZORBody.h> // note\nZORBody", "ciiimc"},
    {"#include <dir/*x*/ZORBody.h>", "ciiii"},
    {"%:include \"ZORBody.h\"", "cii"},
    {"/* c */ #include \"ZORBody.h\"", "mcii"},
    {"a;\n/* c\n */ #include <ZORBody.h>", "cmcii"},
    {"x /* c\n */ #include <ZORBody.h>", "cmccc"},
    {"#include \"a.h\" // ZORBody\nZORBody", "ciimc"},
    {"#include MACRO(ZORBody)", "cii"},
    {"#  include \\\n <ZORBody.h>\nb", "ciic"},
    {"#define X \\\n#include <ZORBody.h>", "ccccc"},
    {"#define X(a) #a\n#if defined(ZORBody)\n#endif", "cccccccc"},
    {"#if __has_include(<ZORBody.h>) && defined(ZORBody)", "cciicc"},
    {"#elif __has_include_next(\"ZORBody.h\") || X", "cciic"},
    {"#if __has_include (<a//b.h>) // c\nd", "cciiimc"},
    {"#if __has_include(A(B)) C", "cciic"},
    {"__has_include(<a>) b", "ccc"},
    {"#error don't\nx", "ccsc"},
    {"#define S \"a\" // b\nc", "ccsmc"},
    {"x = 1 # 2; include <a>", "ccccc"},
};

TEST(CodeLexer, ClassOfEveryWord)
{
    for (const LexCase& item : kCases)
        EXPECT_EQ(LettersOfWords(item._Text), item._Letters) << "text: " << item._Text;
}

// The class of an offset does not depend on the offsets asked before it:
// asked alone, and after every other offset, it is the same.
TEST(CodeLexer, ClassDoesNotDependOnTheOffsetsAskedBefore)
{
    for (const LexCase& item : kCases) {
        const std::string text = item._Text;
        CodeLexer everyOffset(text.data(), text.size());
        for (std::size_t at = 0; at < text.size(); ++at) {
            const CodePlace dense = everyOffset.PlaceAt(at);
            CodeLexer alone(text.data(), text.size());
            const CodePlace single = alone.PlaceAt(at);
            EXPECT_EQ(Letter(dense._Context), Letter(single._Context))
                << "text: " << text << ", offset " << at;
            // The same offset asked again.
            EXPECT_EQ(Letter(everyOffset.PlaceAt(at)._Context), Letter(dense._Context)) << "offset " << at;
        }
    }
}

TEST(CodeLexer, LinesAndColumnsInBytes)
{
    const std::string text = "a\r\nbc \\\n d\n\n\xC3\xA9 e";
    struct Expected {
        std::size_t _Offset, _Line, _Column;
    };
    for (bool linesOnly : {false, true}) {
        CodeLexer lexer(text.data(), text.size(), linesOnly);
        for (const Expected& expected :
             {Expected{0, 1, 1}, Expected{3, 2, 1}, Expected{4, 2, 2}, Expected{9, 3, 2}, Expected{14, 5, 3},
              Expected{text.size(), 5, 5}}) {
            const CodePlace place = lexer.PlaceAt(expected._Offset);
            EXPECT_EQ(place._Line, expected._Line) << "offset " << expected._Offset;
            EXPECT_EQ(place._Column, expected._Column) << "offset " << expected._Offset;
        }
    }
}

TEST(CodeLexer, LinesOnlyGivesCodeEverywhere)
{
    const std::string text = "// a\n\"b\" #include <c>";
    CodeLexer lexer(text.data(), text.size(), true);
    for (std::size_t at = 0; at <= text.size(); ++at)
        EXPECT_EQ(lexer.PlaceAt(at)._Context, CodeContext::Code) << "offset " << at;
}

TEST(CodeLexer, ContinuationLengths)
{
    struct Case {
        const char* _Text;
        std::size_t _Length;
    };
    for (const Case& item : {Case{"\\\nx", 2}, Case{"\\\r\nx", 3}, Case{"\\ \t\nx", 4}, Case{"\\ \r\nx", 4},
                             Case{"\\x\n", 0}, Case{"\\", 0}, Case{"x\\\n", 0}, Case{"\\\r", 0}}) {
        const std::string text = item._Text;
        EXPECT_EQ(ContinuationLength(text.data(), text.size(), 0), item._Length) << "text: " << text;
    }
}

TEST(CodeLexer, IdentifierCharactersAsCompilersReadThem)
{
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool expected = code >= 0x80 || code == '$' || IsWordChar(c);
        EXPECT_EQ(IsIdentifierChar(c), expected) << "code " << code;
    }
}

}  // namespace
}  // namespace zorkrn_migrate
