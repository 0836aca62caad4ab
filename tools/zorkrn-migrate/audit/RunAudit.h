// RunAudit.h - what a run changed and risked: the run-time warnings, the
// attribution of each replacement to its entry, and the --report document.
//
// The migration threads audit their files (const, thread-safe); the
// reporting thread adds them in selection order, so the warnings and the
// report are the same for any -j.
#ifndef ZORKRN_MIGRATE_RUNAUDIT_H
#define ZORKRN_MIGRATE_RUNAUDIT_H

#include "FileMigration.h"
#include "MigrationTables.h"
#include "ParamEntries.h"
#include "audit/EntryAttribution.h"
#include "audit/HitLog.h"
#include "audit/LeftContexts.h"
#include "audit/RiskyHits.h"
#include "audit/RunReport.h"
#include "audit/TreeFacts.h"
#include "output/ReportOutput.h"
#include "output/SpooledText.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

// A hit that is counted and never listed, without its texts.
struct CountedHit {
    Check _Check;
    Severity _Severity;
    bool _SoundFix;
    std::size_t _Entry;
};

// What one file's migration did, as the reporting thread needs it.
struct FileAudit {
    std::vector<std::size_t> _EntryOfReplacement;  // one per replacement
    std::vector<RiskyHit> _Hits;
    std::vector<CountedHit> _Counted;  // the hits taken out of _Hits by KeepListedHitsOnly
    std::string _WarningItems;         // the hits as JSON items of the report
    std::string _LogItems;             // and as items of the hit log
    std::size_t _WarningCount = 0;
};

// The heap bytes that iAudit holds, about.
std::size_t BytesHeld(const FileAudit& iAudit);

class RunAudit {
public:
    // The run-time checks that ioDiagnostics has on warn through it.
    // iReportPath empty: no report is written. iFixes: the checks whose hits
    // --fix mends where it can. iLeft: the contexts --leave keeps as they are.
    RunAudit(const MigrationTables& iTables, Diagnostics& ioDiagnostics, std::string iReportPath,
             const CheckSet& iFixes = CheckSet(), const LeftContexts& iLeft = LeftContexts());
    ~RunAudit();
    RunAudit(const RunAudit&) = delete;
    RunAudit& operator=(const RunAudit&) = delete;

    // False when nothing needs the audit: no run-time check on, no report,
    // no --fix and no --leave.
    // Then the run's entries are not counted either.
    bool IsOn() const { return _On; }
    const MigrationTables& Tables() const { return _Tables; }
    // The first pass's facts for the checks of the whole tree; kept by the caller.
    void SetTreeFacts(const TreeFacts* iTree) { _pTree = iTree; }
    // The file of selection index iIndex, when the first pass settled it.
    const SettledFile* SettledAt(std::size_t iIndex) const
    {
        return _pTree != nullptr ? _pTree->SettledAt(iIndex) : nullptr;
    }
    // The log that the run-time hits go to as well (--sarif); kept by the caller.
    void SetHitLog(HitLog* iLog) { _pHitLog = iLog; }

    // Migrates iText like MigrateText and audits the result (only migrates
    // it when the audit is off); with --leave, takes the replacements in the
    // left contexts back out first; with fixes, makes them in oMigrated.
    MigrationOutcome MigrateAndAudit(const FileText& iText, std::string& oMigrated, FileAudit& oAudit) const;
    FileAudit Audit(const FileText& iText, const std::string& iMigrated,
                    const ReplacementTrace& iTrace) const;

