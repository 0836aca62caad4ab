// RunAudit.cpp - warnings, attribution and the report of a run.
#include "audit/RunAudit.h"

#include "JsonText.h"
#include "Messages.h"
#include "PathNames.h"
#include "audit/HitFixes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// The report's warnings go to its file in pieces of about this size.
constexpr std::size_t kReportBufferSize = 1 << 20;

// Called from the constructor's initialiser list to set _On: one enabled run-time check is enough
// to turn the audit on, even without a report, a fix or a left context.
bool AnyRunTimeCheckOn(const Diagnostics& iDiagnostics)
{
    for (Check check : kRunTimeChecks)
        if (iDiagnostics.IsEnabled(check))
            return true;
    return false;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// _ReportPath has to stay declared before _On, which tests it after iReportPath has been moved
// away, and _On before _pAttribution, which is made only when the audit is on. _Tables and
// _Diagnostics are references, so both objects must outlive this one.
RunAudit::RunAudit(const MigrationTables& iTables, Diagnostics& ioDiagnostics, std::string iReportPath,
                   const CheckSet& iFixes, const LeftContexts& iLeft)
    : _Tables(iTables),
      _Diagnostics(ioDiagnostics),
      _ReportPath(std::move(iReportPath)),
      _Fixes(iFixes),
      _Left(iLeft),
      _On(!_ReportPath.empty() || AnyRunTimeCheckOn(ioDiagnostics) || iFixes.any() || iLeft.Any()),
      _pAttribution(_On ? std::make_unique<const EntryAttribution>(iTables._Entries) : nullptr)
{
    // Quoted once here, because PrepareReportItems puts a check's name into each item it writes.
    for (std::size_t index = 0; index < kCheckCount; ++index)
        _CheckJson[index] = JsonString(CheckName(static_cast<Check>(index)));
    if (!_On)
        return;  // no entry is counted
    // The start value -1 is no file's index. With 0 instead, the entries used by the first file,
    // index 0, would look as if that file had been counted for them already.
    _LastFileOfEntry.assign(iTables._Entries.size(), static_cast<std::size_t>(-1));
    _HitsOfEntry.resize(iTables._Entries.size());
    // _Report._Entries, _LastFileOfEntry and _HitsOfEntry all share the index of the entry in
    // _Tables._Entries, so the order must not change during the run.
    for (const ParamEntry& entry : iTables._Entries)
        _Report._Entries.push_back(ReportEntry{entry, 0, 0});
}

// Works on the caller's buffers and changes no member, which lets several threads run it at once.
// The order is fixed: migrate, take the left contexts back out, audit, then fix, since Fix needs
// the hits that Audit found. With the audit off, oAudit stays as it was passed in.
MigrationOutcome RunAudit::MigrateAndAudit(const FileText& iText, std::string& oMigrated,
                                           FileAudit& oAudit) const
{
    if (!_On)
        return MigrateText(iText, _Tables, oMigrated);
    ReplacementTrace trace;
    MigrationOutcome outcome = MigrateText(iText, _Tables, oMigrated, &trace);
    // Done before the audit, so that hits and replacements are looked for in the text as
    // LeaveContexts gives it back.
    if (_Left.Any())
        outcome = LeaveContexts(iText, _Left, outcome, oMigrated, trace);
    oAudit = Audit(iText, oMigrated, trace);
    return _Fixes.any() ? Fix(iText, trace, outcome, oMigrated, oAudit) : outcome;
}

// Changes ioMigrated only when ApplyFixes has made something; otherwise the outcome of the
// migration stands. The fixed text is then compared with the source, because a fix can lead back
// to it.
MigrationOutcome RunAudit::Fix(const FileText& iText, const ReplacementTrace& iTrace,
                               MigrationOutcome iOutcome, std::string& ioMigrated, FileAudit& ioAudit) const
{
    std::string fixed;
    if (!ApplyFixes(MigratedFile{iText._Bytes.get(), iText._Size, ioMigrated, iTrace}, _Fixes, ioAudit._Hits,
                    fixed))
        return iOutcome;
    // A fix that applies an entry counts as one more replacement of that entry. With two
    // replacements from the trace and one such fix, the file reports three. A fix owed to no entry
    // adds nothing.
    for (const RiskyHit& hit : ioAudit._Hits)
        if (hit._Fixed && hit._Fix._Entry != EntryAttribution::kNoEntry)
            ioAudit._EntryOfReplacement.push_back(hit._Fix._Entry);
    // An entry that replaces a word by itself mends nothing to write.
    if (fixed.size() == iText._Size && std::memcmp(fixed.data(), iText._Bytes.get(), iText._Size) == 0) {
        // The text is again that of the source, so the file counts as unchanged and no output is
        // kept for it.
        ioMigrated.clear();
        return MigrationOutcome::Unchanged;
    }
    ioMigrated = std::move(fixed);
    return MigrationOutcome::Changed;
}

// Needs the audit to be on, since _pAttribution is null otherwise. Replacements whose rule is
// ZORKRNNewRuleUnchanged are not counted. One that belongs to no entry is kept as kNoEntry:
// AddFile then has it in the total of replacements, but not under an entry.
FileAudit RunAudit::Audit(const FileText& iText, const std::string& iMigrated,
                          const ReplacementTrace& iTrace) const
{
    FileAudit audit;
    for (const TracedReplacement& replacement : iTrace)
        if (replacement._Rule != ZORKRNNewRuleUnchanged)
            audit._EntryOfReplacement.push_back(_pAttribution->EntryOf(replacement));
    audit._Hits = FindRiskyHits(MigratedFile{iText._Bytes.get(), iText._Size, iMigrated, iTrace}, _Tables,
                                *_pAttribution, _Diagnostics, _Fixes, _pTree);
    return audit;
}

// When a check is off but its fix is asked for, a hit that was mended is reported and one that
// could not be mended stays silent.
bool RunAudit::IsReported(const RiskyHit& iHit) const
{
    return iHit._Fixed || _Diagnostics.IsEnabled(iHit._Check);
}

// Null stands both for no tree facts and for a file without such includes. The pointer leads into
// the tree facts, so it holds only as long as the caller keeps them unchanged.
const std::vector<IncludeLeftOut>* RunAudit::IncludesLeftOut(const std::string& iPath) const
{
    if (_pTree == nullptr || _pTree->_IncludesLeftOut.empty())
        return nullptr;
    const auto found = _pTree->_IncludesLeftOut.find(iPath);
    return found == _pTree->_IncludesLeftOut.end() ? nullptr : &found->second;
}

// Merges two lists that are each in text order: the file's own hits and the includes left out. It
// has to run before KeepListedHitsOnly and ListHits, which take hits out of ioAudit together with
// the texts that the items are written from.
void RunAudit::PrepareReportItems(const std::string& iPath, std::string_view iSource,
                                  FileAudit& ioAudit) const
{
    ioAudit._WarningCount = 0;
    // The first pass's hits of the file join its run-time hits in the report,
    // in text order (the SARIF log has them from the first pass).
    const std::vector<IncludeLeftOut>* const leftOut = IncludesLeftOut(iPath);
    const std::size_t leftOutCount = leftOut != nullptr ? leftOut->size() : 0;
    // The path is the same for all items of the file, so it is turned into JSON once, and only
    // when a report is written and there is an item to put it in.
    const std::string pathJson =
        _ReportPath.empty() || (ioAudit._Hits.empty() && leftOutCount == 0) ? "" : PathMembers(iPath);
    std::size_t nextLeftOut = 0;
    const auto reportLeftOutBefore = [&](std::size_t iLine, std::size_t iColumn) {
        const Check check = Check::IncludeNotSelected;
        const Severity severity = _Diagnostics.Effective(check, RowOf(check)._InCode);
        for (; nextLeftOut < leftOutCount; ++nextLeftOut) {
            const IncludeLeftOut& include = (*leftOut)[nextLeftOut];
            if (include._Line > iLine || (include._Line == iLine && include._Column > iColumn))
                return;
            ++ioAudit._WarningCount;
            if (!_ReportPath.empty())
                AppendWarningItem(WarningItem{_CheckJson[static_cast<std::size_t>(check)], pathJson,
                                              include._Line, include._Column, SeverityName(severity),
                                              include._Name, include._Name, include._Message, false},
                                  ioAudit._WarningItems);
        }
    };
    std::vector<LoggedHit> logged;
    for (const RiskyHit& hit : ioAudit._Hits) {
        if (!IsReported(hit))
            continue;  // looked for only to be fixed
        reportLeftOutBefore(hit._Line, hit._Column);
        ++ioAudit._WarningCount;
        const Severity severity = _Diagnostics.Effective(hit._Check, hit._Severity);
        if (!_ReportPath.empty())
            AppendWarningItem(WarningItem{_CheckJson[static_cast<std::size_t>(hit._Check)], pathJson,
                                          hit._Line, hit._Column, SeverityName(severity), hit._Before,
                                          hit._After, hit._Message, hit._Fixed},
                              ioAudit._WarningItems);
        // Keeps a pointer into _Hits, which must not be changed or reordered before AppendFileHits
        // has read the list.
        if (_pHitLog != nullptr)
            logged.push_back(LoggedHit{&hit, severity});
    }
    // The largest possible line number lets through the includes that follow the last hit, or all
    // of them in a file without hits.
    reportLeftOutBefore(static_cast<std::size_t>(-1), 0);
    if (!logged.empty())
        _pHitLog->AppendFileHits(iPath, iSource, logged, ioAudit._LogItems);
}

// Moves the kept hits to the front in their old order, so the printed lines stay in text order.
// Given A that may be listed, B that is only counted and C that was fixed, A stays at 0, B goes to
// _Counted, C moves to 1, and the tail from 2 is erased. A hit that is neither kept nor reported
// is dropped without a count.
void RunAudit::KeepListedHitsOnly(FileAudit& ioAudit) const
{
    std::vector<RiskyHit>& hits = ioAudit._Hits;
    std::size_t kept = 0;
    for (RiskyHit& hit : hits) {
        if (hit._Fixed || _Diagnostics.MayList(hit._Check, hit._Severity)) {
            // Until the first hit is taken out, source and target are the same object; moving a
            // string onto itself could lose its text.
            if (&hits[kept] != &hit)
                hits[kept] = std::move(hit);
            ++kept;
        } else if (IsReported(hit)) {
            ioAudit._Counted.push_back(CountedHit{hit._Check, hit._Severity, hit._Fix._Sound, hit._Entry});
        }
    }
    if (kept == hits.size())
        return;
    hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(kept), hits.end());
    // Erasing alone leaves the memory with the vector, and this asks for it back.
    hits.shrink_to_fit();
}

