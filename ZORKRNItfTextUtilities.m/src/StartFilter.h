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

class StartFilter {
public:
    // 64 Kbit (8 KB), whatever the tables' size, so that the array stays in
    // the first-level cache: it holds the landmarks and small tables with
    // few collisions, and a fuller one only lets more words on to the next
    // test.
    static constexpr unsigned kIndexBits = 17;

    // The key of a text: iFirst holds its first characters in its low bytes
    // (of a shorter text, zeros behind it), iLength is its length.
    static std::uint64_t Key(std::uint64_t iFirst, std::size_t iLength)
    {
        return ((iFirst & 0xFFFFFF) | std::uint64_t(iLength & 63) << 24) * 0x9E3779B97F4A7C15ull;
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
