// SlotFlags.h - one bit per slot of a memo: which slots hold a valid entry.
//
// Clearing the bits forgets every entry at once, without touching the
// entries themselves.
#ifndef ZORKRN_SLOTFLAGS_H
#define ZORKRN_SLOTFLAGS_H

#include <cstdint>
#include <cstring>

namespace zorkrn {

template <unsigned kSlots>
class SlotFlags {
public:
    static_assert(kSlots % 64 == 0, "whole words of bits");

    SlotFlags() : _Words() {}

    bool IsSet(unsigned iSlot) const { return (_Words[iSlot / 64] & Bit(iSlot)) != 0; }
    void Set(unsigned iSlot) { _Words[iSlot / 64] |= Bit(iSlot); }
    void ClearAll() { std::memset(_Words, 0, sizeof _Words); }

private:
    static std::uint64_t Bit(unsigned iSlot) { return std::uint64_t(1) << (iSlot % 64); }

    std::uint64_t _Words[kSlots / 64];
};

}  // namespace zorkrn

#endif
