// WordScan.h - the word and gap scan of the migration engine, 16 bytes a step.
//
// Moves a cursor exactly as SkipNonWord and SkipWord do. Loads are aligned,
// so a block never crosses into the next page; the bytes of a block that lie
// before the cursor are masked off, and those behind the terminating NUL are
// read but never used. Sanitized builds, which would take those reads for
// overflows, use the byte loops instead.
#ifndef ZORKRN_WORDSCAN_H
#define ZORKRN_WORDSCAN_H

#include "KeywordCharClass.h"

#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZORKRN_BYTEWISE_SCAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORKRN_BYTEWISE_SCAN 1
#endif
#if !defined(__SSE2__)
#define ZORKRN_BYTEWISE_SCAN 1
#endif

#if !defined(ZORKRN_BYTEWISE_SCAN)
#include <emmintrin.h>
#endif

namespace zorkrn {

#if defined(ZORKRN_BYTEWISE_SCAN)

// The first keyword character or NUL at or after iCursor.
inline const char* SkipGapChars(const char* iCursor)
{
    while (*iCursor != '\0' && !IsKeywordByte(*iCursor))
        ++iCursor;
    return iCursor;
}

// The first character at or after iCursor that is not a keyword character.
inline const char* SkipKeywordChars(const char* iCursor)
{
    while (IsKeywordByte(*iCursor))
        ++iCursor;
    return iCursor;
}

// The scan of a whole text, word after gap after word.
class ChunkScanner {
public:
    const char* SkipGap(const char* iCursor) { return SkipGapChars(iCursor); }
    const char* SkipWord(const char* iCursor) { return SkipKeywordChars(iCursor); }
};

#else

namespace scan {

// One bit per byte of the aligned block: set for the keyword characters.
inline unsigned KeywordMask(__m128i iBytes)
{
    // Signed comparisons: bytes of 128 and above are negative and fall
    // outside every range.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(iBytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(iBytes, _mm_set1_epi8('9' + 1)));
    // Setting bit 5 maps A-Z onto a-z and nothing else onto a-z.
    const __m128i folded = _mm_or_si128(iBytes, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
    const __m128i underscore = _mm_cmpeq_epi8(iBytes, _mm_set1_epi8('_'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, letter), underscore)));
}

inline __m128i LoadBlock(const char* iAligned)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(iAligned));
}

inline unsigned GapStopMask(const char* iAligned)
{
    const __m128i bytes = LoadBlock(iAligned);
    const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    return KeywordMask(bytes) | nul;
}

inline unsigned WordStopMask(const char* iAligned) { return ~KeywordMask(LoadBlock(iAligned)) & 0xFFFFu; }

// The first byte at or after iCursor whose bit iStopMask sets.
template <unsigned (*StopMask)(const char*)>
inline const char* FindStop(const char* iCursor)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(iCursor);
    const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t(15));
    unsigned mask = StopMask(block) >> (address & 15);
    if (mask != 0)
        return iCursor + __builtin_ctz(mask);
    for (;;) {
        block += 16;
        mask = StopMask(block);
        if (mask != 0)
            return block + __builtin_ctz(mask);
    }
}

}  // namespace scan

inline const char* SkipGapChars(const char* iCursor) { return scan::FindStop<scan::GapStopMask>(iCursor); }

inline const char* SkipKeywordChars(const char* iCursor) { return scan::FindStop<scan::WordStopMask>(iCursor); }

// The scan of a whole text, word after gap after word. It classifies the
// aligned 64-byte chunk under the cursor once, and then finds the ends of
// the words and gaps in it with shifts of the chunk's masks, so that the
// steps from word to word do not wait on loads.
class ChunkScanner {
public:
    // As SkipGapChars and SkipKeywordChars; the cursor may jump forward.
    const char* SkipGap(const char* iCursor)
    {
        for (;;) {
            const unsigned offset = Enter(iCursor);
            const std::uint64_t stops = _GapStops >> offset;
            if (stops != 0)
                return iCursor + __builtin_ctzll(stops);
            iCursor = _pChunk + 64;
        }
    }

    const char* SkipWord(const char* iCursor)
    {
        for (;;) {
            const unsigned offset = Enter(iCursor);
            // Bits shifted in from the top stand for the next chunk.
            const std::uint64_t stops = ~_Keywords >> offset;
            if (stops != 0)
                return iCursor + __builtin_ctzll(stops);
            iCursor = _pChunk + 64;
        }
    }

private:
    // The offset of iCursor in its chunk, classifying the chunk if it is new.
    unsigned Enter(const char* iCursor)
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(iCursor);
        const std::uintptr_t chunk = address & ~std::uintptr_t(63);
        if (chunk != reinterpret_cast<std::uintptr_t>(_pChunk)) {
            _pChunk = reinterpret_cast<const char*>(chunk);
            _Keywords = 0;
            std::uint64_t nuls = 0;
            for (unsigned block = 0; block < 4; ++block) {
                const __m128i bytes = scan::LoadBlock(_pChunk + 16 * block);
                const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
                _Keywords |= std::uint64_t(scan::KeywordMask(bytes)) << (16 * block);
                nuls |= std::uint64_t(nul) << (16 * block);
            }
            _GapStops = _Keywords | nuls;
        }
        return static_cast<unsigned>(address - chunk);
    }

    const char* _pChunk = nullptr;
    std::uint64_t _Keywords = 0;  // one bit per byte of the chunk
    std::uint64_t _GapStops = 0;  // keyword characters and NULs
};

#endif

}  // namespace zorkrn

#endif
