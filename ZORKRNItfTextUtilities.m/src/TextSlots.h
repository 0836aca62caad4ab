// TextSlots.h - texts and the values they stand for, found by a text's
// first and last 8 characters, its length and a print of those: the exact
// lookups behind the word index's filters (WordIndex.h).
#ifndef ZORKRN_TEXTSLOTS_H
#define ZORKRN_TEXTSLOTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zorkrn {

// A text's first 8 and last 8 characters (of a shorter text: all of it,
// zero-padded) and its length, loaded without a branch on the length.
struct LoadedText {
    std::uint64_t _First;  // from the first character on, in the low bytes
    std::uint64_t _Last;   // up to the last character, in the low bytes
    std::size_t _Length;
};

// The least power of two, iLeast or more, that is at least iCount.
inline std::size_t PowerOfTwoAtLeast(std::size_t iLeast, std::size_t iCount)
{
    std::size_t power = iLeast;
    while (power < iCount)
        power *= 2;
    return power;
}
// 64 less the bits of an index into iCount (a power of two) entries.
inline unsigned ShiftFor(std::size_t iCount)
{
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < iCount)
        ++bits;
    return 64 - bits;
}
// At most half full, so that a miss ends soon.
inline std::size_t SlotCountFor(std::size_t iTexts) { return PowerOfTwoAtLeast(16, 2 * iTexts); }

// Texts and the values they stand for, by the texts' probes: the first
// and last 8 characters and the length tell a text of up to 16
// characters exactly; of a longer one the characters in between are kept
// here too, one after the other, and compared. Open addressing, at most
// half full, a power of two of slots; the texts are not empty, so length
// 0 marks an empty slot.
template <typename Value>
class TextSlots {
public:
    explicit TextSlots(std::size_t iTexts) : _Slots(SlotCountFor(iTexts)), _Shift(ShiftFor(_Slots.size())) {}

    // The first value added for a text is kept.
    void Add(const LoadedText& iText, std::uint64_t iPrint, const char* iBegin, const Value& iValue)
    {
        std::size_t index = iPrint >> _Shift;
        for (; _Slots[index]._Length != 0; index = (index + 1) & (_Slots.size() - 1))
            if (Holds(_Slots[index], iText, iBegin))
                return;
        const std::size_t middle = _Middles.size();
        if (iText._Length > 16)
            _Middles.append(iBegin + 8, iText._Length - 16);
        _Slots[index] = Slot{iText._First, iText._Last, static_cast<std::uint32_t>(iText._Length),
                             static_cast<std::uint32_t>(middle), iValue};
    }

    const Value* Find(const LoadedText& iText, std::uint64_t iPrint, const char* iBegin) const
    {
        for (std::size_t index = iPrint >> _Shift; _Slots[index]._Length != 0;
             index = (index + 1) & (_Slots.size() - 1))
            if (Holds(_Slots[index], iText, iBegin))
                return &_Slots[index]._Value;
        return nullptr;
    }

private:
    struct Slot {
        std::uint64_t _First;
        std::uint64_t _Last;
        std::uint32_t _Length;  // no key or cut name is longer than a line
        std::uint32_t _Middle;  // where in _Middles the characters between are
        Value _Value;
    };

    bool Holds(const Slot& iSlot, const LoadedText& iText, const char* iBegin) const
    {
        return iSlot._First == iText._First && iSlot._Last == iText._Last && iSlot._Length == iText._Length &&
               (iText._Length <= 16 ||
                std::memcmp(_Middles.data() + iSlot._Middle, iBegin + 8, iText._Length - 16) == 0);
    }

    std::vector<Slot> _Slots;
    unsigned _Shift;
    // Kept with the slots: comparing them reads neither a letter nor a
    // record, which may lie anywhere in memory.
    std::string _Middles;
};

}  // namespace zorkrn

#endif
