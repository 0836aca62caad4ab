// ZORString.h - byte string with inline storage for short texts.
//
// A ZORString owns a NUL-terminated copy of its characters. Texts of up to
// kInlineCapacity characters live inside the object, so building, copying
// and hashing a short word never touches the heap. The length is cached.
//
//   ZORString name("ZORBody");
//   if (name == ZORString("ZORBody")) ...
//   unsigned int key = name.ComputeHashKey();
#ifndef ZORSTRING_H
#define ZORSTRING_H

#include "MYXCOREExport.h"

class MYXCORE_API ZORString {
public:
    // Longest text held without a heap allocation.
    static constexpr int kInlineCapacity = 23;

    ZORString();
    ZORString(const ZORString& iOther);
    ZORString(const char* iText);
    // Copies exactly iLength characters (no NUL is looked for).
    ZORString(const char* iText, int iLength);
    ZORString(ZORString&& ioOther) noexcept;
    ~ZORString();

    ZORString& operator=(const char* iText);
    ZORString& operator=(const ZORString& iOther);
    ZORString& operator=(ZORString&& ioOther) noexcept;
    // Replaces the contents with exactly iLength characters of iText.
    void Assign(const char* iText, int iLength);

    // Nonzero when both strings hold the same characters.
    int operator==(const ZORString& iOther) const;

    int GetLengthInChar() const { return _Length; }
    unsigned int ComputeHashKey() const;

    operator const char*() const { return _pChars; }
    char* CastToCharPtr() const { return const_cast<char*>(_pChars); }

private:
    bool IsInline() const { return _pChars == _Inline; }
    void Release();

    char* _pChars;  // _Inline or a heap block; always NUL-terminated
    int _Length;
    int _HeapCapacity;  // characters the heap block holds, 0 when inline
    char _Inline[kInlineCapacity + 1];
};

// The hash of ComputeHashKey over a byte range, for callers that hash a
// token before (or instead of) building a string from it.
MYXCORE_API unsigned int ZORComputeHashKey(const char* iText, int iLength);

#endif
