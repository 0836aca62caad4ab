// Diagnostics.h - the checks, their severities, the options that choose
// them, and the one sink every hit and located error goes through.
//
// Each check has a row in the check table (Diagnostics.cpp): its stable name
// (the one in --warn, --no-warn, --fatal and in the brackets of its lines),
// its severity in code, its severity inside comments and literals, and a
// one-line description. A new check is a new Check value (Checks.h), its
// row at the same place, and kCheckCount one more (static_asserts keep them
// together); a run-time check also joins kRunTimeChecks (RiskyHits.h) and
// the report's schema.
//
//   error    the hit will most likely break the build: it fails the run
//   warning  it may break the build or change what the program does
//   note     it changes only text people read
//
// Lint checks run while the tables load; the run-time checks run on the
// migrated text. To report a hit:
//
//   if (ioDiagnostics.IsEnabled(Check::NewNotCalled))   // skip costly work
//       ioDiagnostics.Report(Check::NewNotCalled, severity, path, line, column, message);
//
// Report counts the hit under the severity it ends up with (--strict and
// --fatal make a hit an error) and prints
// "PATH:LINE:COL: SEVERITY: MESSAGE [CHECK]" on standard error when the hit
// is listed: errors always, warnings up to --max-listed of each check, notes
// only for the checks --warn names, and with -q errors alone. Report is
// called by one thread at a time, in the order the hits are to be printed;
// Append gives the line instead of printing it, for output that is printed
// later in file order.
#ifndef ZORKRN_MIGRATE_DIAGNOSTICS_H
#define ZORKRN_MIGRATE_DIAGNOSTICS_H

#include "Checks.h"
#include "ControlBytes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace zorkrn_migrate {

// One row of the check table.
struct CheckRow {
    Check _Check;
    const char* _Name;         // e.g. "unknown-section"
    Severity _InCode;          // of a hit in code, and of every lint hit
    Severity _InText;          // of a hit inside a comment or a literal
    const char* _Description;  // one line, for --list-checks and --help
};

const CheckRow& RowOf(Check iCheck);
// The stable name of a check, e.g. "unknown-section".
const char* CheckName(Check iCheck);
// "error", "warning" or "note".
const char* SeverityName(Severity iSeverity);
// False when iName names no check.
bool FindCheck(const std::string& iName, Check& oCheck);
// Every check name, comma-separated, for help and error texts.
std::string AllCheckNames();
// The check table as --list-checks prints it: one line a check, name,
// severity (and the one inside comments and literals where it differs), and
// description, in columns.
std::string CheckTable();

// Reads "CHECK[,CHECK...]" or "all" given to iOption into oChecks. Returns
// an empty text, or the usage error to print.
std::string ParseCheckList(const std::string& iList, const char* iOption, CheckSet& oChecks);
// Applies one --warn (iOn) or --no-warn list to ioChoice; as ParseCheckList.
std::string ApplyWarnList(const std::string& iList, bool iOn, WarningChoice& ioChoice);

// "PATH:LINE:COL: SEVERITY: MESSAGE" (and " [CHECK]" when iCheck is set),
// with a newline. LINE and COL are left out when 0, COL alone when only it is
// 0. Control bytes of the path and the message are escaped. iColour: the
// severity in a compiler's colours (error red, warning magenta, note cyan).
std::string DiagnosticLine(const char* iSeverity, const std::string& iPath, int iLine, int iColumn,
                           const std::string& iMessage, const char* iCheck = nullptr, bool iColour = false);

// iCount with a comma between groups of three digits: "7,805".
std::string CountText(std::size_t iCount);

class Diagnostics {
public:
    // iQuiet: count every hit, but list errors alone (-q). iColour: colour
    // the severities.
    Diagnostics(const WarningChoice& iChoice, bool iQuiet, bool iColour = false);
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    bool IsEnabled(Check iCheck) const { return _Choice._Enabled.test(Index(iCheck)); }
    bool AnyEnabled() const { return _Choice._Enabled.any(); }
    const WarningChoice& Choice() const { return _Choice; }

    // The severity a hit ends up with: iSeverity, or error by --strict or --fatal.
    Severity Effective(Check iCheck, Severity iSeverity) const;

    void Report(Check iCheck, Severity iSeverity, const std::string& iPath, int iLine, int iColumn,
                const std::string& iMessage);
    // As Report, but the line, when listed, is appended to ioLines.
    void Append(Check iCheck, Severity iSeverity, const std::string& iPath, int iLine, int iColumn,
                const std::string& iMessage, std::string& ioLines);

    // False when a hit of iCheck with iSeverity (before --strict and
    // --fatal) is sure not to be listed, however the files before it are:
    // -q, a note --warn does not list, or --max-listed of its check listed
    // already. Any thread may ask.
    bool MayList(Check iCheck, Severity iSeverity) const;

    // A hit that --fix mended: counted apart from the warnings, and listed
    // as "PATH:LINE:COL: fixed: MESSAGE [CHECK]" (not with -q).
    void Fixed(Check iCheck, const std::string& iPath, int iLine, int iColumn, const std::string& iMessage,
               std::string& ioLines);

    // Called with each hit that Report counts, with the severity it ends up
    // with: those of the lint and of the whole selection (the run-time hits
    // reach the logs through RunAudit, with their texts).
    using HitObserver = std::function<void(Check, Severity, const std::string& iPath, int iLine, int iColumn,
                                           const std::string&)>;
    void ObserveReports(HitObserver iObserver) { _Observer = std::move(iObserver); }

    // Prints "PATH:LINE:COL: error: MESSAGE" at once, whatever -q says.
    void Error(const std::string& iPath, int iLine, int iColumn, const std::string& iMessage);

    // The hits counted, by the severity they ended up with.
    std::size_t CountOf(Check iCheck, Severity iSeverity) const
    {
        return _Counts[Index(iCheck)][static_cast<std::size_t>(iSeverity)].load();
    }
    std::size_t CountOf(Check iCheck) const;
    std::size_t TotalOf(Severity iSeverity) const;
    // The hits of a check past --max-listed, counted but not listed.
    std::size_t UnlistedOf(Check iCheck) const { return _Unlisted[Index(iCheck)]; }
    std::size_t FixedCountOf(Check iCheck) const { return _FixedCounts[Index(iCheck)].load(); }
    // An error-class hit fired: the run fails with kExitCheckFailed.
    bool Failed() const { return TotalOf(Severity::Error) > 0; }

private:
    static std::size_t Index(Check iCheck) { return static_cast<std::size_t>(iCheck); }
    // Counts the hit; true when its line is to be printed.
    bool CountAndList(Check iCheck, Severity iSeverity);
    void Print(const std::string& iLine);

    WarningChoice _Choice;
    bool _Quiet;
    bool _Colour;
    std::array<std::array<std::atomic<std::size_t>, kSeverityCount>, kCheckCount> _Counts{};
    std::array<std::atomic<std::size_t>, kCheckCount> _Listed{};  // warnings and notes listed
    std::array<std::size_t, kCheckCount> _Unlisted{};             // those past the limit
    std::array<std::atomic<std::size_t>, kCheckCount> _FixedCounts{};
    HitObserver _Observer;
    std::mutex _Mutex;
};

}  // namespace zorkrn_migrate

#endif
