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
// The indexes of the table pairs used most recently; callers that alternate
// between a few substitution tables keep theirs.
constexpr std::size_t kIndexesKept = 4;

std::size_t WordCountFor(std::size_t iKeys)
{
    std::size_t words = kFewestWords;
    while (words * 64 < iKeys * kBitsPerKey)
        words *= 2;
    return words;
}

unsigned ShiftFor(std::size_t iWords)
{
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < iWords)
        ++bits;
    return 64 - bits;
}

}  // namespace

WordIndex::WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab)
    : _Words(WordCountFor(iSubstHTab.GetCount() + iLetterHTab.GetCount())),
      _Shift(ShiftFor(_Words.size())),
      _SubstStamp(iSubstHTab.GetStamp()),
      _LetterStamp(iLetterHTab.GetStamp())
{
    iSubstHTab.ForEach(
        [](void* iRecord, void* ioIndex) {
            const ZORString& key = static_cast<ZORKRNWordToReplace*>(iRecord)->_Keyword1;
            static_cast<WordIndex*>(ioIndex)->Add(key, static_cast<std::size_t>(key.GetLengthInChar()));
        },
        this);
    iLetterHTab.ForEach(
        [](void* iLetter, void* ioIndex) {
            const ZORString& cutName = static_cast<ZORKRNLetterAndItf*>(iLetter)->_ClassNameExcZOR;
            static_cast<WordIndex*>(ioIndex)->Add(cutName,
                                                  static_cast<std::size_t>(cutName.GetLengthInChar()));
        },
        this);
}

void WordIndex::Add(const char* iKey, std::size_t iLength)
{
    if (iLength == 0) {
        _HasEmptyKey = true;
        return;
    }
    const std::uint64_t print = Fingerprint(Load(iKey, iKey + iLength, iKey));
    _Words[print >> _Shift] |= BitsOf(print);
}

// The indexes of the table pairs used most recently, the most recent last;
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
                                 const ZORSysSimpleHashTable& iLetterHTab)
{
    static std::mutex sMutex;
    static RecentIndexes sRecentIndexes;
    std::vector<const WordIndex*>& sRecent = sRecentIndexes._Indexes;
    const std::lock_guard<std::mutex> lock(sMutex);
    for (std::size_t index = sRecent.size(); index-- > 0;) {
        if (sRecent[index]->IsOf(iSubstHTab, iLetterHTab)) {
            sRecent[index]->_Holders.fetch_add(1, std::memory_order_relaxed);
            return Holder(sRecent[index]);
        }
    }
    const WordIndex* const built = new WordIndex(iSubstHTab, iLetterHTab);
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