// Append gets the hit's own severity, while the tallies for entries and fixable errors go by the
// effective one. A hit owed to no entry is left out of _HitsOfEntry, as kNoEntry is no index into
// it.
void RunAudit::CountHit(const CountedHit& iHit, const std::string& iPath, int iLine, int iColumn,
                        const std::string& iMessage, std::string& ioLines)
{
    _Diagnostics.Append(iHit._Check, iHit._Severity, iPath, iLine, iColumn, iMessage, ioLines);
    const Severity severity = _Diagnostics.Effective(iHit._Check, iHit._Severity);
    if (iHit._Entry != EntryAttribution::kNoEntry)
        ++_HitsOfEntry[iHit._Entry][static_cast<std::size_t>(severity)];
    // Only for checks whose fix was not asked for: FixHint uses this count to propose a --fix that
    // this run did not have.
    if (severity == Severity::Error && iHit._SoundFix && !_Fixes.test(static_cast<std::size_t>(iHit._Check)))
        ++_FixableErrors[static_cast<std::size_t>(iHit._Check)];
}

// Fixed hits are announced through Fixed and skip CountHit, so they count neither towards an
// entry's hits nor towards the fixable errors. Both lists are empty afterwards, and a second call
// for the same file would give no lines.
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
        if (IsReported(hit))
            CountHit(CountedHit{hit._Check, hit._Severity, hit._Fix._Sound, hit._Entry}, iPath, line, column,
                     hit._Message, lines);
    }
    // Sure not to be listed: their place in the count does not matter.
    static const std::string kNoMessage;
    for (const CountedHit& hit : ioAudit._Counted)
        CountHit(hit, iPath, 0, 0, kNoMessage, lines);
    // Swapping with an empty vector gives the memory back at once, which clear() would not do.
    std::vector<RiskyHit>().swap(ioAudit._Hits);
    std::vector<CountedHit>().swap(ioAudit._Counted);
    return lines;
}

