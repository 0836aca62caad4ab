// CodeLexer.cpp - a forward-only lexer of C and C++ that tells comments,
// literals and #include lines from code.
#include "audit/CodeLexer.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace zorkrn_migrate {

namespace {

// The characters that may change the lexer's state in code, and in a
// directive.
const ByteStops kInCode{'\n', '\\', '/', '"', '\''};
// '<', '(' and ')' matter just for header names and __has_include, so runs of ordinary code pass
// over them.
const ByteStops kInDirective{'\n', '\\', '/', '"', '\'', '<', '(', ')'};

unsigned char Code(char iChar) { return static_cast<unsigned char>(iChar); }

// What may follow a digit separator: narrower than IsIdentifierChar by '$' and the bytes from
// 0x80.
bool IsAsciiIdentifierChar(char iChar)
{
    return IsIdentifierChar(iChar) && Code(iChar) < 0x80 && iChar != '$';
}

bool IsDigit(char iChar) { return iChar >= '0' && iChar <= '9'; }

bool IsQuote(char iChar) { return iChar == '"' || iChar == '\''; }

// The encoding prefixes of a literal that opens with iQuote; R makes a string raw.
bool IsLiteralPrefix(std::string_view iWord, char iQuote)
{
    if (iWord == "u8" || iWord == "u" || iWord == "U" || iWord == "L")
        return true;
    return iQuote == '"' &&
           (iWord == "R" || iWord == "u8R" || iWord == "uR" || iWord == "UR" || iWord == "LR");
}

bool IsIncludeDirective(std::string_view iName)
{
    return iName == "include" || iName == "include_next" || iName == "import";
}

}  // namespace

CodeLexer::CodeLexer(const char* iText, std::size_t iSize, bool iLinesOnly)
    : _pText(iText), _Size(iSize), _LinesOnly(iLinesOnly)
{
}

CodePlace CodeLexer::PlaceAt(std::size_t iOffset)
{
    if (iOffset > _Size)
        iOffset = _Size;
    CodeContext context = CodeContext::Code;
    if (!_LinesOnly) {
        // A step may run far past iOffset. Later offsets inside it find _Pos already beyond them
        // and take _StepContext again, which is why offsets must not go back.
        while (_Pos <= iOffset && _Pos < _Size)
            Step();
        // The last step holds iOffset, unless the text ends before it.
        context = _Pos > iOffset ? _StepContext : Context();
    }
    CountLinesTo(iOffset);
    return CodePlace{context, _Line, iOffset - _LineBegin + 1};
}

CodeContext CodeLexer::Context() const
{
    // The order decides: a comment on an #include line stays a comment, and a quoted header name
    // is IncludeLine before the test for literals can claim it.
    if (_State == State::LineComment || _State == State::BlockComment)
        return CodeContext::Comment;
    if (_State == State::HeaderName || _Directive == Directive::Include || _HasIncludeDepth != 0)
        return CodeContext::IncludeLine;
    if (_State != State::Code)
        return CodeContext::StringLiteral;
    return CodeContext::Code;
}

void CodeLexer::Step()
{
    // Taken before the step, since the step that closes a comment or literal also resets _State,
    // and its closing characters still belong to it. Steps that open one overwrite _StepContext
    // themselves.
    _StepContext = Context();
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
        case State::HeaderName:
            StepInHeaderName();
            break;
    }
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

std::size_t CodeLexer::SkipContinuationsBack(std::size_t iAt) const
{
    return ContinuationsStartBefore(_pText, iAt);
}

