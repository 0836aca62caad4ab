// ParamLint.h - the warnings about the parameter files themselves: what the
// reader accepts but most likely does not do what its writer meant.
//
//   ParamLint lint;
//   lint.StartFile(path);            // before each file, in read order
//   lint.AddUnknownHeader(...);      // from the reading, as it finds them
//   lint.CheckEntries(entries);      // once the letter table is complete
//   lint.Report(diagnostics);        // in file, line and column order
#ifndef ZORKRN_MIGRATE_PARAMLINT_H
#define ZORKRN_MIGRATE_PARAMLINT_H

#include "ParamEntries.h"
#include "audit/Diagnostics.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

class ParamLint {
public:
    // Call for every file in read order, so that the report keeps it.
    void StartFile(const std::string& iPath);
    // unknown-section: a header of the current file that names no section;
    // iCurrentSection is null before the first section.
    void AddUnknownHeader(const std::string& iName, int iLine, const char* iCurrentSection);
    // letter-without-prefix, duplicate-letter, duplicate-subst and
    // no-subst-not-letter, those of them that iDiagnostics has on; asks the
    // letter table, so call it after all files.
    void CheckEntries(const ParamEntries& iEntries, const Diagnostics& iDiagnostics);
    // Hands every finding to ioDiagnostics, sorted by place, and forgets them.
    void Report(Diagnostics& ioDiagnostics);

private:
    struct Finding {
        Check _Check;
        std::size_t _FileIndex;
        std::string _Path;
        int _Line;
        int _Column;
        std::string _Message;
    };

    std::size_t FileIndex(const std::string& iPath);
    void Add(Check iCheck, const ParamEntry& iEntry, const std::string& iMessage);
    void CheckLetters(const ParamEntries& iEntries);
    void CheckSubsts(const ParamEntries& iEntries);
    void CheckNoSubsts(const ParamEntries& iEntries);

    std::vector<std::string> _Files;
    std::string _CurrentFile;
    std::vector<Finding> _Findings;
};

}  // namespace zorkrn_migrate

#endif
