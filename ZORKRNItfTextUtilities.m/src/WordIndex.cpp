// WordIndex.cpp - building the index, and the indexes of the tables in use.
#include "WordIndex.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <mutex>

namespace zorkrn {

namespace {

// The indexes of the table sets used most recently; callers that alternate
// between a few sets of tables keep theirs.
constexpr std::size_t kIndexesKept = 4;

}  // namespace

WordIndex::WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
                     const ZORSysSimpleHashTable& iNoSubstHTab)
    : _Keys(iSubstHTab.GetCount()),
      _CutNames(iLetterHTab.GetCount()),
      _LetterSlots(iLetterHTab.GetCount()),
      _KeySlots(iSubstHTab.GetCount()),
      _SubstStamp(iSubstHTab.GetStamp()),
      _LetterStamp(iLetterHTab.GetStamp()),
      _NoSubstStamp(iNoSubstHTab.GetStamp())
{
    AddLandmarkStarts();
    iSubstHTab.ForEach(
        [](void* iRecord, void* ioIndex) {
            static_cast<WordIndex*>(ioIndex)->AddKey(static_cast<ZORKRNWordToReplace*>(iRecord));
        },
        this);
    struct Building {
        WordIndex* _pIndex;
        const ZORSysSimpleHashTable* _pNoSubstHTab;
    } building{this, &iNoSubstHTab};
    iLetterHTab.ForEach(
        [](void* iLetter, void* ioBuilding) {
            const Building& that = *static_cast<Building*>(ioBuilding);
            const bool notToSubst =
                that._pNoSubstHTab->GetCount() != 0 && that._pNoSubstHTab->Locate(iLetter) != nullptr;
            that._pIndex->AddLetter(static_cast<ZORKRNLetterAndItf*>(iLetter), notToSubst);
        },
        &building);
}

void WordIndex::AddKey(ZORKRNWordToReplace* iRecord)
{
    const ZORString& key = iRecord->_Keyword1;
    const std::size_t length = static_cast<std::size_t>(key.GetLengthInChar());
    if (length == 0)
        return;  // no word is empty: the scan never looks it up
    const Loaded text = Load(key, static_cast<const char*>(key) + length, key);
    const std::uint64_t print = Fingerprint(text);
    _Starts.Add(StartFilter::Key(text._First, length));
    _Keys.Add(print);
    _KeySlots.Add(text, print, key, iRecord);
}

void WordIndex::AddLetter(ZORKRNLetterAndItf* iLetter, bool iNotToSubst)
{
    const ZORString& cutName = iLetter->_ClassNameExcZOR;
    const std::size_t length = static_cast<std::size_t>(cutName.GetLengthInChar());
    if (length == 0) {
        _EmptyCutName = Letter{iLetter, iNotToSubst};
        return;
    }
    const Loaded text = Load(cutName, static_cast<const char*>(cutName) + length, cutName);
    const std::uint64_t print = Fingerprint(text);
    _CutNames.Add(print);
    _LetterSlots.Add(text, print, cutName, Letter{iLetter, iNotToSubst});
}

// The words of every length from three on that begin with a prefix, a
// Create marker alone or behind a tag ("Cre", "GMC", "KRN": the first three
// characters), and the new rule's word. The lengths 3 to 66 give every key
// that such a word can have.
void WordIndex::AddLandmarkStarts()
{
    constexpr std::uint64_t kFirstThree = 0xFFFFFF;
    const std::uint64_t gmCreate = Chars(kGmTag) | Chars(kCreateMarker) << (8 * (sizeof kGmTag - 1));
    for (const std::uint64_t start :
         {Chars(kZorPrefix), Chars(kHydPrefix), Chars(kCreateMarker), gmCreate, Chars(kKrnTag)})
        for (std::size_t length = 3; length < 3 + StartFilter::kLengthsApart; ++length)
            _Starts.Add(StartFilter::Key(start & kFirstThree, length));
    _Starts.Add(StartFilter::Key(Chars(kNewWord), sizeof kNewWord - 1));
}

// The indexes of the table sets used most recently, the most recent last;
// the list counts once in each one's _Holders.
struct WordIndex::RecentIndexes {
    std::vector<const WordIndex*> _Indexes;

    ~RecentIndexes()
    {
        for (const WordIndex* index : _Indexes)
            Release(index);
    }
};

WordIndex::Holder WordIndex::For(const ZORSysSimpleHashTable& iSubstHTab,
                                 const ZORSysSimpleHashTable& iLetterHTab,
                                 const ZORSysSimpleHashTable& iNoSubstHTab)
{
    static std::mutex sMutex;
    static RecentIndexes sRecentIndexes;
    std::vector<const WordIndex*>& sRecent = sRecentIndexes._Indexes;
    const std::lock_guard<std::mutex> lock(sMutex);
    for (std::size_t index = sRecent.size(); index-- > 0;) {
        if (sRecent[index]->IsOf(iSubstHTab, iLetterHTab, iNoSubstHTab)) {
            sRecent[index]->_Holders.fetch_add(1, std::memory_order_relaxed);
            return Holder(sRecent[index]);
        }
    }
    const WordIndex* const built = new WordIndex(iSubstHTab, iLetterHTab, iNoSubstHTab);
    if (sRecent.size() == kIndexesKept) {
        Release(sRecent.front());
        sRecent.erase(sRecent.begin());
    }
    built->_Holders.fetch_add(1,
                              std::memory_order_relaxed);  // the list's count; the new holder has the first
    sRecent.push_back(built);
    return Holder(built);
}

}  // namespace zorkrn
