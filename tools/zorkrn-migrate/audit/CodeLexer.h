// CodeLexer.h - where a position of a C or C++ text stands: in code, in a
// comment, in a string or character literal, or on an #include line.
//
// The lexer walks forward only, so a file's positions are asked in
// increasing order and the text before the last one is read once:
//
//   CodeLexer lexer(text, size);
//   for (offset : increasing offsets) lexer.PlaceAt(offset);
//
// It knows line and block comments, string and character literals with
// their escapes, encoding prefixes (u8, u, U, L) and suffixes, raw strings
// R"delim(...)delim", digit separators (1'000), backslash-newline
// continuations (also CR LF, and with blanks before the newline), directives
// (also %: and after a comment), header names <...> and __has_include. A
// string or character literal left open ends at its line, a block comment
// or a raw string left open at the text's end.
#ifndef ZORKRN_MIGRATE_CODELEXER_H
#define ZORKRN_MIGRATE_CODELEXER_H

#include "audit/CodeChars.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorkrn_migrate {

enum class CodeContext {
    Code,
    Comment,
    StringLiteral,  // a string, raw string or character literal, with its encoding prefix
    IncludeLine,    // an #include (#include_next, #import) line outside its comments, or the
                    // operand of __has_include(...) or __has_include_next(...)
};

struct CodePlace {
    CodeContext _Context = CodeContext::Code;
    std::size_t _Line = 1;    // 1-based
    std::size_t _Column = 1;  // 1-based, in bytes
};

class CodeLexer {
public:
    // iLinesOnly: only lines and columns are wanted; every place is Code.
    CodeLexer(const char* iText, std::size_t iSize, bool iLinesOnly = false);

    // Where iOffset stands; iOffset is never smaller than the last one asked.
    CodePlace PlaceAt(std::size_t iOffset);

private:
    enum class State { Code, LineComment, BlockComment, String, Char, RawString, HeaderName };
    // Where the lexer stands in a preprocessor directive.
    enum class Directive { None, Name, Include, Other };

    // One step from _Pos: a run of text of one context, which it leaves in
    // _StepContext. A step that opens a comment or a literal belongs to it.
    void Step();
    void StepInCode();
    // At the start of a logical line: past its blanks, and the '#' of a directive.
    bool StepAtLineStart();
    // After a directive's '#': blanks, or its name.
    bool StepAtDirectiveName();
    std::size_t RunOfCode(const ByteStops& iSpecial);
    // A special character of code at _Pos.
    void StepAtSpecial();
    void StepInLineComment();
    void StepInBlockComment();
    void StepInQuoted(char iQuote);
    void StepInRawString();
    void StepInHeaderName();
    // The newline at _Pos, which no backslash continues.
    void EndLine();
    // _Pos, at '/', opens a comment.
    bool OpensComment();
    // _Pos stands at a literal's encoding prefix or at its quote iQuote.
    void OpenLiteral(std::size_t iQuote);
    bool OpensRawString(std::size_t iQuote);
    // At '(' in a directive.
    void OpenParenthesis();
    // Where the identifier that ends at iAt begins.
    std::size_t WordStartBefore(std::size_t iAt) const;
    // The quote at iAt separates digits (1'000, 0x1'F).
    bool SeparatesDigits(std::size_t iAt);
    std::size_t ContinuationAt(std::size_t iAt) const;
    std::size_t SkipContinuations(std::size_t iAt) const;
    // The start of the backslash-newlines that end at iAt.
    std::size_t SkipContinuationsBack(std::size_t iAt) const;
    void CountLinesTo(std::size_t iOffset);
    CodeContext Context() const;

    const char* const _pText;
    const std::size_t _Size;
    const bool _LinesOnly;
    std::size_t _Pos = 0;
    State _State = State::Code;
    CodeContext _StepContext = CodeContext::Code;
    // Only blanks and comments since the logical line began.
    bool _LineStart = true;
    Directive _Directive = Directive::None;
    // The depth of parentheses in an operand of __has_include, or 0.
    std::size_t _HasIncludeDepth = 0;
    std::size_t _SeparatorEnd = SIZE_MAX;  // after the last digit separator
    std::size_t _CommentBody = 0;          // where the block comment's text begins
    char _HeaderNameEnd = '>';
    std::string _RawEnd;  // ")delim\"" of the raw string being read
    // Line counting, apart from the lexing: it goes up to the asked offset.
    std::size_t _CountedTo = 0;
    std::size_t _Line = 1;
    std::size_t _LineBegin = 0;
};

}  // namespace zorkrn_migrate

#endif
