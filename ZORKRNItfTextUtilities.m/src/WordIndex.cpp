// WordIndex.cpp - building the index, and the indexes of the tables in use.
#include "WordIndex.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <mutex>

namespace zorkrn {

namespace {

// About 16 bits per key: one text in a hundred that is no key gets "maybe".
constexpr std::size_t kBitsPerKey = 16;
constexpr std::size_t kFewestWords = 64;
// The indexes of the table sets used most recently; callers that alternate
// between a few sets of tables keep theirs.
constexpr std::size_t kIndexesKept = 4;

std::size_t WordCountFor(std::size_t iKeys)
{
    std::size_t words = kFewestWords;
    while (words * 64 < iKeys * kBitsPerKey)
        words *= 2;
    return words;
}

}  // namespace

WordIndex::WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
                     const ZORSysSimpleHashTable& iNoSubstHTab)
    : _Words(WordCountFor(iSubstHTab.GetCount() + iLetterHTab.GetCount())),
      _Shift(ShiftFor(_Words.size())),
      _LetterSlots(iLetterHTab.GetCount()),
      _KeySlots(iSubstHTab.GetCount()),
      _SubstStamp(iSubstHTab.GetStamp()),
      _LetterStamp(iLetterHTab.GetStamp()),
      _NoSubstStamp(iNoSubstHTab.GetStamp())
{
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

void WordIndex::AddToFilter(const char* iText, std::size_t iLength)
{
    if (iLength == 0) {
        _HasEmptyKey = true;
        return;
    }
    const std::uint64_t print = Fingerprint(Load(iText, iText + iLength, iText));
    _Words[print >> _Shift] |= BitsOf(print);
}

void WordIndex::AddKey(ZORKRNWordToReplace* iRecord)
{
    const ZORString& key = iRecord->_Keyword1;
    const std::size_t length = static_cast<std::size_t>(key.GetLengthInChar());
    AddToFilter(key, length);
    // No word is empty: the scan never looks an empty key up.
    if (length == 0)
        return;
    const Loaded text = Load(key, static_cast<const char*>(key) + length, key);
    _KeySlots.Add(text, Fingerprint(text), key, iRecord);
}

void WordIndex::AddLetter(ZORKRNLetterAndItf* iLetter, bool iNotToSubst)
{
    const ZORString& cutName = iLetter->_ClassNameExcZOR;
    const std::size_t length = static_cast<std::size_t>(cutName.GetLengthInChar());
    AddToFilter(cutName, length);
    if (length == 0) {
        _EmptyCutName = Letter{iLetter, iNotToSubst};
        return;
    }
    const Loaded text = Load(cutName, static_cast<const char*>(cutName) + length, cutName);
    _LetterSlots.Add(text, Fingerprint(text), cutName, Letter{iLetter, iNotToSubst});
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
