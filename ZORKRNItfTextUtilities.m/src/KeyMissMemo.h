// KeyMissMemo.h - the short words met by the migrations on one thread that
// are known to be no key of the substitution table.
//
// Source code repeats its words all the time, and nearly all of them miss the
// substitution table; a hit here saves the hash, the probe key and the table
// probe. The memo holds exact copies of the words (no hash decides), so it
// can only skip lookups that would have found nothing. Its owner clears it
// when the table changes; entries are valid only where their flag is set,
// so clearing is cheap.
//
//   KeyMissMemo::Key key;
//   if (KeyMissMemo::MakeKey(word, length, key) && memo.Contains(key)) ...
#ifndef ZORKRN_KEYMISSMEMO_H
#define ZORKRN_KEYMISSMEMO_H

#include "SlotFlags.h"
#include "WordScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorkrn {

class KeyMissMemo {
public:
    // A word of 1 to 15 characters: its bytes zero-padded, its length in the
    // top byte, so that words that differ only in trailing zeros differ.
    struct Key {
        std::uint64_t _Low;
        std::uint64_t _High;
    };

    static constexpr std::size_t kLongestWord = 15;

    // False for a word too long to be memorised.
    static bool MakeKey(const char* iWord, std::size_t iLength, Key& oKey)
    {
        if (iLength == 0 || iLength > kLongestWord)
            return false;
        unsigned char bytes[16];
        LoadWordBytes(iWord, iLength, bytes);
        std::memcpy(&oKey._Low, bytes, 8);
        std::memcpy(&oKey._High, bytes + 8, 8);
        oKey._High |= std::uint64_t(iLength) << 56;
        return true;
    }

    bool Contains(const Key& iKey) const
    {
        const unsigned slot = Slot(iKey);
        const Key& entry = _Entries[slot];
        return _Occupied.IsSet(slot) && entry._Low == iKey._Low && entry._High == iKey._High;
    }

    void Add(const Key& iKey)
    {
        const unsigned slot = Slot(iKey);
        _Occupied.Set(slot);
        _Entries[slot] = iKey;
    }

    // Forgets every word.
    void Clear() { _Occupied.ClearAll(); }

private:
    static constexpr unsigned kSlotBits = 14;

    static unsigned Slot(const Key& iKey)
    {
        return static_cast<unsigned>(((iKey._Low ^ (iKey._High * 31)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    // The iLength bytes of the word, then zeros, in 16 bytes.
    static void LoadWordBytes(const char* iWord, std::size_t iLength, unsigned char (&oBytes)[16])
    {
#if !defined(ZORKRN_BYTEWISE_SCAN)
        // Two 8-byte loads that stay inside the word's page, whatever lies
        // behind the word; the bytes behind it are masked off.
        if ((reinterpret_cast<std::uintptr_t>(iWord) & 4095) <= 4096 - 16) {
            std::uint64_t low, high;
            std::memcpy(&low, iWord, 8);
            std::memcpy(&high, iWord + 8, 8);
            if (iLength < 8) {
                low &= (std::uint64_t(1) << (8 * iLength)) - 1;
                high = 0;
            } else if (iLength < 16) {
                high &= (std::uint64_t(1) << (8 * (iLength - 8))) - 1;
            }
            std::memcpy(oBytes, &low, 8);
            std::memcpy(oBytes + 8, &high, 8);
            return;
        }
#endif
        std::memset(oBytes, 0, sizeof oBytes);
        std::memcpy(oBytes, iWord, iLength);
    }

    Key _Entries[1u << kSlotBits];  // valid where _Occupied says so
    SlotFlags<(1u << kSlotBits)> _Occupied;
};

}  // namespace zorkrn

#endif
