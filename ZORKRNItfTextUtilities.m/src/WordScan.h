// WordScan.h - the word and gap scan of the migration engine, 64 bytes a step.
//
// Moves a cursor exactly as SkipNonWord and SkipWord do. The block scan
// classifies the aligned 64-byte chunk under the cursor at once, and so reads
// bytes that are not part of the text: those of the chunk before the cursor
// and those behind the terminating NUL. Such a read cannot fault, since an
// aligned chunk never crosses into the next page, but it lies outside the
// text. ReadChunkMasks alone makes these reads (audited below); what it gives
// back describes only the text's own bytes. The sanitizers are told not to
// watch it, and valgrind is told through tests/valgrind.supp.
//
// BytewiseScanner moves the same way one byte at a time: the scan of
// machines without SSE2, and the reference that the tests and the fuzz
// target word_scan_fuzzer hold the block scan against.
#ifndef ZORKRN_WORDSCAN_H
#define ZORKRN_WORDSCAN_H

#include "KeywordCharClass.h"

#include <cstdint>

#if defined(__SSE2__)
#define ZORKRN_BLOCK_SCAN 1
#include <emmintrin.h>
#endif

namespace zorkrn {

// The scan of a whole text, word after gap after word, a byte at a time.
class BytewiseScanner {
public:
    // The first keyword character or NUL at or after iCursor.
    const char* SkipGap(const char* iCursor)
    {
        while (*iCursor != '\0' && !IsKeywordByte(*iCursor))
            ++iCursor;
        return iCursor;
    }

    // The first character at or after iCursor that is not a keyword character.
    const char* SkipWord(const char* iCursor)
    {
        while (IsKeywordByte(*iCursor))
            ++iCursor;
        return iCursor;
    }
};

// The words of a whole text in order, a byte at a time: the reference for
// BlockWordWalk, whose calls it takes.
class BytewiseWordWalk {
public:
    explicit BytewiseWordWalk(const char* iText) : _pCursor(iText) {}

    bool Next(const char*& oBegin, const char*& oEnd)
    {
        oBegin = _Scanner.SkipGap(_pCursor);
        if (*oBegin == '\0')
            return false;
        oEnd = _pCursor = _Scanner.SkipWord(oBegin);
        return true;
    }

