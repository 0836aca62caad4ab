// ZORKRNLetterAndItf.h - a letter (a class to migrate) and the letter table.
//
// All letters of the process live in _LetterHTabOnClassNameExcZOR, keyed by
// the cut name: the class name less one leading "ZOR".
//
//   ZORKRNLetterAndItf::AddLetter("my.par", "ZORBody", 7, 1, 1);
//   const ZORKRNLetterAndItf* letter =
//       ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("Body"));
#ifndef ZORKRNLETTERANDITF_H
#define ZORKRNLETTERANDITF_H

#include "ZORKRNItfTextUtilities.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

class ZORKRN_API ZORKRNLetterAndItf {
public:
    ZORKRNLetterAndItf(const char* iClassName, unsigned char iInterfaced, unsigned char iPublic);
    ZORKRNLetterAndItf(const ZORKRNLetterAndItf& iOther);
    ZORKRNLetterAndItf& operator=(const ZORKRNLetterAndItf& iOther);
    ~ZORKRNLetterAndItf();

    // Makes a letter of the first iLength characters of iClassName and puts
    // it into the letter table; a known cut name is reported (naming iPath)
    // and the new letter dropped.
    static void AddLetter(const char* iPath, const char* iClassName, int iLength, unsigned char iInterfaced,
                          unsigned char iPublic);
    // The letter whose cut name equals iCutName, or null.
    static ZORKRNLetterAndItf* FindLetterWithCutName(const ZORString& iCutName);

    // Table callbacks: a pointer is the running lookup's probe key when it
    // equals _pClassNameCriteriaAddr, otherwise a letter.
    static const ZORString& GetClassNameExcZOROrCriteria(void* iObj);
    static unsigned int SimpleHash(void* iObj);
    static int SimpleCompare(void* iObj1, void* iObj2);

    ZORString _ClassName;
    ZORString _ClassNameExcZOR;
    unsigned char _Interfaced;
    unsigned char _Public;

    static ZORSysSimpleHashTable _LetterHTabOnClassNameExcZOR;
    // The probe key of the lookup running on this thread, else null.
    static thread_local const ZORString* _pClassNameCriteriaAddr;
};

#endif
