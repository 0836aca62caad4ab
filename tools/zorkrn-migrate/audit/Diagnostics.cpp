// Diagnostics.cpp - the check table, the check lists of the options and the
// sink of every hit.
#include "audit/Diagnostics.h"

#include "CommaList.h"

#include <cstdio>

namespace zorkrn_migrate {

namespace {

using S = Severity;

// In the order of Check: one row a check.
constexpr CheckRow kCheckTable[] = {
    {Check::UnknownSection, "unknown-section", S::Error, S::Error,
     "a parameter-file header that names no section: the entries after it fall into the section before it"},
    {Check::LetterWithoutPrefix, "letter-without-prefix", S::Warning, S::Warning,
     "a letter without a ZOR or HYD prefix or a Create marker: the word itself never migrates"},
    {Check::DuplicateSubst, "duplicate-subst", S::Warning, S::Warning,
     "a [subst] word listed again: only one of its entries applies"},
    {Check::DuplicateLetter, "duplicate-letter", S::Warning, S::Warning,
     "a letter listed again: the first entry stays, the later one is dropped"},
    {Check::NoSubstNotLetter, "no-subst-not-letter", S::Warning, S::Warning,
     "a [letter_no_subst] name that names no letter: the entry has no effect"},
    {Check::NewNotCalled, "new-not-called", S::Error, S::Note,
     "'new X' became a creation function that no '(' follows: nothing calls it"},
    {Check::NewSubstKey, "new-subst-key", S::Error, S::Note,
     "a [subst] word after 'new' keeps its old name: the entry does not apply there"},
    {Check::SubstInsideWord, "subst-inside-word", S::Error, S::Note,
     "a [subst] match that ends or starts inside a word: the word's rest stays"},
    {Check::CreateMarker, "create-marker", S::Warning, S::Note,
     "a letter found behind a word's Create marker: the word may name another function"},
    {Check::InComment, "in-comment", S::Note, S::Note, "a replacement inside a comment"},
    {Check::InString, "in-string", S::Warning, S::Warning,
     "a replacement inside a string or character literal: the program's text changes"},
    {Check::InInclude, "in-include", S::Warning, S::Warning,
     "a replacement on an #include line or in a __has_include operand: the header's name changes"},
    {Check::MacroPaste, "macro-paste", S::Error, S::Note,
     "a replacement in an argument that its macro pastes (##) or stringizes (#), or beside a ## of a "
     "#define: the names the macro makes change; an error where code spells out an old made name"},
    {Check::IncludeMissing, "include-missing", S::Error, S::Error,
     "an #include whose new name no file under the PATHs has, while the old name is one there"},
    {Check::IncludeNotSelected, "include-not-selected", S::Warning, S::Warning,
     "an #include of a file under the folders walked that the run leaves out: its names keep their old "
     "spelling"},
};
// RowOf indexes the table by the check's value, so a new Check needs its row here or the build
// stops.
static_assert(sizeof kCheckTable / sizeof kCheckTable[0] == kCheckCount, "one row for each check");

// RowOf doesn't search, so two swapped rows would give each check the other's name and severities.
// This runs at compile time.
constexpr bool RowsInCheckOrder()
{
    for (std::size_t index = 0; index < kCheckCount; ++index)
        if (static_cast<std::size_t>(kCheckTable[index]._Check) != index)
            return false;
    return true;
}
static_assert(RowsInCheckOrder(), "the rows in the order of Check");

// Indexed by the value of Severity, as are the colours below: both arrays must keep the order of
// the enum.
const char* const kSeverityNames[kSeverityCount] = {"note", "warning", "error"};
// A compiler's colours: bold cyan, magenta, red.
const char* const kSeverityColours[kSeverityCount] = {"\033[1;36m", "\033[1;35m", "\033[1;31m"};
const char* const kColourEnd = "\033[m";

// A line of 0 or less means that no position is known, and then the column is dropped too: (12, 5)
// gives ":12:5", (12, 0) gives ":12" and (0, 5) gives nothing.
std::string Position(int iLine, int iColumn)
{
    if (iLine <= 0)
        return "";
    std::string position = ":" + std::to_string(iLine);
    if (iColumn > 0)
        position += ":" + std::to_string(iColumn);
    return position;
}

const char* ColourOf(const char* iSeverity)
{
    for (std::size_t index = 0; index < kSeverityCount; ++index)
        if (std::string(iSeverity) == kSeverityNames[index])
            return kSeverityColours[index];
    // A word that is no severity's name gets the colour of an error.
    return kSeverityColours[static_cast<std::size_t>(Severity::Error)];
}

std::string Padded(const std::string& iText, std::size_t iWidth)
{
    // A text as wide as the column or wider still gets one space, so that it does not run into the
    // next column: "in-string" at width 23 gets 14 spaces, a text of 23 characters gets 1.
    return iText + std::string(iText.size() < iWidth ? iWidth - iText.size() : 1, ' ');
}

}  // namespace

const CheckRow& RowOf(Check iCheck) { return kCheckTable[static_cast<std::size_t>(iCheck)]; }

const char* CheckName(Check iCheck) { return RowOf(iCheck)._Name; }

const char* SeverityName(Severity iSeverity) { return kSeverityNames[static_cast<std::size_t>(iSeverity)]; }

bool FindCheck(const std::string& iName, Check& oCheck)
{
    // The match is exact, and oCheck keeps its value when no row has the name.
    for (const CheckRow& row : kCheckTable) {
        if (iName == row._Name) {
            oCheck = row._Check;
            return true;
        }
    }
    return false;
}

std::string AllCheckNames()
{
    std::string names;
    for (const CheckRow& row : kCheckTable)
        names += (names.empty() ? "" : ",") + std::string(row._Name);
    return names;
}

std::string CheckTable()
{
    std::string table;
    for (const CheckRow& row : kCheckTable) {
        std::string description = row._Description;
        // The severity column shows what a hit in code gets. A row that differs in text says so
        // behind its description: new-not-called is listed as an error, with "(a note inside a
        // comment or literal)".
        if (row._InText != row._InCode)
            description += std::string(" (a ") + SeverityName(row._InText) + " inside a comment or literal)";
        table += Padded(row._Name, 23) + Padded(SeverityName(row._InCode), 9) + description + "\n";
    }
    return table;
}

std::string ParseCheckList(const std::string& iList, const char* iOption, CheckSet& oChecks)
{
    // The set is rebuilt from nothing. At an unknown name the function returns at once, with the
    // names before it already set, so oChecks is of use just when the returned text is empty.
    oChecks.reset();
    for (const std::string& name : CommaSeparated(iList)) {
        // The value is a placeholder that FindCheck overwrites before it is read.
        Check check = Check::UnknownSection;
        if (name == "all")
            oChecks.set();
        else if (FindCheck(name, check))
            oChecks.set(static_cast<std::size_t>(check));
        else
            return std::string(iOption) + ": no check named '" + EscapeControlBytes(name) +
                   "' (checks: all," + AllCheckNames() + ")";
    }
    return "";
}

std::string ApplyWarnList(const std::string& iList, bool iOn, WarningChoice& ioChoice)
{
    // Parsed into a set of its own, so a list with an unknown name leaves ioChoice as it was.
    CheckSet named;
    const std::string problem = ParseCheckList(iList, iOn ? "--warn" : "--no-warn", named);
    if (!problem.empty())
        return problem;
    // Each list changes the choice left by the ones before it, so their order counts: "all" turned
    // off and then in-comment turned on leaves just in-comment.
    if (iOn) {
        ioChoice._Enabled |= named;
        // Naming a check also asks for its notes, which CountAndList otherwise counts without
        // listing.
        ioChoice._NotesListed |= named;
    } else {
        ioChoice._Enabled &= ~named;
        ioChoice._NotesListed &= ~named;
    }
    return "";
}

std::string CountText(std::size_t iCount)
{
    const std::string digits = std::to_string(iCount);
    std::string text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        // A comma goes where a multiple of three digits remains: 1234567 has six left at index 1
        // and three at index 4, giving 1,234,567. The test of index keeps 123456 from starting
        // with a comma.
        if (index > 0 && (digits.size() - index) % 3 == 0)
            text += ',';
        text += digits[index];
    }
    return text;
}

