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

// At most half full, so that a miss ends soon.
std::size_t SlotCountFor(std::size_t iLetters)
{
    std::size_t slots = 16;
    while (slots < 2 * iLetters)
        slots *= 2;
    return slots;
}

unsigned ShiftFor(std::size_t iWords)
{
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < iWords)
        ++bits;
    return 64 - bits;
}

}  // namespace

WordIndex::WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
                     const ZORSysSimpleHashTable& iNoSubstHTab)
    : _Words(WordCountFor(iSubstHTab.GetCount() + iLetterHTab.GetCount())),
      _Shift(ShiftFor(_Words.size())),
      _LetterSlots(SlotCountFor(iLetterHTab.GetCount())),
      _LetterShift(ShiftFor(_LetterSlots.size())),
      _SubstStamp(iSubstHTab.GetStamp()),
      _LetterStamp(iLetterHTab.GetStamp()),
      _NoSubstStamp(iNoSubstHTab.GetStamp())
{
    iSubstHTab.ForEach(
        [](void* iRecord, void* ioIndex) {
            const ZORString& key = static_cast<ZORKRNWordToReplace*>(iRecord)->_Keyword1;
            static_cast<WordIndex*>(ioIndex)->AddKey(key, static_cast<std::size_t>(key.GetLengthInChar()));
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

void WordIndex::AddKey(const char* iKey, std::size_t iLength)
{
    if (iLength == 0) {
        _HasEmptyKey = true;
        return;
    }
    const std::uint64_t print = Fingerprint(Load(iKey, iKey + iLength, iKey));
    _Words[print >> _Shift] |= BitsOf(print);
}

void WordIndex::AddLetter(ZORKRNLetterAndItf* iLetter, bool iNotToSubst)
{
    const ZORString& cutName = iLetter->_ClassNameExcZOR;
    const std::size_t length = static_cast<std::size_t>(cutName.GetLengthInChar());
    AddKey(cutName, length);
    if (length == 0) {
        _EmptyCutName = Letter{iLetter, iNotToSubst};
        return;
    }
    // No two letters share a cut name, so each gets a slot of its own.
    const Loaded text = Load(cutName, static_cast<const char*>(cutName) + length, cutName);
    const std::size_t mask = _LetterSlots.size() - 1;
    std::size_t index = Fingerprint(text) >> _LetterShift;
    while (_LetterSlots[index]._Letter._pLetter != nullptr)
        index = (index + 1) & mask;
    _LetterSlots[index] = LetterSlot{text._First, text._Last, length, Letter{iLetter, iNotToSubst}};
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
