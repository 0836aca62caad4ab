// RunAudit.cpp - warnings, attribution and the report of a run.
#include "RunAudit.h"

#include "Messages.h"
#include "TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// Writes the report beside its place and renames it there, so that a report
// is never seen half written. 0, or the errno of the failure.
int WriteWholeFile(const std::string& iPath, const std::string& iText)
{
    // "out/r.json" splits into "out" and "r.json", "/r.json" into "/" and "r.json", and a bare
    // "r.json" gets the folder ".".
    const std::size_t slash = iPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : iPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? iPath : iPath.substr(slash + 1);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return errno;
    int failure = 0;
    {
        // The inner block ends this object's life before folderFd is closed, as it was given that
        // descriptor to work with.
        TemporaryFile file(folderFd, name, 0644);
        failure = file.Failure();
        // Each step runs only if those before it succeeded, so the first failure is the one
        // returned and a text that could not be written whole is not renamed into place.
        if (failure == 0)
            failure = WriteAllBytes(file.Fd(), iText.data(), iText.size());
        if (failure == 0)
            failure = file.RenameOverTarget();
    }
    close(folderFd);
    return failure;
}

bool AnyRunTimeCheckOn(const Diagnostics& iDiagnostics)
{
    for (Check check : kRunTimeChecks)
        if (iDiagnostics.IsEnabled(check))
            return true;
    return false;
}

}  // namespace

// _On is worked out from the member _ReportPath because iReportPath has been moved from; this
// needs _ReportPath to be declared ahead of _On. The largest std::size_t marks an entry as seen in
// no file yet; 0 would stand for the first file, which would then be missed in that entry's file
// count.
RunAudit::RunAudit(const MigrationTables& iTables, Diagnostics& ioDiagnostics, std::string iReportPath)
    : _Tables(iTables),
      _Attribution(iTables._Entries, *iTables.substs),
      _Diagnostics(ioDiagnostics),
      _ReportPath(std::move(iReportPath)),
      _On(!_ReportPath.empty() || AnyRunTimeCheckOn(ioDiagnostics)),
      _LastFileOfEntry(iTables._Entries.size(), static_cast<std::size_t>(-1))
{
    // The report's entries keep the order of the tables' entries, so one index serves
    // _Report._Entries and _LastFileOfEntry alike.
    for (const ParamEntry& entry : iTables._Entries)
        _Report._Entries.push_back(ReportEntry{entry, 0, 0});
}

// With the audit off, the text is migrated without a trace and oAudit is left as it came. The
// method is const and hands its findings to the caller; the run's totals change only in AddFile.
MigrationOutcome RunAudit::MigrateAndAudit(const FileText& iText, std::string& oMigrated,
                                           FileAudit& oAudit) const
{
    if (!_On)
        return MigrateText(iText, _Tables, oMigrated);
    ReplacementTrace trace;
    const MigrationOutcome outcome = MigrateText(iText, _Tables, oMigrated, &trace);
    oAudit = Audit(iText, oMigrated, trace);
    return outcome;
}

FileAudit RunAudit::Audit(const FileText& iText, const std::string& iMigrated,
                          const ReplacementTrace& iTrace) const
{
    FileAudit audit;
    // Words the new rule left alone are in the trace for the checks' sake but replaced nothing. Of
    // three traced items with one unchanged, two are counted as replacements.
    for (const TracedReplacement& replacement : iTrace)
        if (replacement._Rule != ZORKRNNewRuleUnchanged)
            audit._EntryOfReplacement.push_back(_Attribution.EntryOf(replacement));
    audit._Hits = FindRiskyHits(MigratedFile{iText.bytes.get(), iText.size, iMigrated, iTrace}, _Tables,
                                _Attribution, _Diagnostics);
    return audit;
}

// Must be called before AddFile for the same audit, because AddFile moves the messages out of the
// hits.
std::string RunAudit::WarningLines(const std::string& iPath, const FileAudit& iAudit) const
{
    std::string lines;
    for (const RiskyHit& hit : iAudit._Hits)
        _Diagnostics.Warn(hit._Check, iPath, static_cast<int>(hit._Line), static_cast<int>(hit._Column),
                          hit._Message, lines);
    return lines;
}

// Adds one file to the report, in the order of the calls. The file's index in _Files also tells
// whether an entry has already been counted for this file: an entry that made three replacements
// in file 4 gets three occurrences, but only the first finds another index in _LastFileOfEntry and
// adds to _Files.
void RunAudit::AddFile(const std::string& iPath, MigrationOutcome iOutcome, FileAudit& ioAudit)
{
    const std::size_t fileIndex = _Report._Files.size();
    _Report._Files.push_back(
        ReportFile{iPath, iOutcome == MigrationOutcome::Changed, ioAudit._EntryOfReplacement.size()});
    ++_Report._FilesScanned;
    if (iOutcome == MigrationOutcome::Changed)
        ++_Report._FilesChanged;
    _Report._Replacements += ioAudit._EntryOfReplacement.size();
    for (std::size_t entry : ioAudit._EntryOfReplacement) {
        // A replacement that belongs to no entry still counts in the totals and for its file, and
        // must not be used as an index.
        if (entry == EntryAttribution::kNoEntry)
            continue;
        ++_Report._Entries[entry]._Occurrences;
        if (_LastFileOfEntry[entry] != fileIndex) {
            _LastFileOfEntry[entry] = fileIndex;
            ++_Report._Entries[entry]._Files;
        }
    }
    // The hits' strings are moved into the report, so the caller's audit is used up afterwards.
    for (RiskyHit& hit : ioAudit._Hits)
        _Report._Warnings.push_back(ReportWarning{CheckName(hit._Check), iPath, hit._Line, hit._Column,
                                                  std::move(hit._Before), std::move(hit._After),
                                                  std::move(hit._Message)});
}

std::string RunAudit::SummaryLine() const
{
    std::string checks;
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        const Check check = static_cast<Check>(index);
        // Checks that warned of nothing are left out; the others stand in the order of their enum
        // values.
        if (const std::size_t count = _Diagnostics.CountOf(check))
            checks += (checks.empty() ? "" : ", ") + std::to_string(count) + " " + CheckName(check);
    }
    std::size_t unused = 0;
    std::size_t replacing = 0;  // entries that can make a replacement
    for (const ReportEntry& entry : _Report._Entries) {
        // Entries of this kind are not expected to replace anything, so counting them would make
        // them look unused.
        if (entry._Entry._Kind == EntryKind::LetterNoSubst)
            continue;
        ++replacing;
        if (entry._Occurrences == 0)
            ++unused;
    }
    const std::string warnings = "warnings: " + (checks.empty() ? std::string("none") : checks) + "; ";
    // With the audit off no occurrences are gathered, and every entry would wrongly appear unused.
    if (!_On)
        return warnings + "entries not counted (every run-time check off, no --report)";
    return warnings + std::to_string(unused) + " of " + std::to_string(replacing) + " entries unused";
}

// Gives an empty string both on success and when no report was asked for, otherwise the message to
// show. The file holds what AddFile has gathered up to this call, so it belongs after the last
// file.
std::string RunAudit::WriteReport() const
{
    if (_ReportPath.empty())
        return "";
    const int failure = WriteWholeFile(_ReportPath, ReportJson(_Report));
    return failure == 0 ? "" : SystemFailure("write", _ReportPath, failure);
}

}  // namespace zorkrn_migrate
