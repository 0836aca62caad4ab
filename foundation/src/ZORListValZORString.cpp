// ZORListValZORString.cpp - list of string copies, counted from 1.
#include "ZORListValZORString.h"

#include "ZORFatalError.h"

#include <new>
#include <utility>

// Keeps the strings in raw memory where only the first _Count slots hold live objects, so elements
// are built with placement new and destroyed by hand. Append makes room through Reserve when the
// block is full, and the index operator maps positions counted from 1 onto it.
ZORListValZORString::ZORListValZORString() : _pItems(nullptr), _Count(0), _Capacity(0) {}

ZORListValZORString::~ZORListValZORString()
{
    for (int index = 0; index < _Count; ++index)
        _pItems[index].~ZORString();
    ::operator delete(_pItems);
}

void ZORListValZORString::Append(const ZORString& iString)
{
    if (_Count == _Capacity) {
        // iString may be an element of this list: copy it before moving house.
        ZORString copy(iString);
        // Doubling (0, 8, 16, 32) keeps the average cost of an append constant.
        Reserve(_Capacity == 0 ? 8 : _Capacity * 2);
        new (&_pItems[_Count]) ZORString(std::move(copy));
    } else {
        new (&_pItems[_Count]) ZORString(iString);
    }
    ++_Count;
}

const ZORString& ZORListValZORString::operator[](int iIndex) const
{
    if (iIndex < 1 || iIndex > _Count)
        ZORFatalError("AssertionFailed:1 <= iIndex && iIndex <= Size()", nullptr, nullptr, nullptr,
                      "foundation/src/ZORListValZORString", __LINE__);
    return _pItems[iIndex - 1];
}

void ZORListValZORString::Reserve(int iCapacity)
{
    ZORString* items =
        static_cast<ZORString*>(::operator new(sizeof(ZORString) * static_cast<std::size_t>(iCapacity)));
    for (int index = 0; index < _Count; ++index) {
        // A heap text changes hands without copying its characters; the emptied source still needs
        // its destructor call.
        new (&items[index]) ZORString(std::move(_pItems[index]));
        _pItems[index].~ZORString();
    }
    ::operator delete(_pItems);
    _pItems = items;
    _Capacity = iCapacity;
}
