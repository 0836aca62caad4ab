// EntryAttribution.h - which parameter-file entry made a replacement: the
// letter's entry for the new and letter rules, the [subst] entry of the
// winning record for the substitution rule.
#ifndef ZORKRN_MIGRATE_ENTRYATTRIBUTION_H
#define ZORKRN_MIGRATE_ENTRYATTRIBUTION_H

#include "FileMigration.h"
#include "ParamEntries.h"
#include "audit/RunReport.h"

#include <cstddef>
#include <string>
#include <unordered_map>

namespace zorkrn_migrate {

// The name behind which the letter table keeps a letter: the class name less
// one leading "ZOR", as the letter's own constructor cuts it.
std::string CutName(const std::string& iClassName);

class EntryAttribution {
public:
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

    // Pairs the letters and records of the tables with iEntries, which were
    // read into them. A letter belongs to the first entry that names it (a
    // letter listed again is dropped by the table); each record to the
    // [subst] entry it was made of.
    explicit EntryAttribution(const ParamEntries& iEntries);

    // The index among the entries of the entry that made iReplacement, or kNoEntry.
    std::size_t EntryOf(const TracedReplacement& iReplacement) const;
    std::size_t EntryOfRecord(const ZORKRNWordToReplace* iRecord) const;
    // "FILE:LINE" of an entry.
    std::string WhereIs(std::size_t iEntry) const;
    // "[subst] A -> B" or "[interfaced] ZORBody": the entry as a user reads it.
    std::string Describe(std::size_t iEntry) const;

private:
    void PairLetters();
    void PairRecords();

    const ParamEntries& _Entries;
    std::unordered_map<const void*, std::size_t> _EntryOfLetter;
    std::unordered_map<const void*, std::size_t> _EntryOfRecord;
};

}  // namespace zorkrn_migrate

#endif
