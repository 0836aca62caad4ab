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
// their escapes and encoding prefixes, raw strings R"delim(...)delim", digit
// separators (1'000), backslash-newline continuations (also CR LF) and
// preprocessor directives. A literal or a comment left open ends the text.
#ifndef ZORKRN_MIGRATE_CODELEXER_H
#define ZORKRN_MIGRATE_CODELEXER_H

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

enum class CodeContext {
    Code,
    Comment,
    StringLiteral,  // a string, raw string or character literal
    IncludeLine,    // an #include (or #include_next, #import) line outside its comments
};

// The length of a backslash-newline at iAt of iText (2, or 3 with CR LF),
// or 0: the one test of a continuation for the lexer and the checks.
std::size_t ContinuationLength(const char* iText, std::size_t iSize, std::size_t iAt);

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
    enum class State { Code, LineComment, BlockComment, String, Char, RawString };

    // One step from _Pos in the current state: a character, or a run that
    // does not change the state.
    void Step();
    void StepInCode();
    void StepInLineComment();
    void StepInBlockComment();
    void StepInQuoted(char iQuote);
    void StepInRawString();
    // After a newline that no backslash continues.
    void StartLine();
    // At '#', the first character of a line: reads the directive's name.
    void ReadDirective();
    bool OpensRawString();
    // Where the run of keyword characters that ends at iAt begins.
    std::size_t WordStartBefore(std::size_t iAt) const;
    // True when a number (a word beginning with a digit) ends at iAt.
    bool FollowsNumber(std::size_t iAt) const;
    // Only blanks before iAt on its line.
    bool IsAtLineStart(std::size_t iAt) const;
    // The length of a backslash-newline at iAt (2, or 3 with CR LF), or 0.
    std::size_t ContinuationAt(std::size_t iAt) const;
    std::size_t SkipContinuations(std::size_t iAt) const;
    void CountLinesTo(std::size_t iOffset);
    CodeContext Context() const;

    const char* const _pText;
    const std::size_t _Size;
    const bool _LinesOnly;
    std::size_t _Pos = 0;
    State _State = State::Code;
    bool _InInclude = false;
    CodeContext _StepContext = CodeContext::Code;  // before the last step
    std::string _RawEnd;                           // ")delim\"" of the raw string being read
    // Line counting, apart from the lexing: it goes up to the asked offset.
    std::size_t _CountedTo = 0;
    std::size_t _Line = 1;
    std::size_t _LineStart = 0;
};

}  // namespace zorkrn_migrate

#endif
