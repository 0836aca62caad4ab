// SubstChainEnd.h - appending a record at the end of its substitution chain.
//
// A chain keeps the order in which its records came; walking it to its end
// for every new record would make a long chain quadratic to build. So the
// end of each chain appended to is remembered, for as long as no record has
// been destroyed anywhere: a destruction may free a remembered record.
#ifndef ZORKRN_SUBSTCHAINEND_H
#define ZORKRN_SUBSTCHAINEND_H

class ZORKRNWordToReplace;
class ZORSysSimpleHashTable;

namespace zorkrn {

// Makes iRecord the last record of the chain that begins at iHead, a head
// that iSubstHTab holds.
void AppendToChain(const ZORSysSimpleHashTable& iSubstHTab, ZORKRNWordToReplace* iHead,
                   ZORKRNWordToReplace* iRecord);

// Called by the destructor of every record: forgets the remembered ends.
void NoteRecordDestroyed();

}  // namespace zorkrn

#endif
