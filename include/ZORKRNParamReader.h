// ZORKRNParamReader.h - receiver of the entries of a parameter file.
//
// ReadParamFile calls one operation per entry, in file order. Every field is
// a pointer into the reader's copy of the file and a length: it is not
// NUL-terminated and is valid only during the call, so copy what you keep.
#ifndef ZORKRNPARAMREADER_H
#define ZORKRNPARAMREADER_H

#include "ZORKRNItfTextUtilities.h"

class ZORKRN_API ZORKRNParamReader {
public:
    ZORKRNParamReader();
    virtual ~ZORKRNParamReader();

    // [framework]: three fields.
    virtual void AddFramework(const char* iField1, int iLength1, const char* iField2, int iLength2,
                              const char* iField3, int iLength3) = 0;
    // [interfaced] (iInterfaced 1) and [renamed] (0); iPublic 1 for "Public".
    virtual void AddLetter(const char* iName, int iLength, unsigned char iInterfaced,
                           unsigned char iPublic) = 0;
    // [letter_no_subst]: a letter name.
    virtual void AddNoSubst(const char* iName, int iLength) = 0;
    // [subst]: the word to replace and its replacement.
    virtual void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) = 0;
};

#endif
