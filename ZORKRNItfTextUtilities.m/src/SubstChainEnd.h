// SubstChainEnd.h - appending a record at the end of its substitution chain.
//
// A chain keeps the order in which its records came, so a new record goes
// behind the last record that the head reaches now. The records belong to
// the owner of the table, who may change any _pNext whenever the module has
// returned to it (take a tail off, hang records on), so a record added by a
// direct call of AddSubst walks its chain from the head. Walking it for
// every record would make a long chain quadratic to build from a parameter
// file; so while one file is read into a reader, the ends of the chains
// appended to are remembered, for that read only. During a read only the
// reader changes the chains (see ZORKRNReplaceParamReader.h).
#ifndef ZORKRN_SUBSTCHAINEND_H
#define ZORKRN_SUBSTCHAINEND_H

class ZORKRNParamReader;
class ZORKRNWordToReplace;

namespace zorkrn {

struct ChainEnds;

// Remembers the chain ends of the records that iReader appends on this
// thread while it lives: for the time of one read.
class ChainEndsWhileReading {
public:
    explicit ChainEndsWhileReading(const ZORKRNParamReader& iReader);
    ~ChainEndsWhileReading();
    ChainEndsWhileReading(const ChainEndsWhileReading&) = delete;
    ChainEndsWhileReading& operator=(const ChainEndsWhileReading&) = delete;

private:
    ChainEnds* const _pEnds;
    ChainEnds* const _pOuter;  // those of a read that this one runs inside
};

// Makes iRecord the last record of the chain that begins at iHead, for
// iReader.
void AppendToChain(const ZORKRNParamReader& iReader, ZORKRNWordToReplace* iHead,
                   ZORKRNWordToReplace* iRecord);

}  // namespace zorkrn

#endif
