// WordIndex.h - what the engine needs to know of its three tables, for one
// probe per word: which texts may be a substitution key or a cut name, and
// which letter a cut name names.
//
// Nearly every word of a source text starts no replacement, and the index
// tells so in one probe of a small bit array keyed by the word's first three
// characters and its length (StartFilter.h); the few words that pass go on
// to a Bloom filter of two bits per key, with no hash into the tables and no
// probe key. For a text that is none it may
// still answer "maybe", about once in a hundred; the engine then looks the
// word up exactly, so a wrong "maybe" costs time, never a wrong result. It
// never answers "no" for a key. A second such filter holds the cut names:
// only the letter rule asks it, for the parts of words that carry a prefix
// or a Create marker, so the scan's filter is that of the keys alone.
// Behind the filter, a copy of the letter table keyed by the same probe
// gives the letter of a cut name, exactly, and whether the no-substitution
// table holds it; another gives the record of the substitution table whose
// key a word is, so that the engine never hashes into that table itself.
//
// An index is built from one substitution table, the letter table and one
// no-substitution table, never changes after, and is shared read-only by
// every run, on any thread, that migrates with those tables. It belongs to
// the three tables' stamps (ZORSysSimpleHashTable::GetStamp), which every
// change of a table renews and no two tables share: WordIndex::For gives the
// index of the tables as they are at the call, building it at the first call
// after any change. Its answers depend on nothing else: the keys of the
// records in the substitution table, the cut names of the letters in the
// letter table and the letters in the no-substitution table. What may change
// in place without a new stamp (a letter's flags, a chain's records behind
// its head) is read where it lies, never copied.
//
//   const WordIndex::Holder index = WordIndex::For(substHTab, letterHTab, noSubstHTab);
//   const WordIndex::WordProber prober = index->ProberFor(textStart);
//   if (prober.MayStart(word, wordEnd)) {
//       const WordIndex::WordProbe probe = prober.ProbeFurther(word, wordEnd);
//       if (probe._MayBeKey)
//           head = index->FindKey(probe, word);
//   }
#ifndef ZORKRN_WORDINDEX_H
#define ZORKRN_WORDINDEX_H

#include "ClassNameLandmarks.h"
#include "StartFilter.h"
#include "TextSlots.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zorkrn {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the fingerprint masks assume little-endian loads");

class WordIndex {
private:
    using Loaded = LoadedText;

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

    // The index of the three tables as they are now, shared by all threads.
    static Holder For(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
                      const ZORSysSimpleHashTable& iNoSubstHTab);

    // A letter of the letter table, and whether the no-substitution table
    // holds it.
    struct Letter {
        ZORKRNLetterAndItf* _pLetter;
        bool _NotToSubst;
    };

    // The letter whose cut name is the text iBegin..iEnd, or null.
    // iTextStart is the start of the buffer that holds the text: only
    // characters from there up to iEnd are read, never one behind it.
    const Letter* FindLetter(const char* iBegin, const char* iEnd, const char* iTextStart) const
    {
        if (iBegin == iEnd)
            return _EmptyCutName._pLetter != nullptr ? &_EmptyCutName : nullptr;
        const Loaded text = Load(iBegin, iEnd, iTextStart);
        const std::uint64_t print = Fingerprint(text);
        return _CutNames.MayHold(print) ? _LetterSlots.Find(text, print, iBegin) : nullptr;
    }

    // What the index tells of a word (not empty) from one load of it: the
    // scan asks whether it may start a replacement, and the rules behind it
    // whether it may be a key, and which record it is the key of.
    struct WordProbe {
        bool _MayBeKey = false;  // false: surely no substitution key
        // False: surely no replacement starts at the word: it is no key, not
        // "new", and begins with none of "ZOR", "HYD", "GMC", "KRN" and
        // "Create", so it has neither a prefix nor a Create marker (alone, or
        // behind a tag) and names no letter.
        bool _MayStartReplacement = false;
        Loaded _Word{0, 0, 0};
        std::uint64_t _Print = 0;
    };

    // The record of the substitution table whose key is the probed word
    // iBegin..: the head of its chain; or null. Asks no filter: the caller
    // has.
    ZORKRNWordToReplace* FindKey(const WordProbe& iProbe, const char* iBegin) const
    {
        ZORKRNWordToReplace* const* const found = _KeySlots.Find(iProbe._Word, iProbe._Print, iBegin);
        return found != nullptr ? *found : nullptr;
    }

