// CodeChars.cpp - characters of C and C++ as compilers read them.
#include "audit/CodeChars.h"

#include <cassert>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// A blank that may stand between a continuation's backslash and its newline.
bool IsSpliceBlank(char iChar) { return IsLineBlank(iChar) && iChar != '\r'; }

}  // namespace

ByteStops::ByteStops(std::initializer_list<char> iStops)
{
    // The SSE2 search has eight slots, and the fill below copies the first one, so the list needs
    // between one and eight stops.
    assert(iStops.size() != 0 && iStops.size() <= 8);
#if defined(__SSE2__)
    std::size_t slot = 0;
#endif
    for (char stop : iStops) {
        _Table[static_cast<unsigned char>(stop)] = true;
#if defined(__SSE2__)
        if (slot < 8)
            _Vectors[slot++] = _mm_set1_epi8(stop);
#endif
    }
#if defined(__SSE2__)
    for (; slot < 8; ++slot)
        _Vectors[slot] = _Vectors[0];
#endif
}

std::size_t ContinuationLength(const char* iText, std::size_t iSize, std::size_t iAt)
{
    if (iAt >= iSize || iText[iAt] != '\\')
        return 0;
    std::size_t at = iAt + 1;
    while (at < iSize && IsSpliceBlank(iText[at]))
        ++at;
    // IsSpliceBlank leaves CR out, so a CR counts just once and right before LF: backslash, space,
    // CR, LF gives 4, while a backslash and a CR without LF give 0.
    if (at < iSize && iText[at] == '\r')
        ++at;
    return at < iSize && iText[at] == '\n' ? at + 1 - iAt : 0;
}

std::size_t CountNewlines(const char* iBegin, const char* iEnd)
{
    std::size_t count = 0;
    // The break skips the loop's ++count, so a tail without a newline adds nothing.
    for (const char* at = iBegin; at < iEnd; ++count) {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(iEnd - at)));
        if (at == nullptr)
            break;
        ++at;
    }
    return count;
}

std::size_t ContinuationsStartBefore(const char* iText, std::size_t iAt)
{
    // ContinuationLength read backwards, one continuation a turn: with "a" and two backslash-LF
    // pairs before offset 5, iAt goes 5, 3, 1.
    while (iAt > 0 && iText[iAt - 1] == '\n') {
        std::size_t at = iAt - 1;
        if (at > 0 && iText[at - 1] == '\r')
            --at;
        while (at > 0 && IsSpliceBlank(iText[at - 1]))
            --at;
        if (at == 0 || iText[at - 1] != '\\')
            break;
        iAt = at - 1;
    }
    return iAt;
}

}  // namespace zorkrn_migrate
