// WordIndex.h - which texts may be a key of the substitution table or the
// cut name of a letter: the one filter in front of the engine's lookups.
//
// Nearly every word of a source text is neither, and the index tells so in
// one probe of a small bit array (a Bloom filter of two bits per text), with
// no hash into the tables and no probe key. For a text that is neither it
// may still answer "maybe", about once in a hundred; the engine then asks
// the tables themselves, so a wrong "maybe" costs time, never a wrong
// result. It never answers "no" for a key or cut name of its tables.
//
// An index is built from one substitution table and the letter table, never
// changes after, and is shared read-only by every run, on any thread, that
// migrates with those tables. It belongs to the tables' stamps
// (ZORSysSimpleHashTable::GetStamp), which every change of a table renews
// and no two tables share: WordIndex::For gives the index of the tables as
// they are at the call, building it at the first call after any change. Its
// answers depend on nothing else: the keys of the records that the
// substitution table holds and the cut names of the letters, neither of
// which changes while the record or letter is in its table.
//
//   const WordIndex::Holder index = WordIndex::For(substHTab, letterHTab);
//   if (index->MayBeKey(word, wordEnd, textStart))
//       ...  // ask the tables
#ifndef ZORKRN_WORDINDEX_H
#define ZORKRN_WORDINDEX_H

#include "ZORSysSimpleHashTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zorkrn {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the fingerprint masks assume little-endian loads");

class WordIndex {
public:
    // Keeps an index alive while it is used. An index lives as long as the
    // list of recent indexes in For or any holder keeps it.
    class Holder {
    public:
        explicit Holder(const WordIndex* iIndex) : _pIndex(iIndex) {}  // already counted
        ~Holder() { Release(_pIndex); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        const WordIndex& operator*() const { return *_pIndex; }
        const WordIndex* operator->() const { return _pIndex; }

    private:
        const WordIndex* const _pIndex;
    };

    // The index of the two tables as they are now, shared by all threads.
    static Holder For(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab);

    // False when the text iBegin..iEnd is surely no substitution key and no
    // cut name. iTextStart is the start of the buffer that holds the text:
    // only characters from there up to iEnd are read, never one behind it.
    bool MayBeKey(const char* iBegin, const char* iEnd, const char* iTextStart) const
    {
        if (iBegin == iEnd)
            return _HasEmptyKey;
        return MayHold(Fingerprint(Load(iBegin, iEnd, iTextStart)));
    }

    // False when the word iBegin..iEnd (not empty) surely starts no
    // replacement: it is no substitution key, not "new", and begins with
    // none of "ZOR", "HYD", "GM", "KRN" and "Create", so it has neither a
    // prefix nor a Create marker and names no letter. Reads as MayBeKey.
    bool MayStartReplacement(const char* iBegin, const char* iEnd, const char* iTextStart) const
    {
        const Loaded word = Load(iBegin, iEnd, iTextStart);
        return BeginsWithLandmarkOrIsNew(word._First) || MayHold(Fingerprint(word));
    }

private:
    struct RecentIndexes;

    WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab);
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    static void Release(const WordIndex* iIndex)
    {
        if (iIndex->_Holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete iIndex;
    }

    bool IsOf(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab) const
    {
        return _SubstStamp == iSubstHTab.GetStamp() && _LetterStamp == iLetterHTab.GetStamp();
    }
    void Add(const char* iKey, std::size_t iLength);

    // The 8 characters that end at iEnd, as one little-endian number; those
    // before iTextStart count as zeros.
    static std::uint64_t EightEndingAt(const char* iEnd, const char* iTextStart)
    {
        std::uint64_t bytes = 0;
        const std::size_t available = static_cast<std::size_t>(iEnd - iTextStart);
        if (available >= 8) {
            std::memcpy(&bytes, iEnd - 8, 8);
        } else {
            unsigned char padded[8] = {};
            std::memcpy(padded + 8 - available, iTextStart, available);
            std::memcpy(&bytes, padded, 8);
        }
        return bytes;
    }

    // A text's first 8 and last 8 characters (of a shorter text: all of it,
    // zero-padded) and its length, loaded without a branch on the length.
    struct Loaded {
        std::uint64_t _First;  // from the first character on, in the low bytes
        std::uint64_t _Last;   // up to the last character, in the high bytes
        std::size_t _Length;
    };

    static Loaded Load(const char* iBegin, const char* iEnd, const char* iTextStart)
    {
        const std::size_t length = static_cast<std::size_t>(iEnd - iBegin);
        const std::size_t firstCount = length < 8 ? length : 8;
        const unsigned droppedBits = static_cast<unsigned>(8 * (8 - firstCount));
        const std::uint64_t kept = ~std::uint64_t(0) << droppedBits;
        const std::uint64_t first = (EightEndingAt(iBegin + firstCount, iTextStart) & kept) >> droppedBits;
        const std::uint64_t last = EightEndingAt(iEnd, iTextStart) & kept;
        return Loaded{first, last, length};
    }

    static std::uint64_t Fingerprint(const Loaded& iText)
    {
        const std::uint64_t mixed =
            iText._First * 0x9E3779B97F4A7C15ull ^ (iText._Last ^ iText._Length) * 0xC2B2AE3D27D4EB4Full;
        return mixed ^ (mixed >> 29);
    }

    bool MayHold(std::uint64_t iPrint) const
    {
        const std::uint64_t bits = BitsOf(iPrint);
        return (_Words[iPrint >> _Shift] & bits) == bits;
    }

    // The characters of iText as a little-endian number, as Load puts them.
    template <std::size_t N>
    static constexpr std::uint64_t Chars(const char (&iText)[N])
    {
        std::uint64_t value = 0;
        for (std::size_t index = N - 1; index-- > 0;)
            value = value << 8 | static_cast<unsigned char>(iText[index]);
        return value;
    }

    static bool BeginsWithLandmarkOrIsNew(std::uint64_t iFirst)
    {
        const std::uint64_t two = iFirst & 0xFFFF, three = iFirst & 0xFFFFFF, six = iFirst & 0xFFFFFFFFFFFF;
        // Bitwise ors: one branch for all six tests.
        const unsigned hits = unsigned(three == Chars("ZOR")) | unsigned(three == Chars("HYD")) |
                              unsigned(two == Chars("GM")) | unsigned(three == Chars("KRN")) |
                              unsigned(six == Chars("Create")) | unsigned(iFirst == Chars("new"));
        return hits != 0;
    }

    // Two bits of one 64-bit word; the top bits of the print choose the word.
    static std::uint64_t BitsOf(std::uint64_t iPrint)
    {
        return (std::uint64_t(1) << (iPrint & 63)) | (std::uint64_t(1) << ((iPrint >> 6) & 63));
    }

    std::vector<std::uint64_t> _Words;  // a power of two of them
    unsigned _Shift;                    // 64 less the bits of a word's index
    bool _HasEmptyKey = false;          // an empty cut name (the letter "ZOR")
    const unsigned long long _SubstStamp;
    const unsigned long long _LetterStamp;
    // The holders and the list of recent indexes that keep this one.
    mutable std::atomic<long> _Holders{1};
};

}  // namespace zorkrn

#endif