    // The probes of the words of one text, as a value that a scan keeps in
    // registers; valid while the index lives.
    class WordProber {
    public:
        // The first test alone, for the scan: false rules the word out.
        bool MayStart(const char* iBegin, const char* iEnd) const
        {
            const std::size_t length = static_cast<std::size_t>(iEnd - iBegin);
            return MayStart(LoadFirst(iBegin, length, _pTextStart), length);
        }
        // The same test of a word of iLength characters by its first
        // characters alone (iFirst, as StartFilter::Key takes them).
        bool MayStart(std::uint64_t iFirst, std::size_t iLength) const
        {
            return StartFilter::MayHold(_pStarts, StartFilter::Key(iFirst, iLength));
        }

        // The answers for a word that passed MayStart.
        WordProbe ProbeFurther(const char* iBegin, const char* iEnd) const
        {
            const Loaded word = Load(iBegin, iEnd, _pTextStart);
            const std::uint64_t print = Fingerprint(word);
            const bool mayBeKey = Filter::MayHold(_pWords, _Shift, print);
            return WordProbe{mayBeKey, mayBeKey || BeginsWithLandmarkOrIsNew(word._First), word, print};
        }

    private:
        friend class WordIndex;
        WordProber(const StartFilter& iStarts, const std::uint64_t* iWords, unsigned iShift,
                   const char* iTextStart)
            : _pStarts(iStarts.Bits()), _pWords(iWords), _Shift(iShift), _pTextStart(iTextStart)
        {
        }

        const std::uint64_t* _pStarts;
        const std::uint64_t* _pWords;
        unsigned _Shift;
        const char* _pTextStart;
    };
    WordProber ProberFor(const char* iTextStart) const
    {
        return WordProber(_Starts, _Keys._Words.data(), _Keys._Shift, iTextStart);
    }

private:
    struct RecentIndexes;

