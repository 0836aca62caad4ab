// ParamFileScanner.cpp - the one-pass scanner of parameter texts.
#include "ParamFileScanner.h"

#include "KeywordCharClass.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"

#include <cstring>

namespace zorkrn {
namespace {

// Reads a parameter text in one pass and hands each entry to the ZORKRNParamReader as pointers
// into the text with lengths. Scanner steps through plain text and two kinds of comment; a header
// selects the section, and the section decides which fields an entry must have. Each step either
// moves the cursor on or records a fault, which ends the scan. A carriage return met in plain text
// is such a fault, so texts with CRLF line ends need DropCarriageReturnsBeforeNewlines first.
enum class Section { None, Framework, Interfaced, Renamed, LetterNoSubst, Subst };

struct SectionName {
    const char* _Name;
    Section _Section;
};

// Read in both directions: name to section for headers, section to name for the observer. None has
// no row, so SectionNameOf gives null for it.
const SectionName kSectionNames[] = {
    {"framework", Section::Framework}, {"interfaced", Section::Interfaced},
    {"renamed", Section::Renamed},     {"letter_no_subst", Section::LetterNoSubst},
    {"subst", Section::Subst},
};

// The section whose name is the iLength characters at iName, or null.
const SectionName* FindSectionNamed(const char* iName, size_t iLength)
{
    for (const SectionName& section : kSectionNames) {
        // The length is compared first, so that memcmp stays inside both names and a mere
        // beginning such as "frame" does not match "framework".
        if (std::strlen(section._Name) == iLength && std::memcmp(section._Name, iName, iLength) == 0)
            return &section;
    }
    return nullptr;
}

const char* SectionNameOf(Section iSection)
{
    for (const SectionName& section : kSectionNames) {
        if (section._Section == iSection)
            return section._Name;
    }
    return nullptr;
}

int LengthBetween(const char* iBegin, const char* iEnd) { return static_cast<int>(iEnd - iBegin); }

// Passes the one or more blanks that separate two fields; false when the
// cursor stands on no blank.
bool PassBlanks(const char*& ioCursor)
{
    if (!IsBlank(*ioCursor))
        return false;
    SkipSpaces(ioCursor);
    return true;
}

// Good for one Run: cursor, state and section are set up only by the constructor. The step and
// scan methods that return bool give false exactly when Fail has filled _Result.
class Scanner {
public:
    Scanner(const char* iText, ZORKRNParamReader& ioReader, ParamScanObserver* ioObserver)
        : _p(iText), _pLineStart(iText), _Reader(ioReader), _pObserver(ioObserver)
    {
    }

    ParamScanResult Run();

private:
    enum class State { Normal, BlockComment, LineComment };
    // What stood just before the current character: the first column
    // follows a newline, and a block comment ends at a star and a slash.
    enum class Mark { Newline, Star, Other };

    bool StepNormal();
    void StepBlockComment();
    void StepLineComment();
    void PassNewline(Mark iMark);
    bool ScanHeader();
    bool ScanEntry();
    bool ScanFramework(const char* iFirst, const char* iFirstEnd);
    bool ScanLetter(const char* iFirst, const char* iFirstEnd, unsigned char iInterfaced);
    bool ScanNoSubst(const char* iFirst, const char* iFirstEnd);
    bool ScanSubst(const char* iFirst);
    bool Fail(const char* iAt, const char* iExcerptStart, const char* iFault);
    bool Fail(const char* iAt, const char* iFault) { return Fail(iAt, _pLineStart, iFault); }
    bool FailNotFirstColumn(const char* iAt);