std::string DiagnosticLine(const char* iSeverity, const std::string& iPath, int iLine, int iColumn,
                           const std::string& iMessage, const char* iCheck, bool iColour)
{
    // The colour codes are added outside EscapeControlBytes, which is applied just to the path and
    // the message.
    const std::string severity = iColour ? std::string(ColourOf(iSeverity)) + iSeverity + ":" + kColourEnd
                                         : std::string(iSeverity) + ":";
    std::string line = EscapeControlBytes(iPath) + Position(iLine, iColumn) + ": " + severity + " " +
                       EscapeControlBytes(iMessage);
    // A null iCheck stands for a message that belongs to no check, as Diagnostics::Error passes
    // it.
    if (iCheck != nullptr)
        line += std::string(" [") + iCheck + "]";
    return line + "\n";
}

Diagnostics::Diagnostics(const WarningChoice& iChoice, bool iQuiet, bool iColour)
    : _Choice(iChoice), _Quiet(iQuiet), _Colour(iColour)
{
}

Severity Diagnostics::Effective(Check iCheck, Severity iSeverity) const
{
    // A fatal check raises even its notes to errors, while strict mode raises warnings alone.
    if (_Choice._Fatal.test(Index(iCheck)) || (_Choice._Strict && iSeverity == Severity::Warning))
        return Severity::Error;
    return iSeverity;
}