    // With a report or a SARIF log, writes the file's hits as their items
    // into ioAudit (thread-safe, for the migration threads); iSource: the
    // text the hits were found in. The report's items take in the
    // include-not-selected hits of the first pass too.
    void PrepareReportItems(const std::string& iPath, std::string_view iSource, FileAudit& ioAudit) const;
    // Once the items are written: leaves in ioAudit._Hits only the hits
    // that may be listed, and the others as counted hits (thread-safe), so
    // that a file waiting for its turn holds little.
    void KeepListedHitsOnly(FileAudit& ioAudit) const;
    // In selection order, on one thread: counts the file's hits through the
    // diagnostics, and for each entry, and gives the lines to print.
    std::string ListHits(const std::string& iPath, FileAudit& ioAudit);
    // In selection order, on one thread: adds the file to the report, moving
    // its hits there.
    void AddFile(const std::string& iPath, MigrationOutcome iOutcome, FileAudit& ioAudit);

    // After the files: "... and 7,805 more warnings [in-string]; ..." for
    // each check that listed fewer than it counted, one a line, each
    // with the tool's prefix and a newline.
    std::string UnlistedLines() const;
    // The hits of each severity and check, and the entries that made no
    // replacement: "checks: 2 errors (2 new-not-called), 1 note (1
    // in-comment); 3 of 10 entries unused" (entries of [letter_no_subst]
    // make none, and are not counted).
    std::string SummaryLine() const;
    // "2 new-subst-key, 0 new-not-called": the hits each fix asked for mended.
    std::string FixedCounts() const;
    // "most hits: m.par:9 [subst] Sequence -> Series (812: 2 errors, 810
    // notes), ...": the entries that the most run-time hits are owed to; ""
    // without any.
    std::string MostHitsLine() const;
    // Why the checks fail the run: "2 errors (2 new-subst-key; a run with -i
    // --fix=new-subst-key mends them)"; "" when they do not.
    std::string FailureText() const;
    // Which --fix mends the errors that a sound fix exists for: "a run with
    // -i --fix=new-subst-key mends 2 of them; the others need a hand"; "" for none.
    std::string FixHint() const;
    // Opens the report's place (see ReportOutput), when one was asked for,
    // and records the run's shard in the report; an error message, or "".
    std::string StartReport(unsigned iShardIndex, unsigned iShardCount);
    // Ends the report and puts it in its place; an error message, or "".
    std::string WriteReport();

private:
    void FlushReport();
    // A hit that is listed and reported: one fixed, or of a check that is
    // on (not one looked for only to be fixed).
    bool IsReported(const RiskyHit& iHit) const;
    // Counts a hit that is reported, for its check and its entry.
    void CountHit(const CountedHit& iHit, const std::string& iPath, int iLine, int iColumn,
                  const std::string& iMessage, std::string& ioLines);
    // The first pass's include-not-selected hits of the file, or null.
    const std::vector<IncludeLeftOut>* IncludesLeftOut(const std::string& iPath) const;
    // Makes the fixes of ioAudit's hits in ioMigrated; the outcome after them.
    MigrationOutcome Fix(const FileText& iText, const ReplacementTrace& iTrace, MigrationOutcome iOutcome,
                         std::string& ioMigrated, FileAudit& ioAudit) const;
    const MigrationTables& _Tables;
    Diagnostics& _Diagnostics;
    const std::string _ReportPath;
    const CheckSet _Fixes;
    const LeftContexts _Left;
    const TreeFacts* _pTree = nullptr;
    HitLog* _pHitLog = nullptr;
    const bool _On;
    // Made only when the run is audited: nothing else asks which entry made a replacement.
    const std::unique_ptr<const EntryAttribution> _pAttribution;
    RunReport _Report;
    std::string _CheckJson[kCheckCount];  // each check's name as a JSON string
    // The report being written, and what waits to be written to it.
    ReportOutput _ReportOutput;
    std::string _ReportBuffer;
    SpooledText _FileItems;                     // the report's list of files
    std::vector<std::size_t> _LastFileOfEntry;  // for counting each entry's files once
    // The run-time hits owed to each entry, by severity.
    std::vector<std::array<std::size_t, kSeverityCount>> _HitsOfEntry;
    // The errors of each check that --fix would mend (not asked for, or not made).
    std::array<std::size_t, kCheckCount> _FixableErrors{};
};

}  // namespace zorkrn_migrate

#endif