// Has to be called once for each file, one after the other, as the running totals decide the
// file's index and the separators. StartReport comes before it: while the output is not open,
// neither the list of files nor the warnings are kept.
void RunAudit::AddFile(const std::string& iPath, MigrationOutcome iOutcome, FileAudit& ioAudit)
{
    const std::size_t fileIndex = _Report._FilesScanned;
    // The list of files is the report's alone; it follows the totals, and
    // waits for them out of the memory.
    if (_ReportOutput.IsOpen()) {
        std::string item;
        // IsEmpty is asked before the item is appended, so only the first file goes without a
        // separator in front.
        AppendFileItem(
            ReportFile{iPath, iOutcome == MigrationOutcome::Changed, ioAudit._EntryOfReplacement.size()},
            _FileItems.IsEmpty(), item);
        _FileItems.Append(item);
    }
    ++_Report._FilesScanned;
    if (iOutcome == MigrationOutcome::Changed)
        ++_Report._FilesChanged;
    _Report._Replacements += ioAudit._EntryOfReplacement.size();
    for (std::size_t entry : ioAudit._EntryOfReplacement) {
        if (entry == EntryAttribution::kNoEntry)
            continue;
        ++_Report._Entries[entry]._Occurrences;
        // An entry used three times in one file gets three occurrences but one file: the first use
        // stores fileIndex, and the next two find it there.
        if (_LastFileOfEntry[entry] != fileIndex) {
            _LastFileOfEntry[entry] = fileIndex;
            ++_Report._Entries[entry]._Files;
        }
    }
    if (_pHitLog != nullptr)
        _pHitLog->AddResults(ioAudit._LogItems);
    if (!ioAudit._WarningItems.empty() && _ReportOutput.IsOpen()) {
        // The separator depends on the warnings of earlier files, so the count is raised only
        // afterwards. If the first file brings 5 items, it sees 0 and the next file sees 5.
        _ReportBuffer += WarningSeparator(_Report._StreamedWarnings);
        _ReportBuffer += ioAudit._WarningItems;
        _Report._StreamedWarnings += ioAudit._WarningCount;
        if (_ReportBuffer.size() >= kReportBufferSize)
            FlushReport();
    }
}

