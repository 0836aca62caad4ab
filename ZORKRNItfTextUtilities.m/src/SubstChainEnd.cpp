// SubstChainEnd.cpp - appending a record at the end of its substitution chain.
#include "SubstChainEnd.h"

#include "ZORKRNWordToReplace.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace {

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

ZORKRNWordToReplace* LastOfChain(ZORKRNWordToReplace* iRecord)
{
    while (iRecord->_pNext != nullptr)
        iRecord = iRecord->_pNext;
    return iRecord;
}

}  // namespace

namespace zorkrn {

// The last record of each chain that one read has appended to.
struct ChainEnds {
    const ZORKRNParamReader* _pReader;
    std::unordered_map<Head, LastRecord, HeadHash> _LastOfHead;
};

namespace {

thread_local ChainEnds* tpEnds = nullptr;

}  // namespace

ChainEndsWhileReading::ChainEndsWhileReading(const ZORKRNParamReader& iReader)
    : _pEnds(new ChainEnds{&iReader, {}}), _pOuter(tpEnds)
{
    tpEnds = _pEnds;
}

ChainEndsWhileReading::~ChainEndsWhileReading()
{
    tpEnds = _pOuter;
    delete _pEnds;
}

void AppendToChain(const ZORKRNParamReader& iReader, ZORKRNWordToReplace* iHead, ZORKRNWordToReplace* iRecord)
{
    ChainEnds* const ends = tpEnds;
    if (ends == nullptr || ends->_pReader != &iReader) {
        LastOfChain(iHead)->_pNext = iRecord;
        return;
    }
    // The first record of this read for the head walks the chain as it is;
    // the others walk on from the end remembered (a read nested inside this
    // one may have appended meanwhile).
    auto known = ends->_LastOfHead.find(Head{iHead});
    if (known == ends->_LastOfHead.end())
        known = ends->_LastOfHead.insert({Head{iHead}, LastRecord{iHead}}).first;
    LastOfChain(known->second._pRecord)->_pNext = iRecord;
    known->second._pRecord = iRecord;
}

}  // namespace zorkrn
