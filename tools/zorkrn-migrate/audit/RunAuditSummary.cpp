// RunAuditSummary.cpp - the lines that close a run: what the checks found,
// what they did not list, the entries with the most hits, and why the run
// fails.
#include "Messages.h"
#include "audit/HitFixes.h"
#include "audit/RunAudit.h"

#include <algorithm>

namespace zorkrn_migrate {

// Turns the counts gathered during a run into its closing lines. The methods only read: the
// diagnostics' totals, and the tallies per entry and per check that ListHits and AddFile fill, so
// they give the full picture only after the last file. SummaryLine and FailureText both go through
// HitsOf for the hits of one severity, and both put FixHint inside the parentheses of the errors.
// Apart from SummaryLine, an empty string means that there is nothing to say.
std::string RunAudit::UnlistedLines() const
{
    const std::string where = !_ReportPath.empty()  ? "the report lists them all"
                              : _pHitLog != nullptr ? "the SARIF log lists them all"
                                                    : "--max-listed 0 or --report FILE lists them all";
    std::string lines;
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        const Check check = static_cast<Check>(index);
        if (const std::size_t unlisted = _Diagnostics.UnlistedOf(check))
            lines +=
                MessageLine("... and " + CountText(unlisted) + " more [" + CheckName(check) + "]; " + where);
    }
    return lines;
}

namespace {

// Only a count of exactly 1 goes without the plural s: "0 notes", "1 note", "2 notes". iWhat must
// be a word that takes a plain s.
std::string Counted(std::size_t iCount, const char* iWhat)
{
    return CountText(iCount) + " " + iWhat + (iCount == 1 ? "" : "s");
}

// "2 errors (2 new-subst-key)", or "" without any hit of iSeverity; iHint
// closes the parentheses.
std::string HitsOf(const Diagnostics& iDiagnostics, Severity iSeverity, const std::string& iHint = "")
{
    std::string checks;
    bool unlistedNotes = false;
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        const Check check = static_cast<Check>(index);
        if (const std::size_t count = iDiagnostics.CountOf(check, iSeverity)) {
            checks += (checks.empty() ? "" : ", ") + CountText(count) + " " + CheckName(check);
            // One check with notes that are not listed is enough for the --warn hint, and a check
            // without hits of this severity does not bring it about.
            unlistedNotes = unlistedNotes || !iDiagnostics.Choice()._NotesListed.test(index);
        }
    }
    if (checks.empty())
        return "";
    if (iSeverity == Severity::Note && unlistedNotes)
        checks += "; --warn=CHECK lists them";
    if (!iHint.empty())
        checks += "; " + iHint;
    // The total stands in front and the checks inside, such as "3 errors (2 a, 1 b; hint)" for two
    // checks a and b.
    return Counted(iDiagnostics.TotalOf(iSeverity), SeverityName(iSeverity)) + " (" + checks + ")";
}

}  // namespace

// Without errors HitsOf returns "" before it looks at the hint, so the result is empty exactly
// when no error was counted.
std::string RunAudit::FailureText() const { return HitsOf(_Diagnostics, Severity::Error, FixHint()); }

// With 2 and 1 fixable errors in two checks and 5 errors in all, the hint names both checks and
// says "mends 3 of them; the others need a hand". If there were only those 3 errors, it would say
// "mends them".
std::string RunAudit::FixHint() const
{
    std::size_t fixable = 0;
    std::string checks;
    for (const Check check : kFixableChecks) {
        if (const std::size_t count = _FixableErrors[static_cast<std::size_t>(check)]) {
            fixable += count;
            // Joined by a comma without a space, so that the list can be used as one --fix
            // argument.
            checks += (checks.empty() ? "" : ",") + std::string(CheckName(check));
        }
    }
    if (fixable == 0)
        return "";
    const std::size_t errors = _Diagnostics.TotalOf(Severity::Error);
    return "a run with -i --fix=" + checks + " mends " +
           (fixable == errors ? "them" : CountText(fixable) + " of them; the others need a hand");
}

std::string RunAudit::SummaryLine() const
{
    std::string checks;
    for (const Severity severity : {Severity::Error, Severity::Warning, Severity::Note}) {
        // _FixableErrors counts errors alone, so the hint goes with no other severity.
        const std::string hits = HitsOf(_Diagnostics, severity, severity == Severity::Error ? FixHint() : "");
        if (!hits.empty())
            checks += (checks.empty() ? "" : ", ") + hits;
    }
    std::size_t unused = 0;
    std::size_t replacing = 0;  // entries that can make a replacement
    for (const ReportEntry& entry : _Report._Entries) {
        if (entry._Entry._Kind == EntryKind::LetterNoSubst)
            continue;
        ++replacing;
        if (entry._Occurrences == 0)
            ++unused;
    }
    std::string head = "checks: " + (checks.empty() ? std::string("none") : checks) + "; ";
    if (_Fixes.any())
        head += "fixed: " + FixedCounts() + "; ";
    // With the audit off the constructor left _Report._Entries empty, and the counts would read as
    // 0 of 0.
    if (!_On)
        return head + "entries not counted (every run-time check off, no --report)";
    return head + CountText(unused) + " of " + CountText(replacing) + " entries unused";
}

// Names at most three entries. With the audit off _pAttribution is null, but _HitsOfEntry is empty
// as well, so the loop that uses it never runs.
std::string RunAudit::MostHitsLine() const
{
    constexpr std::size_t kShown = 3;
    std::vector<std::pair<std::size_t, std::size_t>> totals;  // hits, entry
    for (std::size_t entry = 0; entry < _HitsOfEntry.size(); ++entry) {
        const auto& hits = _HitsOfEntry[entry];
        if (const std::size_t total = hits[0] + hits[1] + hits[2])
            totals.emplace_back(total, entry);
    }
    // Fewer entries than kShown may have hits, and partial_sort must not be given a middle beyond
    // the end.
    const std::size_t shown = std::min(kShown, totals.size());
    // The most hits first; of as many, the entry read first.
    std::partial_sort(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(shown), totals.end(),
                      [](const auto& iA, const auto& iB) {
                          // The entry index decides ties, which gives the same line on each run:
                          // totals of 5, 9 and 5 for entries 0, 1 and 2 come out as 1, 0, 2.
                          return iA.first != iB.first ? iA.first > iB.first : iA.second < iB.second;
                      });
    std::string line;
    for (std::size_t index = 0; index < shown; ++index) {
        const std::size_t entry = totals[index].second;
        std::string kinds;
        for (const Severity severity : {Severity::Error, Severity::Warning, Severity::Note})
            if (const std::size_t count = _HitsOfEntry[entry][static_cast<std::size_t>(severity)])
                kinds += (kinds.empty() ? "" : ", ") + Counted(count, SeverityName(severity));
        line += std::string(line.empty() ? "most hits: " : "; ") + _pAttribution->WhereIs(entry) + " " +
                EscapeControlBytes(_pAttribution->Describe(entry)) + " (" + kinds + ")";
    }
    return line;
}

// Names each fix that was asked for, also with a count of 0, so that the reader sees that it
// mended nothing.
std::string RunAudit::FixedCounts() const
{
    std::string fixed;
    for (Check check : kFixableChecks)
        if (_Fixes.test(static_cast<std::size_t>(check)))
            fixed += (fixed.empty() ? "" : ", ") + std::to_string(_Diagnostics.FixedCountOf(check)) + " " +
                     CheckName(check);
    return fixed;
}

}  // namespace zorkrn_migrate
