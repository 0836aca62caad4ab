// CodeLexerLiterals.cpp - the lexer's steps inside comments, literals and
// header names.
#include "audit/CodeLexer.h"

#include <cstring>
#include <string_view>

namespace zorkrn_migrate {

namespace {

// A raw string's delimiter holds at most 16 characters, none of them a
// blank, a parenthesis or a backslash.
bool IsDelimiterChar(char iChar)
{
    return iChar != ' ' && iChar != '(' && iChar != ')' && iChar != '\\' && iChar != '\t' && iChar != '\v' &&
           iChar != '\f' && iChar != '\n' && iChar != '\0';
}
constexpr std::size_t kLongestDelimiter = 16;

}  // namespace

// R"delim( opens a raw string; without a delimiter that fits, the quote
// opens a plain one.
bool CodeLexer::OpensRawString(std::size_t iQuote)
{
    std::size_t paren = iQuote + 1;
    while (paren < _Size && paren - iQuote - 1 <= kLongestDelimiter && IsDelimiterChar(_pText[paren]))
        ++paren;
    if (paren >= _Size || _pText[paren] != '(' || paren - iQuote - 1 > kLongestDelimiter)
        return false;
    _RawEnd.assign(1, ')');
    _RawEnd.append(_pText + iQuote + 1, paren - iQuote - 1);
    _RawEnd += '"';
    _State = State::RawString;
    return true;
}

void CodeLexer::StepInLineComment()
{
    std::size_t at = _Pos;
    for (;;) {
        const void* newline = std::memchr(_pText + at, '\n', _Size - at);
        if (newline == nullptr) {
            _Pos = _Size;
            return;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(newline) - _pText);
        // A backslash before the newline carries the comment on.
        if (SkipContinuationsBack(at + 1) == at + 1)
            break;
        ++at;
    }
    _Pos = at;
    _State = State::Code;
}

// The step reads the whole comment, up to its "*/" (which continuations may
// split) or the text's end.
void CodeLexer::StepInBlockComment()
{
    std::size_t at = _Pos;
    for (;;) {
        const void* slash = at < _Size ? std::memchr(_pText + at, '/', _Size - at) : nullptr;
        if (slash == nullptr) {
            _Pos = _Size;
            return;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(slash) - _pText);
        const std::size_t star = SkipContinuationsBack(at);
        if (star > _CommentBody && _pText[star - 1] == '*')
            break;
        ++at;
    }
    _Pos = at + 1;
    _State = State::Code;
}

void CodeLexer::StepInQuoted(char iQuote)
{
    const char c = _pText[_Pos];
    if (c == '\\') {
        const std::size_t continuation = ContinuationAt(_Pos);
        _Pos += continuation != 0 ? continuation : 2;
        if (_Pos > _Size)
            _Pos = _Size;
        return;
    }
    if (c == iQuote || c == '\n') {
        // A literal left open ends before its newline, which code reads.
        _Pos += c == iQuote ? 1 : 0;
        _State = State::Code;
        return;
    }
    std::size_t at = _Pos + 1;
    while (at < _Size && _pText[at] != '\\' && _pText[at] != iQuote && _pText[at] != '\n')
        ++at;
    _Pos = at;
}

void CodeLexer::StepInRawString()
{
    const std::string_view rest(_pText + _Pos, _Size - _Pos);
    const std::size_t close = rest.find(_RawEnd);
    _Pos = close == std::string_view::npos ? _Size : _Pos + close + _RawEnd.size();
    _State = State::Code;
}

// Up to the closing '>' or '"', or before the newline of a name left open.
void CodeLexer::StepInHeaderName()
{
    std::size_t at = _Pos;
    while (at < _Size && _pText[at] != _HeaderNameEnd && _pText[at] != '\n')
        ++at;
    _Pos = at < _Size && _pText[at] == _HeaderNameEnd ? at + 1 : at;
    _State = State::Code;
}

}  // namespace zorkrn_migrate
