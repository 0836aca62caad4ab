// WordMemo.h - what the lookups of the migrations on one thread gave for
// short words.
//
// Source code repeats its words all the time, and a word's lookups give the
// same result as long as the tables do not change; the owner clears the memo
// when they do. The memo keeps exact copies of the words (no hash decides),
// so a hit gives what the lookup itself would give; a word that lands on a
// used slot replaces its result. Entries are valid only where their flag is
// set, so clearing is cheap. (The substitution lookup of every word has a
// leaner memo of its own, KeyMissMemo.)
//
//   WordMemo<Value, 10>::Key key;
//   if (WordMemo<Value, 10>::MakeKey(word, length, key))
//       if (const Value* known = memo.Find(key)) ...
#ifndef ZORKRN_WORDMEMO_H
#define ZORKRN_WORDMEMO_H

#include "SlotFlags.h"
#include "WordScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorkrn {

template <typename Value, unsigned kSlotBits>
class WordMemo {
public:
    static constexpr std::size_t kLongestWord = 23;

    // The word's bytes, zero-padded, with its length in the top byte, so
    // that words that differ only in trailing zeros differ.
    struct Key {
        std::uint64_t _Words[3];
    };

    // False for a word too long to be memorised.
    static bool MakeKey(const char* iWord, std::size_t iLength, Key& oKey)
    {
        if (iLength == 0 || iLength > kLongestWord)
            return false;
        LoadWordBytes(iWord, iLength, oKey);
        oKey._Words[2] |= std::uint64_t(iLength) << 56;
        return true;
    }

    // The value memorised for the word, or null.
    const Value* Find(const Key& iKey) const
    {
        const unsigned slot = Slot(iKey);
        if (!_Occupied.IsSet(slot))
            return nullptr;
        const Entry& entry = _Entries[slot];
        const bool same = entry._Key._Words[0] == iKey._Words[0] && entry._Key._Words[1] == iKey._Words[1] &&
                          entry._Key._Words[2] == iKey._Words[2];
        return same ? &entry._Value : nullptr;
    }

    void Add(const Key& iKey, const Value& iValue)
    {
        const unsigned slot = Slot(iKey);
        _Occupied.Set(slot);
        _Entries[slot]._Key = iKey;
        _Entries[slot]._Value = iValue;
    }

    // Forgets every word.
    void Clear() { _Occupied.ClearAll(); }

private:
    static constexpr unsigned kSlots = 1u << kSlotBits;

    struct Entry {
        Key _Key;
        Value _Value;
    };

    static unsigned Slot(const Key& iKey)
    {
        const std::uint64_t mixed = iKey._Words[0] ^ (iKey._Words[1] * 31) ^ (iKey._Words[2] * 961);
        return static_cast<unsigned>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    // The iLength bytes of the word, then zeros, in the key's 24 bytes.
    static void LoadWordBytes(const char* iWord, std::size_t iLength, Key& oKey)
    {
#if !defined(ZORKRN_BYTEWISE_SCAN)
        // One 24-byte load that stays inside the word's page, whatever lies
        // behind the word; the bytes behind it are masked off.
        if ((reinterpret_cast<std::uintptr_t>(iWord) & 4095) <= 4096 - sizeof oKey._Words) {
            std::memcpy(oKey._Words, iWord, sizeof oKey._Words);
            for (std::size_t index = 0; index < 3; ++index) {
                const std::size_t start = 8 * index;
                const std::size_t kept = iLength <= start ? 0 : iLength - start;
                oKey._Words[index] &= kept >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * kept)) - 1;
            }
            return;
        }
#endif
        unsigned char bytes[sizeof oKey._Words] = {};
        std::memcpy(bytes, iWord, iLength);
        std::memcpy(oKey._Words, bytes, sizeof bytes);
    }

    Entry _Entries[kSlots];  // valid where _Occupied says so
    SlotFlags<kSlots> _Occupied;
};

}  // namespace zorkrn

#endif
