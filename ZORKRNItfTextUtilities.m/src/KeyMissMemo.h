// KeyMissMemo.h - the short words met by the migrations on one thread that
// are known to be no key of the substitution table.
//
// Source code repeats its words all the time, and nearly all of them miss the
// substitution table; a hit here saves the hash, the probe key and the table
// probe. The memo holds exact copies of the words (no hash decides), so it
// can only skip lookups that would have found nothing. Its owner clears it
// when the table changes. An empty slot is all zeros, which no key is (a
// key's length byte is never 0), so a probe is one compare, without a flag.
//
//   const KeyMissMemo::Key key = KeyMissMemo::MakeKey(word, length);
//   if (key.IsValid() && memo.Contains(key)) ...
#ifndef ZORKRN_KEYMISSMEMO_H
#define ZORKRN_KEYMISSMEMO_H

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

        // False for a word too long to be memorised (the key is all zeros).
        bool IsValid() const { return _High != 0; }
    };

    static constexpr std::size_t kLongestWord = 15;

    KeyMissMemo() : _Entries() {}

    static Key MakeKey(const char* iWord, std::size_t iLength)
    {
        if (iLength == 0 || iLength > kLongestWord)
            return Key{0, 0};
        Key key = LoadWordBytes(iWord, iLength);
        key._High |= std::uint64_t(iLength) << 56;
        return key;
    }

    bool Contains(const Key& iKey) const
    {
        const Key& entry = _Entries[Slot(iKey)];
        return ((entry._Low ^ iKey._Low) | (entry._High ^ iKey._High)) == 0;
    }

    void Add(const Key& iKey) { _Entries[Slot(iKey)] = iKey; }

    // Forgets every word.
    void Clear() { std::memset(_Entries, 0, sizeof _Entries); }

private:
    static constexpr unsigned kSlotBits = 14;

    static unsigned Slot(const Key& iKey)
    {
        return static_cast<unsigned>(((iKey._Low ^ (iKey._High * 31)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    // The iLength bytes of the word, then zeros, in 16 bytes.
    static Key LoadWordBytes(const char* iWord, std::size_t iLength)
    {
        Key key;
#if !defined(ZORKRN_BYTEWISE_SCAN)
        // One 16-byte load that stays inside the word's page, whatever lies
        // behind the word; the bytes behind it are masked off.
        if ((reinterpret_cast<std::uintptr_t>(iWord) & 4095) <= 4096 - 16) {
            static const unsigned char kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iWord));
            const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - iLength));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&key), _mm_and_si128(bytes, keep));
            return key;
        }
#endif
        unsigned char bytes[16] = {};
        std::memcpy(bytes, iWord, iLength);
        std::memcpy(&key, bytes, sizeof key);
        return key;
    }

    Key _Entries[1u << kSlotBits];  // all zeros where empty
};

}  // namespace zorkrn

#endif