void CodeLexer::StepInCode()
{
    // Both helpers return true when they have used up the step. On false, _Pos stands at a
    // character that the code below must read.
    if (_LineStart && StepAtLineStart())
        return;
    if (_Directive == Directive::Name && StepAtDirectiveName())
        return;
    // Most of a text is code that changes nothing: one step over all of it,
    // up to a literal's prefix.
    const ByteStops& special = _Directive == Directive::None ? kInCode : kInDirective;
    const std::size_t from = _Pos;
    const std::size_t at = RunOfCode(special);
    if (_Pos != from)  // at a line's start
        return;
    // A literal owns its encoding prefix. In x = u8"a" this step stops before u8; the next one
    // finds the word at _Pos and opens the literal from there, so u8 is StringLiteral too. The
    // test against _Pos keeps out a word that began in an earlier step.
    if (at < _Size && IsQuote(_pText[at]) && at > _Pos) {
        const std::size_t word = WordStartBefore(at);
        if (word >= _Pos && IsLiteralPrefix(std::string_view(_pText + word, at - word), _pText[at])) {
            if (word == _Pos)
                OpenLiteral(at);
            else
                _Pos = word;
            return;
        }
    }
    // With no plain code before the special character, that character is read alone, so the step
    // still moves forward and the loop in PlaceAt ends.
    if (at > _Pos)
        _Pos = at;
    else
        StepAtSpecial();
}

// Where the run of code from _Pos ends. Outside directives it goes on over
// newlines to the lines that open with plain code; at a line that opens
// otherwise, it moves _Pos there, with the line's start to be read.
std::size_t CodeLexer::RunOfCode(const ByteStops& iSpecial)
{
    std::size_t at = _Pos;
    for (;;) {
        at = iSpecial.Next(_pText, at, _Size);
        // Inside a directive the newline must reach EndLine, which clears _Directive. With
        // _LineStart still set, running on would leave the flag true in the middle of a later
        // line.
        if (at == _Size || _pText[at] != '\n' || _Directive != Directive::None || _LineStart)
            return at;
        ++at;
        while (at < _Size && IsLineBlank(_pText[at]))
            ++at;
        // The text's end stands in for a newline: the loop turns once more and Next returns _Size.
        const char c = at < _Size ? _pText[at] : '\n';
        // For "a;", " b;" and "#if" on three lines, one run passes over the first two and puts
        // _Pos on the '#'. A '%' stops it as well, since it may begin the digraph "%:".
        if (c != '\n' && (iSpecial.Stops(c) || c == '#' || c == '%')) {
            _Pos = at;
            _LineStart = true;
            return at;
        }
    }
}

bool CodeLexer::StepAtLineStart()
{
    while (_Pos < _Size && IsLineBlank(_pText[_Pos]))
        ++_Pos;
    if (_Pos == _Size)
        return true;
    // A newline, a continuation or a comment leaves the line's start as it is.
    const char c = _pText[_Pos];
    // _LineStart stays true here, so a '#' that follows a comment or a continuation still opens a
    // directive.
    if (c == '\n' || (c == '\\' && ContinuationAt(_Pos) != 0) || (c == '/' && OpensComment()))
        return false;
    _LineStart = false;
    const bool digraph = c == '%' && _Pos + 1 < _Size && _pText[_Pos + 1] == ':';
    if (c != '#' && !digraph)
        return false;
    _Pos += digraph ? 2 : 1;
    _Directive = Directive::Name;
    return true;
}

bool CodeLexer::StepAtDirectiveName()
{
    std::size_t at = _Pos;
    while (at < _Size && IsLineBlank(_pText[at]))
        ++at;
    if (at > _Pos) {
        _Pos = at;
        return true;
    }
    // While just comments and continuations follow the '#', _Directive stays Name and the next
    // step looks for the name again. A '#' with no name becomes Other until its newline.
    if (!IsIdentifierChar(_pText[_Pos])) {
        // A comment or a continuation may come before the name.
        if (ContinuationAt(_Pos) == 0 && !(_pText[_Pos] == '/' && OpensComment()))
            _Directive = Directive::Other;
        return false;
    }
    while (at < _Size && IsIdentifierChar(_pText[at]))
        ++at;
    _Directive = IsIncludeDirective(std::string_view(_pText + _Pos, at - _Pos)) ? Directive::Include
                                                                                : Directive::Other;
    _Pos = at;
    return true;
}

