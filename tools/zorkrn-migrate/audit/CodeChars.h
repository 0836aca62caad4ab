// CodeChars.h - characters of C and C++ as compilers read them: those of
// identifiers, the blanks of a line, and backslash-newline continuations.
#ifndef ZORKRN_MIGRATE_CODECHARS_H
#define ZORKRN_MIGRATE_CODECHARS_H

#include <cstddef>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorkrn_migrate {

namespace code_chars {

struct Classes {
    bool _Identifier[256] = {};
    bool _LineBlank[256] = {};
};

constexpr Classes MakeClasses()
{
    Classes classes;
    for (int code = 0; code < 256; ++code) {
        classes._Identifier[code] = code >= 0x80 || code == '_' || code == '$' ||
                                    (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
                                    (code >= 'A' && code <= 'Z');
        classes._LineBlank[code] =
            code == ' ' || code == '\t' || code == '\f' || code == '\v' || code == '\r';
    }
    return classes;
}

inline constexpr Classes kClasses = MakeClasses();

}  // namespace code_chars

// A character of an identifier: an ASCII letter, a digit, '_', '$', or a
// byte of a UTF-8 sequence.
inline bool IsIdentifierChar(char iChar)
{
    return code_chars::kClasses._Identifier[static_cast<unsigned char>(iChar)];
}

// A blank inside a line: space, tab, form feed, vertical tab, and the CR of
// CR LF.
inline bool IsLineBlank(char iChar)
{
    return code_chars::kClasses._LineBlank[static_cast<unsigned char>(iChar)];
}

// The first byte of iText[iFrom, iSize) that is one of iStops (at most 8
// distinct bytes), or iSize. SSE2 compares 16 bytes a step; elsewhere a table.
class ByteStops {
public:
    ByteStops(std::initializer_list<char> iStops);

    std::size_t Next(const char* iText, std::size_t iFrom, std::size_t iSize) const
    {
        std::size_t at = iFrom;
#if defined(__SSE2__)
        for (; at + 16 <= iSize; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iText + at));
            // The unused slots repeat a stop: all eight are compared.
            const __m128i hits = Hits(block);
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            if (mask != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(mask));
        }
#endif
        while (at < iSize && !Stops(iText[at]))
            ++at;
        return at;
    }

    // As Next, but a place that begins an identifier stops too when
    // iMayStop(place) says so (a place right after an identifier byte begins
    // none).
    template <typename MayStop>
    std::size_t NextOrWord(const char* iText, std::size_t iFrom, std::size_t iSize, MayStop&& iMayStop) const
    {
        std::size_t at = iFrom;
        bool afterIdentifier = at > 0 && IsIdentifierChar(iText[at - 1]);
#if defined(__SSE2__)
        for (; at + 16 <= iSize; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iText + at));
            const unsigned inWord = IdentifierMask(block);
            unsigned starts = inWord & ~((inWord << 1) | (afterIdentifier ? 1u : 0u));
            unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(Hits(block)));
            for (; starts != 0; starts &= starts - 1) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(starts));
                if (iMayStop(iText + at + bit)) {
                    stops |= 1u << bit;
                    break;
                }
            }
            if (stops != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(stops));
            afterIdentifier = (inWord & 0x8000u) != 0;
        }
#endif
        for (; at < iSize; ++at) {
            const bool identifier = IsIdentifierChar(iText[at]);
            if (Stops(iText[at]) || (identifier && !afterIdentifier && iMayStop(iText + at)))
                return at;
            afterIdentifier = identifier;
        }
        return at;
    }

    bool Stops(char iChar) const { return _Table[static_cast<unsigned char>(iChar)]; }

private:
#if defined(__SSE2__)
    __m128i Hits(__m128i iBlock) const
    {
        return _mm_or_si128(
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(iBlock, _Vectors[0]), _mm_cmpeq_epi8(iBlock, _Vectors[1])),
                _mm_or_si128(_mm_cmpeq_epi8(iBlock, _Vectors[2]), _mm_cmpeq_epi8(iBlock, _Vectors[3]))),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(iBlock, _Vectors[4]), _mm_cmpeq_epi8(iBlock, _Vectors[5])),
                _mm_or_si128(_mm_cmpeq_epi8(iBlock, _Vectors[6]), _mm_cmpeq_epi8(iBlock, _Vectors[7]))));
    }

    // A bit for each identifier byte of iBlock: letters, digits, '_', '$'
    // and the bytes from 0x80.
    static unsigned IdentifierMask(__m128i iBlock)
    {
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(iBlock, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i digit = _mm_sub_epi8(iBlock, _mm_set1_epi8('0'));
        const __m128i identifier =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter),
                                      _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit)),
                         _mm_or_si128(_mm_cmpeq_epi8(iBlock, _mm_set1_epi8('_')),
                                      _mm_cmpeq_epi8(iBlock, _mm_set1_epi8('$'))));
        return static_cast<unsigned>(_mm_movemask_epi8(identifier) | _mm_movemask_epi8(iBlock));
    }

    __m128i _Vectors[8];
#endif
    bool _Table[256] = {};
};

// The length of a backslash-newline at iAt of iText, or 0: the backslash,
// the blanks that compilers allow after it, and LF or CR LF. The one test of
// a continuation for the lexer and the checks.
std::size_t ContinuationLength(const char* iText, std::size_t iSize, std::size_t iAt);

// The newlines in [iBegin, iEnd), found with memchr: lines are long, so a
// jump from one to the next beats a look at every byte.
std::size_t CountNewlines(const char* iBegin, const char* iEnd);

// Where the backslash-newlines that end at iAt of iText begin (iAt when none
// end there).
std::size_t ContinuationsStartBefore(const char* iText, std::size_t iAt);

}  // namespace zorkrn_migrate

#endif
