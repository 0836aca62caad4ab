// ZORKRNWordToReplace.h - a substitution record and its chain.
//
// The substitution table holds one record per _Keyword1 (the leading run of
// keyword characters of the word to replace); further records with the same
// key hang behind it through _pNext, in the order they were added. Each
// record owns the rest of its chain.
#ifndef ZORKRNWORDTOREPLACE_H
#define ZORKRNWORDTOREPLACE_H

#include "ZORKRNItfTextUtilities.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

class ZORKRN_API ZORKRNWordToReplace {
public:
    ZORKRNWordToReplace(const char* iWord, int iLength, const char* iNewWord, int iNewLength);
    // Copies the three strings; a copy starts a chain of its own.
    ZORKRNWordToReplace(const ZORKRNWordToReplace& iOther);
    ZORKRNWordToReplace& operator=(const ZORKRNWordToReplace& iOther);
    // Deletes the chain behind this record.
    ~ZORKRNWordToReplace();

    // Table callbacks: a pointer is the running lookup's probe key when it
    // equals _pKeyword1CriteriaAddr, otherwise a record.
    static const ZORString& GetKeyword1OrCriteria(void* iObj);
    static unsigned int SimpleHash(void* iObj);
    static int SimpleCompare(void* iObj1, void* iObj2);

    ZORString _Keyword1;
    ZORString _WordToReplace;
    ZORString _NewWord;
    ZORKRNWordToReplace* _pNext;

    // The probe key of the lookup running on this thread, else null.
    static thread_local const ZORString* _pKeyword1CriteriaAddr;
};

#endif
