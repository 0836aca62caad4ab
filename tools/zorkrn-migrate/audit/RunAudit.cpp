// RunAudit.cpp - warnings, attribution and the report of a run.
#include "RunAudit.h"

#include "HitFixes.h"
#include "Messages.h"
#include "PathNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// The report's warnings go to its file in pieces of about this size.
constexpr std::size_t kReportBufferSize = 1 << 20;

bool AnyRunTimeCheckOn(const Diagnostics& iDiagnostics)
{
    for (Check check : kRunTimeChecks)
        if (iDiagnostics.IsEnabled(check))
            return true;
    return false;
}

}  // namespace

RunAudit::RunAudit(const MigrationTables& iTables, Diagnostics& ioDiagnostics, std::string iReportPath,
                   const CheckSet& iFixes)
    : _Tables(iTables),
      _Diagnostics(ioDiagnostics),
      _ReportPath(std::move(iReportPath)),
      _Fixes(iFixes),
      _On(!_ReportPath.empty() || AnyRunTimeCheckOn(ioDiagnostics) || iFixes.any()),
      _pAttribution(_On ? std::make_unique<const EntryAttribution>(iTables._Entries, *iTables._pSubsts)
                        : nullptr)
{
    for (std::size_t index = 0; index < kCheckCount; ++index)
        _CheckJson[index] = JsonString(CheckName(static_cast<Check>(index)));
    if (!_On)
        return;  // no entry is counted
    _LastFileOfEntry.assign(iTables._Entries.size(), static_cast<std::size_t>(-1));
    _HitsOfEntry.resize(iTables._Entries.size());
    for (const ParamEntry& entry : iTables._Entries)
        _Report._Entries.push_back(ReportEntry{entry, 0, 0});
}

MigrationOutcome RunAudit::MigrateAndAudit(const FileText& iText, std::string& oMigrated,
                                           FileAudit& oAudit) const
{
    if (!_On)
        return MigrateText(iText, _Tables, oMigrated);
    ReplacementTrace trace;
    const MigrationOutcome outcome = MigrateText(iText, _Tables, oMigrated, &trace);
    oAudit = Audit(iText, oMigrated, trace);
    return _Fixes.any() ? Fix(iText, trace, outcome, oMigrated, oAudit) : outcome;
}

MigrationOutcome RunAudit::Fix(const FileText& iText, const ReplacementTrace& iTrace,
                               MigrationOutcome iOutcome, std::string& ioMigrated, FileAudit& ioAudit) const
{
    std::string fixed;
    if (!ApplyFixes(MigratedFile{iText._Bytes.get(), iText._Size, ioMigrated, iTrace}, _Fixes, ioAudit._Hits,
                    fixed))
        return iOutcome;
    for (const RiskyHit& hit : ioAudit._Hits)
        if (hit._Fixed && hit._Fix._Entry != EntryAttribution::kNoEntry)
            ioAudit._EntryOfReplacement.push_back(hit._Fix._Entry);
    // An entry that replaces a word by itself mends nothing to write.
    if (fixed.size() == iText._Size && std::memcmp(fixed.data(), iText._Bytes.get(), iText._Size) == 0) {
        ioMigrated.clear();
        return MigrationOutcome::Unchanged;
    }
    ioMigrated = std::move(fixed);
    return MigrationOutcome::Changed;
}

FileAudit RunAudit::Audit(const FileText& iText, const std::string& iMigrated,
                          const ReplacementTrace& iTrace) const
{
    FileAudit audit;
    for (const TracedReplacement& replacement : iTrace)
        if (replacement._Rule != ZORKRNNewRuleUnchanged)
            audit._EntryOfReplacement.push_back(_pAttribution->EntryOf(replacement));
    audit._Hits = FindRiskyHits(MigratedFile{iText._Bytes.get(), iText._Size, iMigrated, iTrace}, _Tables,
                                *_pAttribution, _Diagnostics, _Fixes);
    return audit;
}

bool RunAudit::IsReported(const RiskyHit& iHit) const
{
    return iHit._Fixed || _Diagnostics.IsEnabled(iHit._Check);
}

void RunAudit::PrepareReportItems(const std::string& iPath, FileAudit& ioAudit) const
{
    ioAudit._WarningCount = 0;
    const std::string pathJson = _ReportPath.empty() || ioAudit._Hits.empty() ? "" : PathMembers(iPath);
    for (const RiskyHit& hit : ioAudit._Hits) {
        if (!IsReported(hit))
            continue;  // looked for only to be fixed
        ++ioAudit._WarningCount;
        if (!_ReportPath.empty())
            AppendWarningItem(
                WarningItem{_CheckJson[static_cast<std::size_t>(hit._Check)], pathJson, hit._Line,
                            hit._Column, hit._Before, hit._After, hit._Message, hit._Fixed},
                ioAudit._WarningItems);
    }
}

std::string RunAudit::ListHits(const std::string& iPath, FileAudit& ioAudit)
{
    std::string lines;
    for (const RiskyHit& hit : ioAudit._Hits) {
        const int line = static_cast<int>(hit._Line);
        const int column = static_cast<int>(hit._Column);
        if (hit._Fixed) {
            _Diagnostics.Fixed(hit._Check, iPath, line, column, hit._Message, lines);
            continue;
        }
        if (!IsReported(hit))
            continue;
        _Diagnostics.Append(hit._Check, hit._Severity, iPath, line, column, hit._Message, lines);
        if (hit._Entry != EntryAttribution::kNoEntry)
            ++_HitsOfEntry[hit._Entry]
                          [static_cast<std::size_t>(_Diagnostics.Effective(hit._Check, hit._Severity))];
    }
    std::vector<RiskyHit>().swap(ioAudit._Hits);
    return lines;
}

