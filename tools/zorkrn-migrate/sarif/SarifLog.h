// SarifLog.h - the SARIF 2.1.0 log of a run (--sarif FILE): one run, its
// tool with every check as a rule, and each hit as a result.
//
//   {"$schema": "...", "version": "2.1.0", "runs": [{
//     "tool": {"driver": {"name": "zorkrn-migrate", "version": "...", "rules": [...]}},
//     "originalUriBaseIds": {"%SRCROOT%": {"uri": "file:///the/run's/folder/"}},
//     "columnKind": "unicodeCodePoints",
//     "results": [...],
//     "invocations": [{"executionSuccessful": true, "exitCode": 5,
//                      "ruleConfigurationOverrides": [...]}]}]}
//
// The results are written as the run finds them, in the order they are
// listed on standard error; the invocation, once the exit status is known,
// with the checks that the command line turned off (enabled false) or made
// errors (--fatal, and --strict for the warnings).
// The log's place follows the report's rules (ReportOutput).
#ifndef ZORKRN_MIGRATE_SARIFLOG_H
#define ZORKRN_MIGRATE_SARIFLOG_H

#include "audit/Diagnostics.h"
#include "audit/HitLog.h"
#include "output/ReportOutput.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

class SarifLog final : public HitLog {
public:
    // iPath empty: no log.
    explicit SarifLog(std::string iPath);
    SarifLog(const SarifLog&) = delete;
    SarifLog& operator=(const SarifLog&) = delete;

    bool IsOn() const { return !_Path.empty(); }

    // A hit reported through Diagnostics (the lint, include-not-selected),
    // with the severity it ended up with; its file is read again for the
    // place in characters. Results come before Open are kept until it.
    void AddHit(Check iCheck, Severity iLevel, const std::string& iPath, int iLine, int iColumn,
                const std::string& iMessage);
    // Each run-time hit as a result (AppendSarifResult).
    void AppendFileHits(const std::string& iPath, std::string_view iSource,
                        const std::vector<LoggedHit>& iHits, std::string& ioItems) const override;
    // Results made by AppendFileHits, one file after the other.
    void AddResults(const std::string& iItems) override;

    // Opens the log's place; an error message, or "".
    std::string Open();
    // Ends the log with the run's exit status and the checks as iChoice
    // ran them, and puts it in its place; an error message, or "".
    std::string Finish(int iExitStatus, const WarningChoice& iChoice);

private:
    void Flush();

    const std::string _Path;
    ReportOutput _Output;
    std::string _Buffer;  // of the results: written in pieces
    bool _AnyResult = false;
    // The file of the last AddHit, with its text.
    std::string _ReadPath;
    std::string _ReadText;
    bool _ReadOk = false;
};

}  // namespace zorkrn_migrate

#endif
