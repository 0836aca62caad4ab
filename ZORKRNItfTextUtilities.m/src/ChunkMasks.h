// ChunkMasks.h - the classes of the bytes of one aligned 64-byte chunk of a
// text, one bit per byte, for the word scan of WordScan.h.
//
// Two readers give the same masks: Sse2ChunkReader with 16-byte vector
// compares (x86-64), and PortableChunkReader with 64-bit words, 8 bytes at a
// time, in plain C++ (every other machine, and the x86 build that asks for
// it with ZORKRN_PORTABLE_SCAN). ChunkReader is the one the engine uses.
//
// A reader reads the whole chunk, and so bytes that are not part of the
// text: those of the chunk before the cursor and those behind the
// terminating NUL. Such a read cannot fault, since an aligned chunk never
// crosses into the next page, but it lies outside the text. The readers
// alone make these reads (audited below); what they give back describes only
// the text's own bytes. The sanitizers are told not to watch them, and
// valgrind is told through tests/valgrind.supp.
#ifndef ZORKRN_CHUNKMASKS_H
#define ZORKRN_CHUNKMASKS_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORKRN_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORKRN_SANITIZED_BUILD 1
#endif

// In the sanitized builds the chunk loads are not instrumented (nothing else
// is exempted), so the sanitized tests run the same block scan.
#if defined(ZORKRN_SANITIZED_BUILD)
#define ZORKRN_READS_WHOLE_CHUNKS __attribute__((no_sanitize("address", "thread")))
#else
#define ZORKRN_READS_WHOLE_CHUNKS
#endif

