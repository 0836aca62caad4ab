// Diagnostics.h - the checks behind the tool's warnings, the options that
// choose them, and the one sink every warning and located error goes through.
//
// Each check has a stable name (the one in --warn / --no-warn and in the
// brackets of its warnings). Lint checks run while the tables load; the
// run-time checks run on the migrated text. To warn:
//
//   if (ioDiagnostics.IsEnabled(Check::NewNotCalled))   // skip costly work
//       ioDiagnostics.Warn(Check::NewNotCalled, path, line, column, message);
//
// Warn counts the warning and prints
// "PATH:LINE:COL: warning: MESSAGE [CHECK]" on standard error (not with -q),
// control bytes of PATH and MESSAGE escaped; a check that is off is neither
// counted nor printed. Warn may be called from any thread. Output that has to
// keep file order passes a string: the line is appended there instead of
// printed, and counted at once. At the end, CountOf(check) and
// TotalWarnings() feed the summary, and StrictFailed() tells whether --strict
// turns the run's exit status into kExitWarnings.
#ifndef ZORKRN_MIGRATE_DIAGNOSTICS_H
#define ZORKRN_MIGRATE_DIAGNOSTICS_H

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <mutex>
#include <string>

namespace zorkrn_migrate {

enum class Check {
    // Lint of the parameter files.
    UnknownSection,
    LetterWithoutPrefix,
    DuplicateSubst,
    DuplicateLetter,
    NoSubstNotLetter,
    // Risky replacements found during a run.
    NewNotCalled,
    NewSubstKey,
    SubstInsideWord,
    CreateMarker,
    InComment,
    InString,
    InInclude,
};
constexpr std::size_t kCheckCount = 12;

// The stable name of a check, e.g. "unknown-section".
const char* CheckName(Check iCheck);
// False when iName names no check.
bool FindCheck(const std::string& iName, Check& oCheck);
// Every check name, comma-separated, for help and error texts.
std::string AllCheckNames();

using CheckSet = std::bitset<kCheckCount>;

// What the command line chose: every check is on unless turned off.
struct WarningChoice {
    CheckSet _Enabled = CheckSet().set();
    bool _Strict = false;  // --strict: warnings fail the run
};

// Applies one --warn (iOn) or --no-warn list, "CHECK[,CHECK...]" or "all",
// to ioChoice. Returns an empty text, or the usage error to print.
std::string ApplyWarnList(const std::string& iList, bool iOn, WarningChoice& ioChoice);

// "PATH:LINE:COL: SEVERITY: MESSAGE" (and " [CHECK]" when iCheck is set),
// with a newline. LINE and COL are left out when 0, COL alone when only it is
// 0. Control bytes of the path and the message are escaped.
std::string DiagnosticLine(const char* iSeverity, const std::string& iPath, int iLine, int iColumn,
                           const std::string& iMessage, const char* iCheck = nullptr);

// The bytes below 0x20 and 0x7f as \n, \t, \r or \xNN, and a backslash as
// two, so that a message shows every byte and stays on its line.
std::string EscapeControlBytes(const std::string& iText);

class Diagnostics {
public:
    // iQuiet: count, but print no warning (-q).
    Diagnostics(const WarningChoice& iChoice, bool iQuiet);
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    bool IsEnabled(Check iCheck) const { return _Choice._Enabled.test(Index(iCheck)); }
    bool AnyEnabled() const { return _Choice._Enabled.any(); }

    void Warn(Check iCheck, const std::string& iPath, int iLine, int iColumn, const std::string& iMessage);
    void Warn(Check iCheck, const std::string& iPath, int iLine, int iColumn, const std::string& iMessage,
              std::string& ioLines);

    // A hit that --fix mended: counted apart from the warnings, and listed
    // as "PATH:LINE:COL: fixed: MESSAGE [CHECK]" (not with -q).
    void Fixed(Check iCheck, const std::string& iPath, int iLine, int iColumn, const std::string& iMessage,
               std::string& ioLines);

    // Prints "PATH:LINE:COL: error: MESSAGE" at once, whatever -q says.
    void Error(const std::string& iPath, int iLine, int iColumn, const std::string& iMessage);

    std::size_t CountOf(Check iCheck) const { return _Counts[Index(iCheck)].load(); }
    std::size_t FixedCountOf(Check iCheck) const { return _FixedCounts[Index(iCheck)].load(); }
    std::size_t TotalWarnings() const;
    bool StrictFailed() const { return _Choice._Strict && TotalWarnings() > 0; }

private:
    static std::size_t Index(Check iCheck) { return static_cast<std::size_t>(iCheck); }
    void Print(const std::string& iLine);

    WarningChoice _Choice;
    bool _Quiet;
    std::array<std::atomic<std::size_t>, kCheckCount> _Counts{};
    std::array<std::atomic<std::size_t>, kCheckCount> _FixedCounts{};
    std::mutex _PrintMutex;
};

}  // namespace zorkrn_migrate

#endif
