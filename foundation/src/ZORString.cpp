// ZORString.cpp - byte string with inline storage for short texts.
#include "ZORString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Going through memcpy lets iBytes have any alignment; a cast to a 64-bit pointer would not. The
// value follows the machine's byte order, and so do the hashes built on it.
std::uint64_t Load64(const char* iBytes)
{
    std::uint64_t value;
    std::memcpy(&value, iBytes, sizeof value);
    return value;
}

// The last 1 to 8 bytes of a range, zero-padded, without reading past it.
std::uint64_t LoadTail(const char* iBytes, std::size_t iCount)
{
    // For 4 to 8 bytes the two loads overlap instead of padding: with 5 bytes, low takes bytes 0-3
    // and high takes bytes 1-4.
    if (iCount >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, iBytes, 4);
        std::memcpy(&high, iBytes + iCount - 4, 4);
        return (std::uint64_t(high) << 32) | low;
    }
    // For 1 to 3 bytes, first, middle and last cover every byte, with repeats. "a", "aa" and "aaa"
    // all load the same value, so only the length in the seed tells them apart. iCount must not be
    // 0, as iCount - 1 would wrap.
    std::uint64_t value = static_cast<unsigned char>(iBytes[0]);
    value |= std::uint64_t(static_cast<unsigned char>(iBytes[iCount / 2])) << 8;
    value |= std::uint64_t(static_cast<unsigned char>(iBytes[iCount - 1])) << 16;
    return value;
}

__extension__ typedef unsigned __int128 UInt128;

std::uint64_t Mix(std::uint64_t iA, std::uint64_t iB)
{
    // The full 128-bit product is kept so that its high half can be folded onto the low one.
    const UInt128 product = static_cast<UInt128>(iA) * iB;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMul1 = 0xA0761D6478BD642Full;
constexpr std::uint64_t kMul2 = 0xE7037ED1A0B428DBull;

}  // namespace

unsigned int ZORComputeHashKey(const char* iText, int iLength)
{
    // A multiply-fold hash: 8 bytes a step, with the length mixed in so that
    // zero-padded tails of different lengths differ.
    std::size_t length = iLength > 0 ? static_cast<std::size_t>(iLength) : 0;
    std::uint64_t state = kSeed ^ (length * kMul2);
    const char* cursor = iText;
    // Stopping at 8 rather than below it leaves 1 to 8 bytes for LoadTail: 20 characters take two
    // steps and a tail of 4, 16 take one step and a tail of 8.
    while (length > 8) {
        state = Mix(state ^ Load64(cursor), kMul1);
        cursor += 8;
        length -= 8;
    }
    // An empty range skips both reads, so iText is not touched.
    if (length > 0)
        state = Mix(state ^ LoadTail(cursor, length), kMul1);
    state = Mix(state ^ (state >> 29), kMul2);
    return static_cast<unsigned int>(state ^ (state >> 32));
}

ZORString::ZORString() : _pChars(_Inline), _Length(0), _HeapCapacity(0) { _Inline[0] = '\0'; }

// Passing the cached length also copies any NUL inside the text.
ZORString::ZORString(const ZORString& iOther) : ZORString(iOther._pChars, iOther._Length) {}

ZORString::ZORString(const char* iText) : ZORString(iText, static_cast<int>(std::strlen(iText))) {}

// A new string has nothing to release and nothing that iText may overlap.
ZORString::ZORString(const char* iText, int iLength)
    : _pChars(_Inline), _Length(iLength > 0 ? iLength : 0), _HeapCapacity(0)
{
    const std::size_t length = static_cast<std::size_t>(_Length);
    // 23 characters still fit, as _Inline has one more byte for the NUL; 24 go to the heap.
    if (_Length > kInlineCapacity) {
        _pChars = static_cast<char*>(std::malloc(length + 1));
        if (_pChars == nullptr)
            throw std::bad_alloc();
        _HeapCapacity = _Length;
    }
    std::memcpy(_pChars, iText, length);
    _pChars[length] = '\0';
}

// Delegating to the default constructor first gives the move assignment a valid empty string to
// release.
ZORString::ZORString(ZORString&& ioOther) noexcept : ZORString()
{
    *this = static_cast<ZORString&&>(ioOther);
}

ZORString::~ZORString() { Release(); }

ZORString& ZORString::operator=(const char* iText)
{
    Assign(iText, static_cast<int>(std::strlen(iText)));
    return *this;
}

ZORString& ZORString::operator=(const ZORString& iOther)
{
    if (this != &iOther)
        Assign(iOther._pChars, iOther._Length);
    return *this;
}

ZORString& ZORString::operator=(ZORString&& ioOther) noexcept
{
    if (this == &ioOther)
        return *this;
    // Inline characters live inside ioOther, so there is no block to take over. Copying them
    // cannot allocate, since every capacity is at least kInlineCapacity, and that keeps noexcept
    // true. ioOther keeps its text here.
    if (ioOther.IsInline()) {
        Assign(ioOther._pChars, ioOther._Length);
        return *this;
    }
    Release();
    _pChars = ioOther._pChars;
    _Length = ioOther._Length;
    _HeapCapacity = ioOther._HeapCapacity;
    // Without this reset both strings would free the same block.
    ioOther._pChars = ioOther._Inline;
    ioOther._Length = 0;
    ioOther._HeapCapacity = 0;
    ioOther._Inline[0] = '\0';
    return *this;
}

// iText may point into this string's own storage.
void ZORString::Assign(const char* iText, int iLength)
{
    const int length = iLength > 0 ? iLength : 0;
    // A heap block is kept when a shorter text arrives, so a short text is not necessarily inline.
    const int capacity = IsInline() ? kInlineCapacity : _HeapCapacity;
    if (length > capacity) {
        char* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
        if (block == nullptr)
            throw std::bad_alloc();
        // Copy before Release, which frees the old block or overwrites _Inline[0], and iText may
        // point into either. A failed allocation has thrown by now, with the string unchanged.
        std::memcpy(block, iText, static_cast<std::size_t>(length));
        Release();
        _pChars = block;
        _HeapCapacity = length;
    } else {
        // memmove, because source and target may overlap when a string is assigned part of itself.
        std::memmove(_pChars, iText, static_cast<std::size_t>(length));
    }
    _pChars[length] = '\0';
    _Length = length;
}

int ZORString::operator==(const ZORString& iOther) const
{
    return _Length == iOther._Length &&
           std::memcmp(_pChars, iOther._pChars, static_cast<std::size_t>(_Length)) == 0;
}

unsigned int ZORString::ComputeHashKey() const { return ZORComputeHashKey(_pChars, _Length); }

// Leaves a valid empty inline string, so it can be called again without a double free.
void ZORString::Release()
{
    if (!IsInline())
        std::free(_pChars);
    _pChars = _Inline;
    _HeapCapacity = 0;
    _Length = 0;
    _Inline[0] = '\0';
}
