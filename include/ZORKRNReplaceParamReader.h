// ZORKRNReplaceParamReader.h - the receiver that fills the migration tables.
//
// Letters go into the process-wide letter table, [subst] pairs into the
// caller's substitution table, [letter_no_subst] names into a list that
// FillLetterNotToSubstHTab turns into the caller's no-substitution table.
// Faults of single entries are reported on standard error, naming the path
// given to the constructor, and the entry is dropped.
//
// A [subst] record goes behind the last record of the chain of its key, as
// the chain stands when it is added: the owner of the table may change the
// chains (take a tail off, hang records on) between two reads and around
// direct calls of AddSubst. While ReadParamFile or ZORKRNParamFileReading::Read
// reads a file, only the reader changes them: the operations of a derived
// receiver, and AddUnknownHeader, may look at the chains but not change them.
#ifndef ZORKRNREPLACEPARAMREADER_H
#define ZORKRNREPLACEPARAMREADER_H

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"
#include "ZORListValZORString.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

class ZORKRN_API ZORKRNReplaceParamReader : public ZORKRNParamReader {
public:
    // ioSubstHTab must outlive every use of the reader.
    ZORKRNReplaceParamReader(const char* iParamFileName, ZORSysSimpleHashTable& ioSubstHTab);
    virtual ~ZORKRNReplaceParamReader();

    virtual void AddFramework(const char* iField1, int iLength1, const char* iField2, int iLength2,
                              const char* iField3, int iLength3) override;
    virtual void AddLetter(const char* iName, int iLength, unsigned char iInterfaced,
                           unsigned char iPublic) override;
    virtual void AddNoSubst(const char* iName, int iLength) override;
    virtual void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) override;

    // Empties ioNoSubstHTab and fills it with the letters named in the
    // [letter_no_subst] entries read so far.
    void FillLetterNotToSubstHTab(ZORSysSimpleHashTable& ioNoSubstHTab) const;

    ZORString _ParamFileName;
    ZORSysSimpleHashTable* _SubstHTab;
    ZORListValZORString _LetterNoSubstList;
};

#endif
