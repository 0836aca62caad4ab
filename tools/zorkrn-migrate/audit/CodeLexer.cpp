// CodeLexer.cpp - a forward-only lexer of C and C++ that tells comments,
// literals and #include lines from code.
#include "CodeLexer.h"

#include "ZORKRNItfTextUtilities.h"

#include <cstring>
#include <string_view>

namespace zorkrn_migrate {

namespace {

// Tables of the characters, by code: keyword characters, and those that may
// change the lexer's state in code.
struct CharTables {
    bool _Keyword[256] = {};
    bool _SpecialInCode[256] = {};

    CharTables()
    {
        for (int code = 0; code < 256; ++code)
            _Keyword[code] = IsAKeywordChar(static_cast<char>(code)) != 0;
        for (char special : {'\n', '\\', '/', '"', '\'', '#'})
            _SpecialInCode[static_cast<unsigned char>(special)] = true;
    }
};
const CharTables kChars;

bool IsKeywordChar(char iChar) { return kChars._Keyword[static_cast<unsigned char>(iChar)]; }

bool IsSpecialInCode(char iChar) { return kChars._SpecialInCode[static_cast<unsigned char>(iChar)]; }

bool IsDigit(char iChar) { return iChar >= '0' && iChar <= '9'; }

bool IsRawStringPrefix(std::string_view iWord)
{
    return iWord == "R" || iWord == "LR" || iWord == "uR" || iWord == "UR" || iWord == "u8R";
}

bool IsIncludeDirective(std::string_view iName)
{
    return iName == "include" || iName == "include_next" || iName == "import";
}

// A raw string's delimiter holds at most 16 characters, none of them a
// blank, a parenthesis or a backslash.
bool IsDelimiterChar(char iChar)
{
    return iChar != ' ' && iChar != '(' && iChar != ')' && iChar != '\\' && iChar != '\t' && iChar != '\v' &&
           iChar != '\f' && iChar != '\n' && iChar != '\0';
}
constexpr std::size_t kLongestDelimiter = 16;

}  // namespace

CodeLexer::CodeLexer(const char* iText, std::size_t iSize, bool iLinesOnly)
    : _pText(iText), _Size(iSize), _LinesOnly(iLinesOnly)
{
}

CodePlace CodeLexer::PlaceAt(std::size_t iOffset)
{
    if (iOffset > _Size)
        iOffset = _Size;
    // A step that passes iOffset had iOffset inside it: the place has the
    // context from before that step, also when an earlier call made it.
    CodeContext context = _Pos > iOffset ? _StepContext : CodeContext::Code;
    while (!_LinesOnly && _Pos < iOffset) {
        context = _StepContext = Context();
        Step();
    }
    if (!_LinesOnly && _Pos == iOffset)
        context = Context();
    CountLinesTo(iOffset);
    return CodePlace{context, _Line, iOffset - _LineStart + 1};
}

CodeContext CodeLexer::Context() const
{
    if (_State == State::LineComment || _State == State::BlockComment)
        return CodeContext::Comment;
    if (_InInclude)
        return CodeContext::IncludeLine;
    if (_State != State::Code)
        return CodeContext::StringLiteral;
    return CodeContext::Code;
}

void CodeLexer::Step()
{
    switch (_State) {
        case State::Code:
            StepInCode();
            break;
        case State::LineComment:
            StepInLineComment();
            break;
        case State::BlockComment:
            StepInBlockComment();
            break;
        case State::String:
            StepInQuoted('"');
            break;
        case State::Char:
            StepInQuoted('\'');
            break;
        case State::RawString:
            StepInRawString();
            break;
    }
}

std::size_t ContinuationLength(const char* iText, std::size_t iSize, std::size_t iAt)
{
    if (iAt >= iSize || iText[iAt] != '\\')
        return 0;
    if (iAt + 1 < iSize && iText[iAt + 1] == '\n')
        return 2;
    if (iAt + 2 < iSize && iText[iAt + 1] == '\r' && iText[iAt + 2] == '\n')
        return 3;
    return 0;
}

std::size_t CodeLexer::ContinuationAt(std::size_t iAt) const
{
    return ContinuationLength(_pText, _Size, iAt);
}

std::size_t CodeLexer::SkipContinuations(std::size_t iAt) const
{
    while (std::size_t length = ContinuationAt(iAt))
        iAt += length;
    return iAt;
}

void CodeLexer::StartLine() { _InInclude = false; }

void CodeLexer::StepInCode()
{
    // Most of a text is code that changes nothing: one step over all of it.
    std::size_t at = _Pos;
    while (at < _Size && !IsSpecialInCode(_pText[at]))
        ++at;
    if (at > _Pos) {
        _Pos = at;
        return;
    }
    switch (_pText[_Pos]) {
        case '\\': {
            const std::size_t continuation = ContinuationAt(_Pos);
            _Pos += continuation != 0 ? continuation : 1;
            return;
        }
        case '\n':
            ++_Pos;
            StartLine();
            return;
        case '#':
            if (IsAtLineStart(_Pos)) {
                ReadDirective();
                return;
            }
            break;
        case '/': {
            const std::size_t next = SkipContinuations(_Pos + 1);
            const char after = next < _Size ? _pText[next] : '\0';
            if (after == '/' || after == '*') {
                _State = after == '/' ? State::LineComment : State::BlockComment;
                _Pos = next + 1;
                return;
            }
            break;
        }
        case '"':
            if (OpensRawString())
                return;
            _State = State::String;
            break;
        case '\'':
            // In a number (1'000, 0x1'F) it separates digits.
            if (!FollowsNumber(_Pos))
                _State = State::Char;
            break;
        default:
            break;
    }
    ++_Pos;
}

std::size_t CodeLexer::WordStartBefore(std::size_t iAt) const
{
    while (iAt > 0 && IsKeywordChar(_pText[iAt - 1]))
        --iAt;
    return iAt;
}

bool CodeLexer::FollowsNumber(std::size_t iAt) const
{
    const std::size_t start = WordStartBefore(iAt);
    return start < iAt && IsDigit(_pText[start]);
}

bool CodeLexer::IsAtLineStart(std::size_t iAt) const
{
    while (iAt > 0 && (_pText[iAt - 1] == ' ' || _pText[iAt - 1] == '\t'))
        --iAt;
    return iAt == 0 || _pText[iAt - 1] == '\n';
}

void CodeLexer::ReadDirective()
{
    std::size_t at = _Pos + 1;
    for (;;) {
        at = SkipContinuations(at);
        if (at < _Size && (_pText[at] == ' ' || _pText[at] == '\t'))
            ++at;
        else
            break;
    }
    const std::size_t nameStart = at;
    while (at < _Size && IsKeywordChar(_pText[at]))
        ++at;
    _InInclude = IsIncludeDirective(std::string_view(_pText + nameStart, at - nameStart));
    _Pos = at;
}

// At '"': R"delim( opens a raw string when the word right before the quote
// is one of its prefixes.
bool CodeLexer::OpensRawString()
{
    const std::size_t quote = _Pos;
    const std::size_t start = WordStartBefore(quote);
    if (!IsRawStringPrefix(std::string_view(_pText + start, quote - start)))
        return false;
    std::size_t paren = quote + 1;
    while (paren < _Size && paren - quote - 1 <= kLongestDelimiter && IsDelimiterChar(_pText[paren]))
        ++paren;
    if (paren >= _Size || _pText[paren] != '(' || paren - quote - 1 > kLongestDelimiter)
        return false;  // no raw string after all: the quote opens a plain one
    _RawEnd.assign(1, ')');
    _RawEnd.append(_pText + quote + 1, paren - quote - 1);
    _RawEnd += '"';
    _State = State::RawString;
    _Pos = paren + 1;
    return true;
}

void CodeLexer::StepInLineComment()
{
    const void* newline = std::memchr(_pText + _Pos, '\n', _Size - _Pos);
    const std::size_t at =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - _pText) : _Size;
    if (at > _Pos) {
        _Pos = at;
        return;
    }
    // A backslash before the newline carries the comment on.
    const bool continued =
        (at >= 1 && _pText[at - 1] == '\\') || (at >= 2 && _pText[at - 1] == '\r' && _pText[at - 2] == '\\');
    ++_Pos;
    if (!continued) {
        _State = State::Code;
        StartLine();
    }
}

void CodeLexer::StepInBlockComment()
{
    const std::string_view rest(_pText + _Pos, _Size - _Pos);
    const std::size_t close = rest.find("*/");
    if (close == std::string_view::npos) {
        _Pos = _Size;
    } else if (close > 0) {
        _Pos += close;
    } else {
        _Pos += 2;
        _State = State::Code;
    }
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
        ++_Pos;
        _State = State::Code;
        if (c == '\n')  // a literal left open ends at its line
            StartLine();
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
    if (close == std::string_view::npos) {
        _Pos = _Size;
    } else if (close > 0) {
        _Pos += close;
    } else {
        _Pos += _RawEnd.size();
        _State = State::Code;
    }
}

void CodeLexer::CountLinesTo(std::size_t iOffset)
{
    while (_CountedTo < iOffset) {
        const void* newline = std::memchr(_pText + _CountedTo, '\n', iOffset - _CountedTo);
        if (newline == nullptr) {
            _CountedTo = iOffset;
            break;
        }
        _CountedTo = static_cast<std::size_t>(static_cast<const char*>(newline) - _pText) + 1;
        ++_Line;
        _LineStart = _CountedTo;
    }
}

}  // namespace zorkrn_migrate
