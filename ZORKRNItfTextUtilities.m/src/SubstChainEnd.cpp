// SubstChainEnd.cpp - appending a record at the end of its substitution chain.
#include "SubstChainEnd.h"

#include "ZORKRNWordToReplace.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <unordered_map>

namespace {

// Records destroyed so far, in any thread.
std::atomic<unsigned long> gRecordsDestroyed{0};

// The map's key, value and hasher are this file's own types: the code of a
// map built on them has internal linkage and is not exported from the module.
struct Head {
    const ZORKRNWordToReplace* _pRecord;
    bool operator==(const Head& iOther) const { return _pRecord == iOther._pRecord; }
};

struct HeadHash {
    std::size_t operator()(const Head& iHead) const noexcept
    {
        return std::hash<const ZORKRNWordToReplace*>()(iHead._pRecord);
    }
};

struct LastRecord {
    ZORKRNWordToReplace* _pRecord;
};

// The last record known of each chain of one substitution table, valid while
// no record has been destroyed since it was noted.
struct ChainEnds {
    const ZORSysSimpleHashTable* _pSubstHTab = nullptr;
    unsigned long _RecordsDestroyed = 0;
    std::unordered_map<Head, LastRecord, HeadHash> _LastOfHead;
};

thread_local ChainEnds tChainEnds;

}  // namespace

void zorkrn::NoteRecordDestroyed() { gRecordsDestroyed.fetch_add(1, std::memory_order_relaxed); }

void zorkrn::AppendToChain(const ZORSysSimpleHashTable& iSubstHTab, ZORKRNWordToReplace* iHead,
                           ZORKRNWordToReplace* iRecord)
{
    ChainEnds& ends = tChainEnds;
    const unsigned long destroyed = gRecordsDestroyed.load(std::memory_order_relaxed);
    if (ends._pSubstHTab != &iSubstHTab || ends._RecordsDestroyed != destroyed) {
        ends._LastOfHead.clear();
        ends._pSubstHTab = &iSubstHTab;
        ends._RecordsDestroyed = destroyed;
    }
    auto known = ends._LastOfHead.find(Head{iHead});
    if (known == ends._LastOfHead.end())
        known = ends._LastOfHead.insert({Head{iHead}, LastRecord{iHead}}).first;
    // Walks on from the last record known, in case the chain grew elsewhere.
    ZORKRNWordToReplace* last = known->second._pRecord;
    while (last->_pNext != nullptr)
        last = last->_pNext;
    last->_pNext = iRecord;
    known->second._pRecord = iRecord;
}