// Goes by capacity, not size, since that is what was allocated. Strings short enough to live
// inside their object are counted too, so the sum can come out a little high.
std::size_t BytesHeld(const FileAudit& iAudit)
{
    std::size_t bytes = iAudit._EntryOfReplacement.capacity() * sizeof(std::size_t) +
                        iAudit._Hits.capacity() * sizeof(RiskyHit) +
                        iAudit._Counted.capacity() * sizeof(CountedHit) + iAudit._WarningItems.capacity() +
                        iAudit._LogItems.capacity();
    for (const RiskyHit& hit : iAudit._Hits)
        bytes += hit._Before.capacity() + hit._After.capacity() + hit._Message.capacity() +
                 hit._Fix._Text.capacity() + hit._Fix._After.capacity() + hit._Fix._Message.capacity();
    return bytes;
}

RunAudit::~RunAudit() = default;

// An empty result also stands for a run without a report. The fields of _Report must be set before
// ReportHead is called, because it writes them at once; later changes to them would not reach the
// head.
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
    _Report._Left = LeftContextNames(_Left);
    _Report._TablesFingerprint = TablesFingerprint(_Tables._Entries);
    _ReportBuffer = ReportHead(_Report);
    return "";
}

void RunAudit::FlushReport()
{
    _ReportOutput.Write(_ReportBuffer.data(), _ReportBuffer.size());
    _ReportBuffer.clear();
}

// Ends the JSON that StartReport began: totals, then the files, then the entries and fixes. Call
// it after the last AddFile, since the totals and the fix counts are final only then.
std::string RunAudit::WriteReport()
{
    if (!_ReportOutput.IsOpen())
        return "";
    for (Check check : kFixableChecks)
        if (_Fixes.test(static_cast<std::size_t>(check)))
            _Report._Fixes.push_back(ReportFix{CheckName(check), _Diagnostics.FixedCountOf(check)});
    _ReportBuffer += ReportTailBeforeFiles(_Report);
    // ReadBack's callback writes straight to the output, so what is in the buffer has to go out
    // first or the files would land ahead of the totals.
    FlushReport();
    const int listFailure = _FileItems.ReadBack(
        [this](const char* iBytes, std::size_t iSize) { _ReportOutput.Write(iBytes, iSize); });
    if (listFailure != 0)  // the report is not put in its place
        return SystemFailure("write", ReportName(_ReportPath), listFailure);
    _ReportBuffer += ReportTailAfterFiles(_Report, !_FileItems.IsEmpty());
    FlushReport();
    const int failure = _ReportOutput.Finish();
    return failure == 0 ? "" : SystemFailure("write", ReportName(_ReportPath), failure);
}

}  // namespace zorkrn_migrate