    WordIndex(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
              const ZORSysSimpleHashTable& iNoSubstHTab);
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    static void Release(const WordIndex* iIndex)
    {
        if (iIndex->_Holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete iIndex;
    }

    bool IsOf(const ZORSysSimpleHashTable& iSubstHTab, const ZORSysSimpleHashTable& iLetterHTab,
              const ZORSysSimpleHashTable& iNoSubstHTab) const
    {
        return _SubstStamp == iSubstHTab.GetStamp() && _LetterStamp == iLetterHTab.GetStamp() &&
               _NoSubstStamp == iNoSubstHTab.GetStamp();
    }
    void AddKey(ZORKRNWordToReplace* iRecord);
    void AddLetter(ZORKRNLetterAndItf* iLetter, bool iNotToSubst);
    void AddLandmarkStarts();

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

    static Loaded Load(const char* iBegin, const char* iEnd, const char* iTextStart)
    {
        const std::size_t length = static_cast<std::size_t>(iEnd - iBegin);
        return Loaded{LoadFirst(iBegin, length, iTextStart), LoadLast(iEnd, length, iTextStart), length};
    }

    // Of a text shorter than 8, the loads of the 8 characters ending at its
    // end hold it in their high bytes, and the shift moves it to the low.
    // (A conditional move, not a branch: the lengths of words vary.)
    static unsigned DroppedBits(std::size_t iLength)
    {
        const std::size_t kept = iLength < 8 ? iLength : 8;
        return static_cast<unsigned>(8 * (8 - kept));
    }
    static std::uint64_t LoadFirst(const char* iBegin, std::size_t iLength, const char* iTextStart)
    {
        return EightEndingAt(iBegin + (iLength < 8 ? iLength : 8), iTextStart) >> DroppedBits(iLength);
    }
    static std::uint64_t LoadLast(const char* iEnd, std::size_t iLength, const char* iTextStart)
    {
        return EightEndingAt(iEnd, iTextStart) >> DroppedBits(iLength);
    }

    static std::uint64_t Fingerprint(const Loaded& iText)
    {
        // The top bits choose a word of the filter, bits 32 to 43 its two
        // bits: the low bits of a product are its weak ones.
        return iText._First * 0x9E3779B97F4A7C15ull ^ (iText._Last ^ iText._Length) * 0xC2B2AE3D27D4EB4Full;
    }

    // A Bloom filter of texts by their prints: two bits of one 64-bit word
    // for each, at about 16 bits a text (one text in a hundred that is none
    // gets "maybe").
    struct Filter {
        explicit Filter(std::size_t iTexts) : _Words(WordCountFor(iTexts)), _Shift(ShiftFor(_Words.size())) {}

        void Add(std::uint64_t iPrint) { _Words[iPrint >> _Shift] |= BitsOf(iPrint); }
        bool MayHold(std::uint64_t iPrint) const { return MayHold(_Words.data(), _Shift, iPrint); }
        static bool MayHold(const std::uint64_t* iWords, unsigned iShift, std::uint64_t iPrint)
        {
            const std::uint64_t bits = BitsOf(iPrint);
            return (iWords[iPrint >> iShift] & bits) == bits;
        }
        // 16 bits for each text, in 64-bit words.
        static std::size_t WordCountFor(std::size_t iTexts)
        {
            return PowerOfTwoAtLeast(64, (iTexts * 16 + 63) / 64);
        }

        std::vector<std::uint64_t> _Words;  // a power of two of them
        unsigned _Shift;                    // 64 less the bits of a word's index
    };

    // The characters of iText as a little-endian number, as Load puts them.
    template <std::size_t N>
    static constexpr std::uint64_t Chars(const char (&iText)[N])
    {
        std::uint64_t value = 0;
        for (std::size_t index = N - 1; index-- > 0;)
            value = value << 8 | static_cast<unsigned char>(iText[index]);
        return value;
    }

    // What a word that begins with a character may begin with: a prefix, a
    // tag ("GM" with a "C" behind), the Create marker, or be the new rule's
    // word; the mask keeps the characters to compare. No landmark begins with the other characters
    // (mask 0, value 1: never equal).
    struct LandmarkStart {
        std::uint64_t _Mask;
        std::uint64_t _Value;
    };
    struct LandmarkStarts {
        LandmarkStart _Starts[256];

        constexpr void Set(std::uint64_t iValue, std::uint64_t iMask)
        {
            _Starts[iValue & 0xFF] = {iMask, iValue};
        }
        // A word that begins with iLandmark.
        template <std::size_t N>
        constexpr void SetStart(const char (&iLandmark)[N])
        {
            static_assert(N - 1 < 8, "a landmark is compared within the first 8 characters");
            Set(Chars(iLandmark), (std::uint64_t(1) << (8 * (N - 1))) - 1);
        }

        constexpr LandmarkStarts() : _Starts()
        {
            for (LandmarkStart& start : _Starts)
                start = LandmarkStart{0, 1};
            SetStart(kZorPrefix);
            SetStart(kHydPrefix);
            // A tag marks a letter only with the Create marker behind it.
            Set(Chars(kGmTag) | std::uint64_t(static_cast<unsigned char>(kCreateMarker[0])) << 16, 0xFFFFFF);
            SetStart(kKrnTag);
            SetStart(kCreateMarker);
            Set(Chars(kNewWord), ~std::uint64_t(0));  // the whole word
        }
    };

    static bool BeginsWithLandmarkOrIsNew(std::uint64_t iFirst)
    {
        static constexpr LandmarkStarts kStarts{};
        const LandmarkStart& start = kStarts._Starts[iFirst & 0xFF];
        return (iFirst & start._Mask) == start._Value;
    }

    // Two bits of one 64-bit word; the top bits of the print choose the word.
    static std::uint64_t BitsOf(std::uint64_t iPrint)
    {
        return (std::uint64_t(1) << ((iPrint >> 32) & 63)) | (std::uint64_t(1) << ((iPrint >> 38) & 63));
    }

    StartFilter _Starts;  // the keys and the landmarks
    Filter _Keys;
    Filter _CutNames;
    TextSlots<Letter> _LetterSlots;
    TextSlots<ZORKRNWordToReplace*> _KeySlots;
    Letter _EmptyCutName{nullptr, false};
    const unsigned long long _SubstStamp;
    const unsigned long long _LetterStamp;
    const unsigned long long _NoSubstStamp;
    // The holders and the list of recent indexes that keep this one.
    mutable std::atomic<long> _Holders{1};
};

}  // namespace zorkrn

#endif