void CodeLexer::StepAtSpecial()
{
    switch (_pText[_Pos]) {
        case '\\': {
            const std::size_t continuation = ContinuationAt(_Pos);
            _Pos += continuation != 0 ? continuation : 1;
            return;
        }
        case '\n':
            EndLine();
            return;
        case '/':
            if (OpensComment()) {
                const std::size_t next = SkipContinuations(_Pos + 1);
                _State = _pText[next] == '/' ? State::LineComment : State::BlockComment;
                _Pos = _CommentBody = next + 1;
                _StepContext = CodeContext::Comment;
                return;
            }
            break;
        case '\'':
            // A digit separator is left as code: the break leads to the ++_Pos at the end, and no
            // character literal opens.
            if (SeparatesDigits(_Pos))
                break;
            [[fallthrough]];
        case '"':
            OpenLiteral(_Pos);
            return;
        case '<':
            // Elsewhere in a directive '<' is an operator and is just stepped over.
            if (_Directive == Directive::Include || _HasIncludeDepth != 0) {
                _State = State::HeaderName;
                _HeaderNameEnd = '>';
                _StepContext = CodeContext::IncludeLine;
            }
            break;
        case '(':
            OpenParenthesis();
            break;
        case ')':
            // The test keeps the unsigned depth from wrapping at a ')' outside an operand.
            // Reaching 0 ends the operand, and Context goes back to Code.
            if (_HasIncludeDepth != 0)
                --_HasIncludeDepth;
            break;
        default:
            break;
    }
    ++_Pos;
}

void CodeLexer::EndLine()
{
    // An operand of __has_include left open ends here as well, so that it cannot turn the
    // following lines into IncludeLine.
    ++_Pos;
    _LineStart = true;
    _Directive = Directive::None;
    _HasIncludeDepth = 0;
}

bool CodeLexer::OpensComment()
{
    const std::size_t next = SkipContinuations(_Pos + 1);
    return next < _Size && (_pText[next] == '/' || _pText[next] == '*');
}

void CodeLexer::OpenLiteral(std::size_t iQuote)
{
    const char quote = _pText[iQuote];
    if (_Directive == Directive::Include || _HasIncludeDepth != 0) {
        // The header name of #include "..." knows no escapes.
        _State = State::HeaderName;
        _HeaderNameEnd = quote;
    } else if (quote == '\'') {
        _State = State::Char;
    } else if (!(iQuote > _Pos && _pText[iQuote - 1] == 'R' && OpensRawString(iQuote))) {
        // Reached when no raw string opens; otherwise OpensRawString has already set _State and
        // _RawEnd. The R counts just when it lies in this step's prefix, between _Pos and the
        // quote.
        _State = State::String;
    }
    _Pos = iQuote + 1;
    // Asked again now that _State has changed, so the prefix and the opening quote get the
    // literal's context or, for a header name, IncludeLine.
    _StepContext = Context();
}

void CodeLexer::OpenParenthesis()
{
    // Nested parentheses keep the operand open: in __has_include(X(1)) the depth goes 1, 2, 1, 0.
    if (_HasIncludeDepth != 0) {
        ++_HasIncludeDepth;
        return;
    }
    // Blanks may stand between the name and its '('.
    std::size_t end = _Pos;
    while (end > 0 && IsLineBlank(_pText[end - 1]))
        --end;
    const std::size_t start = WordStartBefore(end);
    const std::string_view word(_pText + start, end - start);
    if (word == "__has_include" || word == "__has_include_next")
        _HasIncludeDepth = 1;
}

std::size_t CodeLexer::WordStartBefore(std::size_t iAt) const
{
    // The walk may pass _Pos into text already read, so callers that need the word inside the
    // current step compare the result with _Pos.
    while (iAt > 0 && IsIdentifierChar(_pText[iAt - 1]))
        --iAt;
    return iAt;
}

// A quote inside a number, before a letter or a digit. The number's digits
// before it may follow another one (0xffff'ffff'0000).
bool CodeLexer::SeparatesDigits(std::size_t iAt)
{
    const std::size_t start = WordStartBefore(iAt);
    // In 0xffff'ffff'0000 the first quote follows a word that starts with the digit 0, and
    // _SeparatorEnd becomes 7. The word before the second quote starts with a letter, but at 7, so
    // it continues the number.
    const bool inNumber = start < iAt && (IsDigit(_pText[start]) || start == _SeparatorEnd);
    if (!inNumber || iAt + 1 >= _Size || !IsAsciiIdentifierChar(_pText[iAt + 1]))
        return false;
    _SeparatorEnd = iAt + 1;
    return true;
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
        _LineBegin = _CountedTo;
    }
}

}  // namespace zorkrn_migrate