    const char* _p;
    // Moves on at each newline, also inside comments, so that a fault's excerpt starts on the line
    // where the fault lies.
    const char* _pLineStart;
    ZORKRNParamReader& _Reader;
    ParamScanObserver* _pObserver;
    State _State = State::Normal;
    Section _Section = Section::None;
    // Starts as Newline because the first character of the text stands in a first column too.
    Mark _Mark = Mark::Newline;
    // Stays all null when the scan meets no fault.
    ParamScanResult _Result = {nullptr, nullptr, nullptr};
};

ParamScanResult Scanner::Run()
{
    // The NUL ends the scan in any state, so the text must have one.
    while (*_p != '\0') {
        switch (_State) {
            case State::Normal:
                if (!StepNormal())
                    return _Result;
                break;
            case State::BlockComment:
                StepBlockComment();
                break;
            case State::LineComment:
                StepLineComment();
                break;
        }
    }
    return _Result;
}

bool Scanner::StepNormal()
{
    const char c = *_p;
    if (c == '/') {
        // The character behind the slash is at worst the closing NUL, which is refused here like
        // any other. The excerpt starts at the slash itself instead of at the line start.
        if (_p[1] != '*' && _p[1] != '/')
            return Fail(_p, _p, "a slash that opens no comment (a comment is /* ... */ or //)");
        _State = _p[1] == '*' ? State::BlockComment : State::LineComment;
        _p += 2;
        _Mark = Mark::Other;
        return true;
    }
    if (c == '[')
        return ScanHeader();
    if (IsKeywordByte(c))
        return ScanEntry();
    if (IsBlank(c)) {
        ++_p;
        // A blank uses up the first column, so an indented entry or header is refused later.
        _Mark = Mark::Other;
        return true;
    }
    if (c == '\n') {
        PassNewline(Mark::Newline);
        return true;
    }
    if (c == '\r')
        return Fail(_p, "a carriage return that ends no line");
    return Fail(_p, "a character that begins no header, entry or comment");
}

void Scanner::StepBlockComment()
{
    const char c = *_p;
    if (c == '/' && _Mark == Mark::Star) {
        ++_p;
        _Mark = Mark::Other;
        _State = State::Normal;
    } else if (c == '\n') {
        // A header or an entry may not follow a comment on its line, so the
        // line after a newline inside a comment does not start a first column.
        PassNewline(Mark::Other);
    } else {
        ++_p;
        _Mark = c == '*' ? Mark::Star : Mark::Other;
    }
}

void Scanner::StepLineComment()
{
    if (*_p == '\n') {
        PassNewline(Mark::Newline);
        _State = State::Normal;
    } else {
        // The mark needs no update here, since nothing reads it before the newline sets it.
        ++_p;
    }
}

void Scanner::PassNewline(Mark iMark)
{
    ++_p;
    _pLineStart = _p;
    _Mark = iMark;
}

bool Scanner::ScanHeader()
{
    const char* name = _p + 1;
    const char* nameEnd = name;
    SkipWord(nameEnd);
    // Checked before the shape of the header, so a misplaced and malformed header is reported as
    // misplaced.
    if (_Mark != Mark::Newline)
        return FailNotFirstColumn(_p);
    if (nameEnd == name || *nameEnd != ']')
        return Fail(nameEnd, "a section header is [NAME]: letters, digits and underscores inside brackets");
    const SectionName* const known = FindSectionNamed(name, static_cast<size_t>(nameEnd - name));
    // An unknown header leaves the section as it was: after [subst] and then [other], entries are
    // still read as [subst] entries. The observer, if there is one, gets the name of the section
    // that goes on, or null before the first known header.
    if (known != nullptr)
        _Section = known->_Section;
    else if (_pObserver != nullptr)
        _pObserver->AddUnknownHeader(name, LengthBetween(name, nameEnd), SectionNameOf(_Section));
    _p = nameEnd + 1;
    // From here to the newline only blanks and comments pass; another header or entry finds the
    // mark not at Newline and fails.
    _Mark = Mark::Other;
    return true;
}

bool Scanner::ScanEntry()
{
    const char* first = _p;
    const char* firstEnd = first;
    SkipWord(firstEnd);
    if (_Mark != Mark::Newline)
        return FailNotFirstColumn(_p);
    if (_Section == Section::None)
        return Fail(_p, "an entry before the first section header");
    if (LengthBetween(first, firstEnd) > LineSize)
        return Fail(_p, "a name longer than 1000 characters");
    _Mark = Mark::Other;
    // The section's method moves _p behind the entry only on success; on a fault _p stays at the
    // entry's start.
    switch (_Section) {
        case Section::Framework:
            return ScanFramework(first, firstEnd);
        case Section::Interfaced:
            return ScanLetter(first, firstEnd, 1);
        case Section::Renamed:
            return ScanLetter(first, firstEnd, 0);
        case Section::LetterNoSubst:
            return ScanNoSubst(first, firstEnd);
        case Section::Subst:
            // Gets no end, because a [subst] word may go on past the keyword characters that
            // SkipWord stopped at.
            return ScanSubst(first);
        case Section::None:
            break;
    }
    return Fail(_p, "an entry before the first section header");
}

bool Scanner::ScanFramework(const char* iFirst, const char* iFirstEnd)
{
    const char* const kFault =
        "a [framework] entry holds three fields: two words and a third of letters, "
        "digits, underscores and plus signs";
    const char* cursor = iFirstEnd;
    if (!PassBlanks(cursor))
        return Fail(cursor, kFault);
    const char* second = cursor;
    SkipWord(cursor);
    if (cursor == second)
        return Fail(cursor, kFault);
    const char* secondEnd = cursor;
    // The third field may touch the second only through a leading plus sign.
    SkipSpaces(cursor);
    const char* third = cursor;
    // For "A B+C" the second field is "B", as a plus sign ends a word, and the third is "+C". For
    // "A BC" nothing is left for the third field, which is a fault.
    while (IsKeywordByte(*cursor) || *cursor == '+')
        ++cursor;
    if (cursor == third)
        return Fail(cursor, kFault);
    _Reader.AddFramework(iFirst, LengthBetween(iFirst, iFirstEnd), second, LengthBetween(second, secondEnd),
                         third, LengthBetween(third, cursor));
    _p = cursor;
    return true;
}

bool Scanner::ScanLetter(const char* iFirst, const char* iFirstEnd, unsigned char iInterfaced)
{
    const char* const kFault = "a letter is its class name, a blank and Public or Protected";
    const char* cursor = iFirstEnd;
    if (!PassBlanks(cursor))
        return Fail(cursor, kFault);
    const char* visibility = cursor;
    SkipWord(cursor);
    unsigned char isPublic = 0;
    // The fault points at the start of the visibility word, not behind it, since the word itself
    // is what was refused.
    if (!SetPubItfOrProItf(visibility, LengthBetween(visibility, cursor), isPublic))
        return Fail(visibility, kFault);
    _Reader.AddLetter(iFirst, LengthBetween(iFirst, iFirstEnd), iInterfaced, isPublic);
    _p = cursor;
    return true;
}

bool Scanner::ScanNoSubst(const char* iFirst, const char* iFirstEnd)
{
    _Reader.AddNoSubst(iFirst, LengthBetween(iFirst, iFirstEnd));
    // The entry is the one word; whatever follows it on the line is judged by StepNormal.
    _p = iFirstEnd;
    return true;
}

bool Scanner::ScanSubst(const char* iFirst)
{
    // Both fields run to the next blank or line end, whatever they hold.
    const char* cursor = iFirst;
    // Starts again from the first character: for "a->b c" the keyword characters end after "a",
    // but the word to replace is "a->b".
    SkipNonSpaces(cursor);
    const char* const kFault = "a [subst] entry is the word to replace, blanks and its replacement";
    const char* wordEnd = cursor;
    if (!PassBlanks(cursor))
        return Fail(cursor, kFault);
    const char* newWord = cursor;
    SkipNonSpaces(cursor);
    if (cursor == newWord)
        return Fail(cursor, kFault);
    _Reader.AddSubst(iFirst, LengthBetween(iFirst, wordEnd), newWord, LengthBetween(newWord, cursor));
    _p = cursor;
    return true;
}

// Always gives false, so that a caller can record a fault and leave in one return statement.
bool Scanner::Fail(const char* iAt, const char* iExcerptStart, const char* iFault)
{
    _Result._pErrorAt = iAt;
    _Result._pExcerptStart = iExcerptStart;
    _Result._pFault = iFault;
    return false;
}

bool Scanner::FailNotFirstColumn(const char* iAt)
{
    const char* before = _pLineStart;
    SkipSpaces(before);
    if (before == iAt)
        return Fail(iAt, "an entry or header that does not begin in the first column");
    return Fail(iAt,
                "more text on the line: only blanks and comments may follow an entry or header, "
                "and nothing may stand before it");
}

}  // namespace

// Entries ahead of a fault have already reached ioReader when the result comes back, so a caller
// that refuses the text must discard them itself. ioObserver may be null.
ParamScanResult ScanParamText(const char* iText, ZORKRNParamReader& ioReader, ParamScanObserver* ioObserver)
{
    return Scanner(iText, ioReader, ioObserver).Run();
}

// Works in place and returns the new length. It writes no NUL at the new end, so the characters
// behind that length are leftovers.
int DropCarriageReturnsBeforeNewlines(char* ioText, int iLength)
{
    // Most files hold no carriage return at all: one memchr finds that out.
    const char* const end = ioText + iLength;
    const char* from = static_cast<const char*>(std::memchr(ioText, '\r', static_cast<size_t>(iLength)));
    if (from == nullptr)
        return iLength;
    char* to = ioText + (from - ioText);
    // Each piece runs from one carriage return to the next; the return is
    // kept unless a newline follows it.
    while (from < end) {
        // "a\r\nb" has its return at 1, so copying starts at 2 and gives "a\nb", length 3. In
        // "\r\r\n" the first return is followed by another return and is kept; only the second is
        // dropped.
        const char* keepFrom = (from + 1 < end && from[1] == '\n') ? from + 1 : from;
        const char* next =
            static_cast<const char*>(std::memchr(from + 1, '\r', static_cast<size_t>(end - from - 1)));
        if (next == nullptr)
            next = end;
        const size_t kept = static_cast<size_t>(next - keepFrom);
        // Source and target may overlap, hence memmove. The target never runs ahead of the source,
        // so no unread character is overwritten.
        std::memmove(to, keepFrom, kept);
        to += kept;
        from = next;
    }
    return static_cast<int>(to - ioText);
}

}  // namespace zorkrn