    void ResumeAt(const char* iCursor) { _pCursor = iCursor; }

private:
    BytewiseScanner _Scanner;
    const char* _pCursor;
};

#if defined(ZORKRN_BLOCK_SCAN)

// What the scan needs of one aligned 64-byte chunk, one bit per byte: the
// keyword characters, and the places where a gap ends (a keyword character
// or the terminating NUL). Both are 0 behind the NUL.
struct ChunkMasks {
    std::uint64_t _Keywords;
    std::uint64_t _GapStops;
};

namespace scan {

// 0xFF at the keyword characters of the block, 0 elsewhere.
inline __m128i KeywordBytes(__m128i iBytes)
{
    // Each range is moved by an addition (modulo 256) to the bottom of the
    // signed bytes, where one comparison tells it from all other bytes.
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(iBytes, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
    // Setting bit 5 maps A-Z onto a-z and nothing else onto a-z.
    const __m128i folded = _mm_or_si128(iBytes, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(folded, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
    const __m128i underscore = _mm_cmpeq_epi8(iBytes, _mm_set1_epi8('_'));
    return _mm_or_si128(_mm_or_si128(digit, letter), underscore);
}

// One bit per byte of the block: set for the keyword characters.
inline unsigned KeywordMask(__m128i iBytes)
{
    return static_cast<unsigned>(_mm_movemask_epi8(KeywordBytes(iBytes)));
}

inline __m128i NulBytes(__m128i iBytes) { return _mm_cmpeq_epi8(iBytes, _mm_setzero_si128()); }

inline unsigned NulMask(__m128i iBytes) { return static_cast<unsigned>(_mm_movemask_epi8(NulBytes(iBytes))); }

}  // namespace scan

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORKRN_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORKRN_SANITIZED_BUILD 1
#endif

// The masks of the chunk at iChunk (64-byte aligned), whose byte at iFrom
// (0 to 63) is a byte of a text; the text's terminating NUL may lie in this
// chunk or in a later one.
//
// Audit of the reads outside the text. The four aligned 16-byte loads read
// the whole chunk. The chunk lies in one page, and so does the text byte at
// iFrom: every byte read is mapped, whatever lies around the text. Bytes
// before iFrom may lie before the text: their bits are kept (a cursor at or
// behind iFrom shifts them out, and a cursor before it, but inside the text,
// needs them), except that no NUL is looked for among them. Bytes behind the
// first NUL at or after iFrom are not the text's: their bits are cleared
// here, before anything depends on them. The search of that NUL reads the
// bits of the bytes from iFrom up to the NUL alone, but for the test whether
// the chunk holds one at all. No byte is written.
//
// In the sanitized builds the function is not instrumented (nothing else is
// exempted), so the sanitized tests run the same block scan; valgrind's
// reports about its loads are suppressed by tests/valgrind.supp, scoped to
// this function.
#if defined(ZORKRN_SANITIZED_BUILD)
__attribute__((no_sanitize("address", "thread")))
#endif
inline ChunkMasks
ReadChunkMasks(const char* iChunk, unsigned iFrom)
{
    __m128i blocks[4];
    std::uint64_t keywords = 0;
    for (unsigned block = 0; block < 4; ++block) {
        blocks[block] = _mm_load_si128(reinterpret_cast<const __m128i*>(iChunk + 16 * block));
        keywords |= std::uint64_t(scan::KeywordMask(blocks[block])) << (16 * block);
    }
    // Nearly every chunk holds no NUL at all, which one test tells.
    const __m128i anyNul = _mm_or_si128(_mm_or_si128(scan::NulBytes(blocks[0]), scan::NulBytes(blocks[1])),
                                        _mm_or_si128(scan::NulBytes(blocks[2]), scan::NulBytes(blocks[3])));
    if (_mm_movemask_epi8(anyNul) == 0)
        return ChunkMasks{keywords, keywords};
    std::uint64_t nuls = 0;
    for (unsigned block = 0; block < 4; ++block)
        nuls |= std::uint64_t(scan::NulMask(blocks[block])) << (16 * block);
    nuls &= ~std::uint64_t(0) << iFrom;
    if (nuls == 0)
        return ChunkMasks{keywords, keywords};
    // The text ends in this chunk. The bits behind its NUL may stand for
    // anything, so the NUL is searched bit by bit, never looking past it
    // (once per text).
    unsigned end = iFrom;
    while (((nuls >> end) & 1) == 0)
        ++end;
    keywords &= (std::uint64_t(2) << end) - 1;  // all ones for end 63
    return ChunkMasks{keywords, keywords | std::uint64_t(1) << end};
}

// The scan of a whole text, word after gap after word. It classifies the
// aligned 64-byte chunk under the cursor once, and then finds the ends of
// the words and gaps in it with shifts of the chunk's masks, so that the
// steps from word to word do not wait on loads.
class BlockScanner {
public:
    // As BytewiseScanner's; the cursor may jump forward.
    const char* SkipGap(const char* iCursor)
    {
        for (;;) {
            const unsigned offset = Enter(iCursor);
            const std::uint64_t stops = _Masks._GapStops >> offset;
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
            const std::uint64_t stops = ~_Masks._Keywords >> offset;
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
        const unsigned offset = static_cast<unsigned>(address - chunk);
        if (chunk != reinterpret_cast<std::uintptr_t>(_pChunk)) {
            _pChunk = reinterpret_cast<const char*>(chunk);
            _Masks = ReadChunkMasks(_pChunk, offset);
        }
        return offset;
    }

    const char* _pChunk = nullptr;
    ChunkMasks _Masks = {0, 0};
};

// The words of a whole text in order, for the engine's scan: where each
// begins and ends, from the chunk's masks alone. A chunk's word starts are
// its keyword bits whose byte before is none; each start's end is the next
// clear bit, so the walk from word to word does not leave the masks but for
// a word that runs into the next chunk.
class BlockWordWalk {
public:
    explicit BlockWordWalk(const char* iText) { Enter(iText); }

    // The next word, iBegin..iEnd; false when the text has no more.
    bool Next(const char*& oBegin, const char*& oEnd)
    {
        while (_Starts == 0)
            if (!NextChunk())
                return false;
        const unsigned start = static_cast<unsigned>(__builtin_ctzll(_Starts));
        _Starts &= _Starts - 1;
        oBegin = _pChunk + start;
        // Bits shifted in from the top stand for the next chunk.
        const std::uint64_t behind = ~_Masks._Keywords >> start;
        oEnd = behind != 0 ? oBegin + __builtin_ctzll(behind) : EndInLaterChunk();
        return true;
    }

    // The walk goes on at iCursor (in the text, at or behind the end of the
    // last word given): a keyword character there begins a word.
    void ResumeAt(const char* iCursor)
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(iCursor);
        if ((address & ~std::uintptr_t(63)) != reinterpret_cast<std::uintptr_t>(_pChunk))
            Enter(iCursor);
        else
            SetStartsFrom(static_cast<unsigned>(address & 63));
    }

private:
    void Enter(const char* iCursor)
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(iCursor);
        const unsigned offset = static_cast<unsigned>(address & 63);
        _pChunk = iCursor - offset;
        _Masks = ReadChunkMasks(_pChunk, offset);
        SetStartsFrom(offset);
    }

    void SetStartsFrom(unsigned iOffset)
    {
        const std::uint64_t keywords = _Masks._Keywords & (~std::uint64_t(0) << iOffset);
        _Starts = keywords & ~(keywords << 1);
    }

    // Moves to the next chunk; false when the text ends in this one. The
    // chunk's last byte is no keyword character (a word there ran on, and
    // the walk with it), so a word starts at the next chunk's first one.
    bool NextChunk()
    {
        if (EndsText())
            return false;
        _pChunk += 64;
        _Masks = ReadChunkMasks(_pChunk, 0);
        SetStartsFrom(0);
        return true;
    }

    // The end of a word that runs to this chunk's end; the walk moves on to
    // the chunk where it ends, to the starts behind it.
    const char* EndInLaterChunk()
    {
        std::uint64_t behind;
        do {
            _pChunk += 64;
            _Masks = ReadChunkMasks(_pChunk, 0);
            behind = ~_Masks._Keywords;
        } while (behind == 0);
        const unsigned end = static_cast<unsigned>(__builtin_ctzll(behind));
        SetStartsFrom(end);
        return _pChunk + end;
    }

    // The chunk holds the terminating NUL.
    bool EndsText() const { return _Masks._GapStops != _Masks._Keywords; }

    const char* _pChunk = nullptr;
    ChunkMasks _Masks = {0, 0};
    std::uint64_t _Starts = 0;  // the words not yet given, one bit at each start
};

using ChunkScanner = BlockScanner;
using ChunkWordWalk = BlockWordWalk;

#else

using ChunkScanner = BytewiseScanner;
using ChunkWordWalk = BytewiseWordWalk;

#endif

// The first keyword character or NUL at or after iCursor.
inline const char* SkipGapChars(const char* iCursor) { return ChunkScanner().SkipGap(iCursor); }

// The first character at or after iCursor that is not a keyword character.
inline const char* SkipKeywordChars(const char* iCursor) { return ChunkScanner().SkipWord(iCursor); }

}  // namespace zorkrn

#endif
