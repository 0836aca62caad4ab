// WordScan.h - the word and gap scan of the migration engine, 64 bytes a step.
//
// Moves a cursor exactly as SkipNonWord and SkipWord do. The block scan
// classifies the aligned 64-byte chunk under the cursor at once, through a
// reader of ChunkMasks.h, which reads the whole chunk (see the audit there).
//
// BytewiseScanner moves the same way one byte at a time: the reference that
// the tests and the fuzz target word_scan_fuzzer hold the block scans
// against, with either reader.
#ifndef ZORKRN_WORDSCAN_H
#define ZORKRN_WORDSCAN_H

#include "ChunkMasks.h"
#include "KeywordCharClass.h"

#include <cstdint>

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

// The scan of a whole text, word after gap after word. It classifies the
// aligned 64-byte chunk under the cursor once, and then finds the ends of
// the words and gaps in it with shifts of the chunk's masks, so that the
// steps from word to word do not wait on loads.
template <typename Reader>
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
            _Masks = Reader::Read(_pChunk, offset);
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
template <typename Reader>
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
        _Masks = Reader::Read(_pChunk, offset);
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
        _Masks = Reader::Read(_pChunk, 0);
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
            _Masks = Reader::Read(_pChunk, 0);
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

// The scan and walk of the engine, and those of the portable reader, which
// the tests and the fuzz target check on every machine.
using ChunkScanner = BlockScanner<ChunkReader>;
using ChunkWordWalk = BlockWordWalk<ChunkReader>;
using PortableScanner = BlockScanner<PortableChunkReader>;
using PortableWordWalk = BlockWordWalk<PortableChunkReader>;

// The first character at or after iCursor that is not a keyword character.
inline const char* SkipKeywordChars(const char* iCursor) { return ChunkScanner().SkipWord(iCursor); }

}  // namespace zorkrn

#endif
