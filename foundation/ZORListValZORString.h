// ZORListValZORString.h - list of string copies, counted from 1.
//
//   ZORListValZORString names;
//   names.Append("ZORBody");
//   for (int i = 1; i <= names.Size(); ++i) use(names[i]);
#ifndef ZORLISTVALZORSTRING_H
#define ZORLISTVALZORSTRING_H

#include "MYXCOREExport.h"
#include "ZORString.h"

class MYXCORE_API ZORListValZORString {
public:
    ZORListValZORString();
    ~ZORListValZORString();
    ZORListValZORString(const ZORListValZORString&) = delete;
    ZORListValZORString& operator=(const ZORListValZORString&) = delete;

    // Adds a copy of iString at the end.
    void Append(const ZORString& iString);
    int Size() const { return _Count; }
    // The element at iIndex, 1 <= iIndex <= Size(); an index outside that
    // range is a fatal error.
    const ZORString& operator[](int iIndex) const;

private:
    void Reserve(int iCapacity);

    ZORString* _pItems;
    int _Count;
    int _Capacity;
};

#endif
