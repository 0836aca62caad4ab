// EntryAttribution.cpp - letters and records back to their entries.
#include "audit/EntryAttribution.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <map>
#include <vector>

namespace zorkrn_migrate {

namespace {

// The record keeps at most this many characters of a field: it is made
// through the library's Line buffer.
constexpr std::size_t kLongestField = sizeof Line - 1;

// The key of the record that the library makes of a [subst] word.
std::string KeyOf(const std::string& iWord)
{
    return iWord.substr(0,
                        static_cast<std::size_t>(CutKeyword1(iWord.c_str(), static_cast<int>(iWord.size()))));
}

bool RecordIsOf(const ZORKRNWordToReplace& iRecord, const ParamEntry& iEntry)
{
    return iEntry._Name.compare(0, kLongestField, static_cast<const char*>(iRecord._WordToReplace)) == 0 &&
           iEntry._Replacement.compare(0, kLongestField, static_cast<const char*>(iRecord._NewWord)) == 0;
}

}  // namespace

std::string CutName(const std::string& iClassName)
{
    const ZORKRNLetterAndItf letter(iClassName.c_str(), 0, 0);
    return std::string(letter._ClassNameExcZOR);
}

EntryAttribution::EntryAttribution(const ParamEntries& iEntries, const ZORSysSimpleHashTable& iSubstHTab)
    : _Entries(iEntries)
{
    PairLetters();
    PairRecords(iSubstHTab);
}

void EntryAttribution::PairLetters()
{
    for (std::size_t index = 0; index < _Entries.size(); ++index) {
        const ParamEntry& entry = _Entries[index];
        if (entry._Kind != EntryKind::Interfaced && entry._Kind != EntryKind::Renamed)
            continue;
        const ZORString cutName(CutName(entry._Name).c_str());
        if (const ZORKRNLetterAndItf* letter = ZORKRNLetterAndItf::FindLetterWithCutName(cutName))
            _EntryOfLetter.emplace(letter, index);  // the first entry keeps it
    }
}

void EntryAttribution::PairRecords(const ZORSysSimpleHashTable& iSubstHTab)
{
    // The [subst] entries of each key, in file order, as their chain holds them.
    std::map<std::string, std::vector<std::size_t>> entriesOfKey;
    for (std::size_t index = 0; index < _Entries.size(); ++index)
        if (_Entries[index]._Kind == EntryKind::Subst)
            entriesOfKey[KeyOf(_Entries[index]._Name)].push_back(index);
    for (const auto& [key, entries] : entriesOfKey) {
        if (key.empty())
            continue;  // the reader drops such a word
        std::size_t next = 0;
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(key.c_str(), iSubstHTab);
             record != nullptr; record = record->_pNext) {
            // An entry that the reader dropped has no record: pass it over.
            while (next < entries.size() && !RecordIsOf(*record, _Entries[entries[next]]))
                ++next;
            if (next == entries.size())
                break;
            _EntryOfRecord.emplace(record, entries[next++]);
        }
    }
}

std::size_t EntryAttribution::EntryOfRecord(const ZORKRNWordToReplace* iRecord) const
{
    const auto found = _EntryOfRecord.find(iRecord);
    return found == _EntryOfRecord.end() ? kNoEntry : found->second;
}

std::size_t EntryAttribution::EntryOf(const TracedReplacement& iReplacement) const
{
    if (iReplacement._pRecord != nullptr)
        return EntryOfRecord(iReplacement._pRecord);
    const auto found = _EntryOfLetter.find(iReplacement._pLetter);
    return found == _EntryOfLetter.end() ? kNoEntry : found->second;
}

std::string EntryAttribution::WhereIs(std::size_t iEntry) const
{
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
