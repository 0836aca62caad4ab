// StartFilter.h - the first test of the engine's scan for each word: a bit
// array keyed by the word's first three characters and its length, which
// rules out nearly every word that starts no replacement in a few
// instructions and one load from a small array, before any hash of the
// whole word.
//
//   StartFilter filter;
//   filter.Add(StartFilter::Key(first, length));      // per key and landmark
//   if (StartFilter::MayHold(filter.Bits(), StartFilter::Key(first, length))) ...
#ifndef ZORKRN_STARTFILTER_H
#define ZORKRN_STARTFILTER_H

#include <cstddef>
#include <cstdint>

namespace zorkrn {

namespace startfilter {

// By a text's length modulo 64: the bits of its characters in the key, and
// the length's, for a key without a shift or a branch on the length.
struct Kept {
    std::uint32_t _Characters;
    std::uint32_t _Length;
};
struct KeptByLength {
    Kept _ByLength[64];
    constexpr KeptByLength() : _ByLength()
    {
        for (std::uint32_t length = 0; length < 64; ++length)
            _ByLength[length] =
                Kept{length < 3 ? (std::uint32_t(1) << (8 * length)) - 1 : 0xFFFFFFu, length << 24};
    }
    constexpr const Kept& operator[](std::size_t iLength) const { return _ByLength[iLength]; }
};
inline constexpr KeptByLength kKept{};

}  // namespace startfilter

class StartFilter {
public:
    // 128 Kbit (16 KB), whatever the tables' size, so that the array stays in
    // the first-level cache: it holds the landmarks and small tables with
    // few collisions, and a fuller one only lets more words on to the next
    // test.
    static constexpr unsigned kIndexBits = 17;
    // The key has the length modulo this: a text of 64 characters or more
    // is keyed by as many of its first three as its length modulo 64 (a
    // 65-character text by its first alone), and shares its key with the
    // shorter texts of that length.
    static constexpr std::size_t kLengthsApart = 64;

    // The key of a text by its first three characters and its length:
    // iFirst holds its first characters in its low bytes (behind those of a
    // shorter text, anything), iLength is its length.
    static std::uint64_t Key(std::uint64_t iFirst, std::size_t iLength)
    {
        const startfilter::Kept& kept = startfilter::kKept[iLength % kLengthsApart];
        return ((iFirst & kept._Characters) | kept._Length) * 0x9E3779B97F4A7C15ull;
    }

    void Add(std::uint64_t iKey)
    {
        const std::uint64_t bit = iKey >> (64 - kIndexBits);
        _Bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }

    // False when no text of this key was added.
    static bool MayHold(const std::uint64_t* iBits, std::uint64_t iKey)
    {
        const std::uint64_t bit = iKey >> (64 - kIndexBits);
        return ((iBits[bit >> 6] >> (bit & 63)) & 1) != 0;
    }

    const std::uint64_t* Bits() const { return _Bits; }

private:
    std::uint64_t _Bits[(std::size_t(1) << kIndexBits) / 64] = {};
};

}  // namespace zorkrn

#endif
