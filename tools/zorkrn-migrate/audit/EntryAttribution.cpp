// EntryAttribution.cpp - letters and records back to their entries.
#include "audit/EntryAttribution.h"

#include "ZORKRNLetterAndItf.h"

namespace zorkrn_migrate {

// The cut name is copied into a string of its own before the temporary letter, built only for its
// constructor's cut, goes out of scope.
std::string CutName(const std::string& iClassName)
{
    const ZORKRNLetterAndItf letter(iClassName.c_str(), 0, 0);
    return std::string(letter._ClassNameExcZOR);
}

// Keeps a reference to iEntries and stores indexes into it, so the entries must outlive this
// object and keep their order.
EntryAttribution::EntryAttribution(const ParamEntries& iEntries) : _Entries(iEntries)
{
    PairLetters();
    PairRecords();
}

void EntryAttribution::PairLetters()
{
    for (std::size_t index = 0; index < _Entries.size(); ++index) {
        const ParamEntry& entry = _Entries[index];
        if (entry._Kind != EntryKind::Interfaced && entry._Kind != EntryKind::Renamed)
            continue;
        const ZORString cutName(CutName(entry._Name).c_str());
        // An entry whose letter is not found gets no pairing. When entries 2 and 5 find the same
        // letter, emplace leaves index 2 in place.
        if (const ZORKRNLetterAndItf* letter = ZORKRNLetterAndItf::FindLetterWithCutName(cutName))
            _EntryOfLetter.emplace(letter, index);  // the first entry keeps it
    }
}

void EntryAttribution::PairRecords()
{
    // Null records are skipped, so looking up a null record later gives kNoEntry.
    for (std::size_t index = 0; index < _Entries.size(); ++index)
        if (_Entries[index]._pRecord != nullptr)
            _EntryOfRecord.emplace(_Entries[index]._pRecord, index);
}

std::size_t EntryAttribution::EntryOfRecord(const ZORKRNWordToReplace* iRecord) const
{
    const auto found = _EntryOfRecord.find(iRecord);
    return found == _EntryOfRecord.end() ? kNoEntry : found->second;
}

std::size_t EntryAttribution::EntryOf(const TracedReplacement& iReplacement) const
{
    // A record decides alone, even when no entry is found for it; the letter is consulted only for
    // a replacement without one.
    if (iReplacement._pRecord != nullptr)
        return EntryOfRecord(iReplacement._pRecord);
    const auto found = _EntryOfLetter.find(iReplacement._pLetter);
    return found == _EntryOfLetter.end() ? kNoEntry : found->second;
}

std::string EntryAttribution::WhereIs(std::size_t iEntry) const
{
    // kNoEntry is the largest size_t and must not reach the indexing below. Other values are not
    // range-checked, so callers pass only indexes obtained from this object.
    if (iEntry == kNoEntry)
        return "no entry";
    const ParamEntry& entry = _Entries[iEntry];
    return entry._ParamFile + ":" + std::to_string(entry._Line);
}

std::string EntryAttribution::Describe(std::size_t iEntry) const
{
    if (iEntry == kNoEntry)
        return "no entry";
    const ParamEntry& entry = _Entries[iEntry];
    std::string text = std::string("[") + KindName(entry._Kind) + "] " + entry._Name;
    if (entry._Kind == EntryKind::Subst)
        text += " -> " + entry._Replacement;
    return text;
}

}  // namespace zorkrn_migrate