namespace zorkrn {

// What the scan needs of one aligned 64-byte chunk, one bit per byte: the
// keyword characters, and the places where a gap ends (a keyword character
// or the terminating NUL). Both are 0 behind the NUL.
struct ChunkMasks {
    std::uint64_t _Keywords;
    std::uint64_t _GapStops;
};

// Audit of the reads outside the text, for both readers. Read(iChunk, iFrom)
// takes a 64-byte aligned iChunk whose byte at iFrom (0 to 63) is a byte of
// a text; the text's terminating NUL may lie in this chunk or in a later
// one. The aligned loads read the whole chunk. The chunk lies in one page,
// and so does the text byte at iFrom: every byte read is mapped, whatever
// lies around the text. Bytes before iFrom may lie before the text: their
// bits are kept (a cursor at or behind iFrom shifts them out, and a cursor
// before it, but inside the text, needs them), except that no NUL is looked
// for among them. Bytes behind the first NUL at or after iFrom are not the
// text's: their bits are cleared by MasksUpToNul, before anything depends on
// them. That search reads the bits of the bytes from iFrom up to the NUL
// alone, but for the test whether the chunk holds one at all. No byte is
// written.

// The masks of a chunk from its keyword bits and its NUL bits (nonzero):
// the text ends at the first NUL at or after iFrom, if there is one there.
inline ChunkMasks MasksUpToNul(std::uint64_t iKeywords, std::uint64_t iNuls, unsigned iFrom)
{
    iNuls &= ~std::uint64_t(0) << iFrom;
    if (iNuls == 0)
        return ChunkMasks{iKeywords, iKeywords};
    // The bits behind the NUL may stand for anything, so the NUL is searched
    // bit by bit, never looking past it (once per text).
    unsigned end = iFrom;
    while (((iNuls >> end) & 1) == 0)
        ++end;
    iKeywords &= (std::uint64_t(2) << end) - 1;  // all ones for end 63
    return ChunkMasks{iKeywords, iKeywords | std::uint64_t(1) << end};
}

namespace swar {

// A byte's value in every byte of a 64-bit word.
constexpr std::uint64_t Bytes(unsigned char iByte) { return 0x0101010101010101ull * iByte; }

// 0x80 in each byte of iLow7 (bytes of 0 to 127) that is iLeast or more: the
// sum stays below 256 in every byte, so no carry crosses into the next.
inline std::uint64_t AtLeast(std::uint64_t iLow7, unsigned char iLeast)
{
    return (iLow7 + Bytes(static_cast<unsigned char>(0x80 - iLeast))) & Bytes(0x80);
}

// 0x80 in each byte of iLow7 (bytes of 0 to 127) that is 0.
inline std::uint64_t ZeroAt(std::uint64_t iLow7) { return ~(iLow7 + Bytes(0x7F)) & Bytes(0x80); }

// 0x80 in each byte of the 8 bytes in iWord that is a keyword character.
inline std::uint64_t KeywordBytes(std::uint64_t iWord)
{
    const std::uint64_t low7 = iWord & Bytes(0x7F);
    const std::uint64_t digit = AtLeast(low7, '0') & ~AtLeast(low7, '9' + 1);
    // Setting bit 5 maps A-Z onto a-z and nothing else onto a-z.
    const std::uint64_t folded = low7 | Bytes(0x20);
    const std::uint64_t letter = AtLeast(folded, 'a') & ~AtLeast(folded, 'z' + 1);
    const std::uint64_t underscore = ZeroAt(low7 ^ Bytes('_'));
    return (digit | letter | underscore) & ~iWord;  // bytes of 128 and above are none
}

// 0x80 in each byte of iWord that is 0.
inline std::uint64_t NulBytes(std::uint64_t iWord) { return ZeroAt(iWord & Bytes(0x7F)) & ~iWord; }

// The top bits of the 8 bytes of iHighBits (0x80 or 0 each) as the bits 0 to
// 7 of one byte, by shifts and ors alone, so that a bit depends on its byte
// only.
inline std::uint64_t PackHighBits(std::uint64_t iHighBits)
{
    std::uint64_t bits = iHighBits >> 7;
    bits |= bits >> 7;
    bits |= bits >> 14;
    bits |= bits >> 28;
    return bits & 0xFF;
}

// The aligned 8 bytes at iAt, in memory order, little end first.
ZORKRN_READS_WHOLE_CHUNKS inline std::uint64_t LoadChunkWord(const char* iAt)
{
    typedef std::uint64_t AliasingWord __attribute__((may_alias, aligned(8)));
    const std::uint64_t word = *reinterpret_cast<const AliasingWord*>(iAt);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(word);
#else
    return word;
#endif
}

}  // namespace swar

// The masks 8 bytes at a time, in 64-bit words.
struct PortableChunkReader {
    ZORKRN_READS_WHOLE_CHUNKS static ChunkMasks Read(const char* iChunk, unsigned iFrom)
    {
        std::uint64_t words[8];
        std::uint64_t keywords = 0, anyNul = 0;
        for (unsigned index = 0; index < 8; ++index) {
            words[index] = swar::LoadChunkWord(iChunk + 8 * index);
            keywords |= swar::PackHighBits(swar::KeywordBytes(words[index])) << (8 * index);
            anyNul |= swar::NulBytes(words[index]);
        }
        // Nearly every chunk holds no NUL at all, which one test tells.
        if (anyNul == 0)
            return ChunkMasks{keywords, keywords};
        std::uint64_t nuls = 0;
        for (unsigned index = 0; index < 8; ++index)
            nuls |= swar::PackHighBits(swar::NulBytes(words[index])) << (8 * index);
        return MasksUpToNul(keywords, nuls, iFrom);
    }
};

#if defined(__SSE2__)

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

// The masks 16 bytes at a time, in SSE2 vectors.
struct Sse2ChunkReader {
    ZORKRN_READS_WHOLE_CHUNKS static ChunkMasks Read(const char* iChunk, unsigned iFrom)
    {
        __m128i blocks[4];
        std::uint64_t keywords = 0;
        for (unsigned block = 0; block < 4; ++block) {
            blocks[block] = _mm_load_si128(reinterpret_cast<const __m128i*>(iChunk + 16 * block));
            keywords |= std::uint64_t(scan::KeywordMask(blocks[block])) << (16 * block);
        }
        // Nearly every chunk holds no NUL at all, which one test tells.
        const __m128i anyNul =
            _mm_or_si128(_mm_or_si128(scan::NulBytes(blocks[0]), scan::NulBytes(blocks[1])),
                         _mm_or_si128(scan::NulBytes(blocks[2]), scan::NulBytes(blocks[3])));
        if (_mm_movemask_epi8(anyNul) == 0)
            return ChunkMasks{keywords, keywords};
        std::uint64_t nuls = 0;
        for (unsigned block = 0; block < 4; ++block)
            nuls |= std::uint64_t(scan::NulMask(blocks[block])) << (16 * block);
        return MasksUpToNul(keywords, nuls, iFrom);
    }
};

#endif

#if defined(__SSE2__) && !defined(ZORKRN_PORTABLE_SCAN)
using ChunkReader = Sse2ChunkReader;
#else
using ChunkReader = PortableChunkReader;
#endif

}  // namespace zorkrn

#endif