bool Diagnostics::CountAndList(Check iCheck, Severity iSeverity)
{
    // The caller holds _Mutex, because the limit is tested and _Listed raised in separate steps.
    // iSeverity is the one that Effective returned.
    const std::size_t check = Index(iCheck);
    // Counted before any decision on listing, so the totals include hits that quiet mode or the
    // limit holds back.
    ++_Counts[check][static_cast<std::size_t>(iSeverity)];
    // Errors are listed even in quiet mode and past the limit, and they take no place in _Listed.
    if (iSeverity == Severity::Error)
        return true;
    if (_Quiet || (iSeverity == Severity::Note && !_Choice._NotesListed.test(check)))
        return false;
    // A limit of 0 means none. With a limit of 2, a check's third warning goes to _Unlisted; hits
    // held back by the test above are not counted there.
    if (_Choice._MaxListed != 0 && _Listed[check] >= _Choice._MaxListed) {
        ++_Unlisted[check];
        return false;
    }
    ++_Listed[check];
    return true;
}

bool Diagnostics::MayList(Check iCheck, Severity iSeverity) const
{
    // The tests of CountAndList without its lock and without counting, for a caller that wants to
    // know beforehand whether a line could be listed. Other threads may use up the limit in
    // between, so true is no promise that Append will add the line.
    const std::size_t check = Index(iCheck);
    const Severity severity = Effective(iCheck, iSeverity);
    if (severity == Severity::Error)
        return true;
    if (_Quiet || (severity == Severity::Note && !_Choice._NotesListed.test(check)))
        return false;
    return _Choice._MaxListed == 0 || _Listed[check].load(std::memory_order_relaxed) < _Choice._MaxListed;
}

void Diagnostics::Report(Check iCheck, Severity iSeverity, const std::string& iPath, int iLine, int iColumn,
                         const std::string& iMessage)
{
    std::string line;
    Append(iCheck, iSeverity, iPath, iLine, iColumn, iMessage, line);
    // Append has released _Mutex by now; Print locks it again, and a std::mutex must not be locked
    // twice by one thread.
    if (!line.empty())
        Print(line);
    // The observer also gets the hits of enabled checks that were counted but not listed. It runs
    // without the lock, in the reporting thread, and sees the raised severity.
    if (_Observer && IsEnabled(iCheck))
        _Observer(iCheck, Effective(iCheck, iSeverity), iPath, iLine, iColumn, iMessage);
}

void Diagnostics::Append(Check iCheck, Severity iSeverity, const std::string& iPath, int iLine, int iColumn,
                         const std::string& iMessage, std::string& ioLines)
{
    // A disabled check leaves no trace: it is neither counted nor listed.
    if (!IsEnabled(iCheck))
        return;
    const Severity severity = Effective(iCheck, iSeverity);
    bool listed;
    {
        // Held just for the counters. The line is built after the lock is released and goes to the
        // caller's own string, so threads don't wait for each other's formatting.
        const std::lock_guard<std::mutex> lock(_Mutex);
        listed = CountAndList(iCheck, severity);
    }
    if (listed)
        ioLines += DiagnosticLine(SeverityName(severity), iPath, iLine, iColumn, iMessage, CheckName(iCheck),
                                  _Colour);
}

void Diagnostics::Fixed(Check iCheck, const std::string& iPath, int iLine, int iColumn,
                        const std::string& iMessage, std::string& ioLines)
{
    // Kept apart from _Counts, so CountOf and TotalOf leave fixed hits out. Quiet mode drops the
    // line but not the count.
    ++_FixedCounts[Index(iCheck)];
    if (!_Quiet)
        ioLines += DiagnosticLine("fixed", iPath, iLine, iColumn, iMessage, CheckName(iCheck));
}

void Diagnostics::Error(const std::string& iPath, int iLine, int iColumn, const std::string& iMessage)
{
    // Printed whatever the quiet mode or the limits say, and not counted: TotalOf(Severity::Error)
    // does not include it.
    Print(DiagnosticLine("error", iPath, iLine, iColumn, iMessage, nullptr, _Colour));
}

std::size_t Diagnostics::CountOf(Check iCheck) const
{
    std::size_t total = 0;
    // Adds up the check's severities as they were after Effective. The counters are loaded one by
    // one, so while other threads report, the sum need not match a single moment.
    for (const std::atomic<std::size_t>& count : _Counts[Index(iCheck)])
        total += count.load();
    return total;
}

std::size_t Diagnostics::TotalOf(Severity iSeverity) const
{
    std::size_t total = 0;
    for (const auto& counts : _Counts)
        total += counts[static_cast<std::size_t>(iSeverity)].load();
    return total;
}

void Diagnostics::Print(const std::string& iLine)
{
    // Held for the whole write, so that text printed by several threads through this object does
    // not mix.
    const std::lock_guard<std::mutex> lock(_Mutex);
    std::fputs(iLine.c_str(), stderr);
}

}  // namespace zorkrn_migrate