void RunAudit::AddFile(const std::string& iPath, MigrationOutcome iOutcome, FileAudit& ioAudit)
{
    const std::size_t fileIndex = _Report._FilesScanned;
    // The list of files is the report's alone.
    if (!_ReportPath.empty())
        _Report._Files.push_back(
            ReportFile{iPath, iOutcome == MigrationOutcome::Changed, ioAudit._EntryOfReplacement.size()});
    ++_Report._FilesScanned;
    if (iOutcome == MigrationOutcome::Changed)
        ++_Report._FilesChanged;
    _Report._Replacements += ioAudit._EntryOfReplacement.size();
    for (std::size_t entry : ioAudit._EntryOfReplacement) {
        if (entry == EntryAttribution::kNoEntry)
            continue;
        ++_Report._Entries[entry]._Occurrences;
        if (_LastFileOfEntry[entry] != fileIndex) {
            _LastFileOfEntry[entry] = fileIndex;
            ++_Report._Entries[entry]._Files;
        }
    }
    if (!ioAudit._WarningItems.empty() && _ReportOutput.IsOpen()) {
        _ReportBuffer += WarningSeparator(_Report._StreamedWarnings);
        _ReportBuffer += ioAudit._WarningItems;
        _Report._StreamedWarnings += ioAudit._WarningCount;
        if (_ReportBuffer.size() >= kReportBufferSize)
            FlushReport();
    }
}

std::string RunAudit::UnlistedLines() const
{
    const std::string where =
        _ReportPath.empty() ? "--max-listed 0 or --report FILE lists them all" : "the report lists them all";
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

std::string Counted(std::size_t iCount, const char* iWhat)
{
    return CountText(iCount) + " " + iWhat + (iCount == 1 ? "" : "s");
}

// "2 errors (2 new-subst-key)", or "" without any hit of iSeverity.
std::string HitsOf(const Diagnostics& iDiagnostics, Severity iSeverity)
{
    std::string checks;
    bool unlistedNotes = false;
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        const Check check = static_cast<Check>(index);
        if (const std::size_t count = iDiagnostics.CountOf(check, iSeverity)) {
            checks += (checks.empty() ? "" : ", ") + CountText(count) + " " + CheckName(check);
            unlistedNotes = unlistedNotes || !iDiagnostics.Choice()._NotesListed.test(index);
        }
    }
    if (checks.empty())
        return "";
    if (iSeverity == Severity::Note && unlistedNotes)
        checks += "; --warn=CHECK lists them";
    return Counted(iDiagnostics.TotalOf(iSeverity), SeverityName(iSeverity)) + " (" + checks + ")";
}

}  // namespace

std::string RunAudit::FailureText() const { return HitsOf(_Diagnostics, Severity::Error); }

std::string RunAudit::SummaryLine() const
{
    std::string checks;
    for (const Severity severity : {Severity::Error, Severity::Warning, Severity::Note}) {
        const std::string hits = HitsOf(_Diagnostics, severity);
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
    if (!_On)
        return head + "entries not counted (every run-time check off, no --report)";
    return head + CountText(unused) + " of " + CountText(replacing) + " entries unused";
}

std::string RunAudit::MostHitsLine() const
{
    constexpr std::size_t kShown = 3;
    std::vector<std::pair<std::size_t, std::size_t>> totals;  // hits, entry
    for (std::size_t entry = 0; entry < _HitsOfEntry.size(); ++entry) {
        const auto& hits = _HitsOfEntry[entry];
        if (const std::size_t total = hits[0] + hits[1] + hits[2])
            totals.emplace_back(total, entry);
    }
    const std::size_t shown = std::min(kShown, totals.size());
    // The most hits first; of as many, the entry read first.
    std::partial_sort(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(shown), totals.end(),
                      [](const auto& iA, const auto& iB) {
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

RunAudit::~RunAudit() = default;

std::string RunAudit::StartReport(unsigned iShardIndex, unsigned iShardCount)
{
    if (_ReportPath.empty())
        return "";
    const int failure = _ReportOutput.Open(_ReportPath);
    if (failure != 0)
        return SystemFailure("write", ReportName(_ReportPath), failure);
    _Report._ShardIndex = iShardIndex;
    _Report._ShardCount = iShardCount;
    _Report._ProtectedMode = _Tables._ProtectedMode != 0;
    _Report._TablesFingerprint = TablesFingerprint(_Tables._Entries);
    _ReportBuffer = ReportHead(_Report);
    return "";
}

void RunAudit::FlushReport()
{
    _ReportOutput.Write(_ReportBuffer.data(), _ReportBuffer.size());
    _ReportBuffer.clear();
}

std::string RunAudit::FixedCounts() const
{
    std::string fixed;
    for (Check check : kFixableChecks)
        if (_Fixes.test(static_cast<std::size_t>(check)))
            fixed += (fixed.empty() ? "" : ", ") + std::to_string(_Diagnostics.FixedCountOf(check)) + " " +
                     CheckName(check);
    return fixed;
}

std::string RunAudit::WriteReport()
{
    if (!_ReportOutput.IsOpen())
        return "";
    for (Check check : kFixableChecks)
        if (_Fixes.test(static_cast<std::size_t>(check)))
            _Report._Fixes.push_back(ReportFix{CheckName(check), _Diagnostics.FixedCountOf(check)});
    _ReportBuffer += ReportTail(_Report);
    FlushReport();
    const int failure = _ReportOutput.Finish();
    return failure == 0 ? "" : SystemFailure("write", ReportName(_ReportPath), failure);
}

}  // namespace zorkrn_migrate
