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

#include <cstddef>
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

// The first three characters of the word iBegin..iEnd (of a shorter word,
// all of them, zeros behind), little end first, read a byte at a time.
inline std::uint32_t FirstThreeOf(const char* iBegin, const char* iEnd)
{
    std::uint32_t first = 0;
    for (unsigned index = 0; index < 3 && iBegin + index < iEnd; ++index)
        first |= std::uint32_t(static_cast<unsigned char>(iBegin[index])) << (8 * index);
    return first;
}

// The words of a whole text in order, a byte at a time: the reference for
// BlockWordWalk, whose calls it takes.
class BytewiseWordWalk {
public:
    explicit BytewiseWordWalk(const char* iText) : _pCursor(iText) {}

    // Gives each word to iVisit(begin, end, first), which gives back where
    // the walk goes on: the word's end, a later position in the text (a
    // keyword character there begins a word), or null to stop. The low bytes
    // of first are the word's first characters, up to three; behind those
    // of a shorter word, zeros here, and anything in the block walk.
    template <typename Visit>
    void Walk(Visit&& iVisit)
    {
        for (;;) {
            const char* const word = _Scanner.SkipGap(_pCursor);
            if (*word == '\0')
                return;
            const char* const wordEnd = _Scanner.SkipWord(word);
            _pCursor = iVisit(word, static_cast<const char*>(wordEnd), FirstThreeOf(word, wordEnd));
            if (_pCursor == nullptr)
                return;
        }
    }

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
// begins and ends and its first characters, from the masks of the chunk under
// the walk and of the one behind it, which is read as soon as the walk
// enters its predecessor. A chunk's word starts are its keyword bits whose
// byte before is none, and its word ends the bits of the other bytes whose
// byte before is one: the n-th start's end is the n-th end, or for the last
// word, which may run on, the first end in the next chunk. So a word's end
// takes no shift by its start and no branch, but in the rare chunk with a
// word longer than the rest of it and the next, or with the text's end.
template <typename Reader>
class BlockWordWalk {
public:
    explicit BlockWordWalk(const char* iText) { Enter(iText); }

    // As BytewiseWordWalk's.
    template <typename Visit>
    void Walk(Visit&& iVisit)
    {
        for (;;) {
            const Step step = IsPlainChunk() ? WalkChunk<true>(iVisit) : WalkChunk<false>(iVisit);
            if (step == Step::kStop || (step == Step::kChunkDone && !NextChunk()))
                return;
        }
    }

private:
    enum class Step { kChunkDone, kMoved, kStop };

    // The words of this chunk from the walk's position on, as far as iVisit
    // leaves the walk in it. A plain chunk does not end the text, and its
    // last word, if it runs on, ends in the next chunk.
    template <bool Plain, typename Visit>
    Step WalkChunk(Visit& iVisit)
    {
        while (_Starts != 0) {
            const unsigned start = static_cast<unsigned>(__builtin_ctzll(_Starts));
            _Starts &= _Starts - 1;
            const char* const begin = _pChunk + start;
            const char* end;
            if (_Ends != 0 || Plain) {
                end = _pChunk + (_Ends != 0 ? static_cast<unsigned>(__builtin_ctzll(_Ends)) : _RunOnEnd);
                _Ends &= _Ends - 1;
            } else {
                end = EndOfLastWord();  // may move the walk on
            }
            const std::uint32_t first =
                Plain ? LoadFour(begin) : LoadFourInLastChunk(begin, static_cast<std::size_t>(end - begin));
            const char* const resume = iVisit(begin, end, first);
            if (resume != end) {
                if (resume == nullptr)
                    return Step::kStop;
                ResumeAt(resume);
                return Step::kMoved;
            }
            if (!Plain && _pChunk > begin)
                return Step::kMoved;  // EndOfLastWord moved the walk
        }
        return Step::kChunkDone;
    }

    // The walk goes on at iCursor (in the text, at or behind the end of the
    // last word given): a keyword character there begins a word.
    void ResumeAt(const char* iCursor)
    {
        const std::uintptr_t chunk = reinterpret_cast<std::uintptr_t>(iCursor) & ~std::uintptr_t(63);
        const unsigned offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(iCursor) & 63);
        if (chunk == reinterpret_cast<std::uintptr_t>(_pChunk) + 64)
            StepToNextChunk();
        else if (chunk != reinterpret_cast<std::uintptr_t>(_pChunk))
            return Enter(iCursor);
        SetWordsFrom(_Masks._Keywords & (~std::uint64_t(0) << offset));
    }

    void Enter(const char* iCursor)
    {
        const unsigned offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(iCursor) & 63);
        _pChunk = iCursor - offset;
        // The bytes before the cursor count as none of the text's: they may
        // lie outside it (and be bytes never written).
        const std::uint64_t fromCursor = ~std::uint64_t(0) << offset;
        const ChunkMasks masks = Reader::Read(_pChunk, offset);
        _Masks = ChunkMasks{masks._Keywords & fromCursor, masks._GapStops & fromCursor};
        ReadNextChunk();
        SetWordsFrom(_Masks._Keywords);
    }

    // The next chunk's masks; none behind the chunk that ends the text.
    void ReadNextChunk() { _Next = EndsText() ? ChunkMasks{0, 0} : Reader::Read(_pChunk + 64, 0); }

    void StepToNextChunk()
    {
        _pChunk += 64;
        _Masks = _Next;
        ReadNextChunk();
    }

    // The starts and ends of the words whose characters are iKeywords (of
    // this chunk's), and where the last one ends if it runs on.
    void SetWordsFrom(std::uint64_t iKeywords)
    {
        _Starts = iKeywords & ~(iKeywords << 1);
        _Ends = ~iKeywords & (iKeywords << 1);
        const std::uint64_t nextGaps = ~_Next._Keywords;
        _RunOnEnd = nextGaps != 0 ? 64 + static_cast<unsigned>(__builtin_ctzll(nextGaps)) : 0;
    }

    // Moves to the next chunk; false when the text ends in this one. A word
    // that runs on from this chunk's last byte does not start there: the
    // run of keyword bits at the start is left out.
    bool NextChunk()
    {
        if (EndsText())
            return false;
        const std::uint64_t runsOn = _Masks._Keywords >> 63;
        StepToNextChunk();
        const std::uint64_t keywords = _Masks._Keywords;
        SetWordsFrom(keywords & ~(keywords & ~(keywords + 1) & (std::uint64_t(0) - runsOn)));
        return true;
    }

    // A plain chunk: it does not end the text, and a word that runs on
    // from it ends in the next chunk.
    bool IsPlainChunk() const { return !EndsText() && (_RunOnEnd != 0 || (_Masks._Keywords >> 63) == 0); }

    // The end of the last word of a chunk that is not plain, which runs on
    // over the whole next chunk (a word in the chunk that ends the text ends
    // in it): the walk moves on to the chunk where the word ends, to the
    // starts behind it.
    const char* EndOfLastWord()
    {
        do
            StepToNextChunk();
        while (~_Masks._Keywords == 0);
        const unsigned end = static_cast<unsigned>(__builtin_ctzll(~_Masks._Keywords));
        SetWordsFrom(_Masks._Keywords & (~std::uint64_t(0) << end));
        return _pChunk + end;
    }

    // The 4 bytes at iBegin, a word's start in a plain chunk: the word's own
    // and, of a shorter one, those behind it. They lie in this chunk and the
    // next, which the walk has read, and so in mapped pages.
    ZORKRN_READS_WHOLE_CHUNKS static std::uint32_t LoadFour(const char* iBegin)
    {
        typedef std::uint32_t AliasingFour __attribute__((may_alias, aligned(1)));
        const std::uint32_t bytes = *reinterpret_cast<const AliasingFour*>(iBegin);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap32(bytes);
#else
        return bytes;
#endif
    }

    // The same in the chunk that ends the text, or of a word that began in
    // an earlier chunk: the 4 bytes at the start if they lie in the word or
    // in this chunk, else the word's own alone.
    std::uint32_t LoadFourInLastChunk(const char* iBegin, std::size_t iLength) const
    {
        if (iLength >= 4 || iBegin - _pChunk <= 60)
            return LoadFour(iBegin);
        return FirstThreeOf(iBegin, iBegin + iLength);
    }

    // The chunk holds the terminating NUL.
    bool EndsText() const { return _Masks._GapStops != _Masks._Keywords; }

    const char* _pChunk = nullptr;
    ChunkMasks _Masks = {0, 0};
    ChunkMasks _Next = {0, 0};  // of the chunk behind, or none
    std::uint64_t _Starts = 0;  // the words not yet given, one bit at each start
    std::uint64_t _Ends = 0;    // one bit behind each of their ends in this chunk
    unsigned _RunOnEnd = 0;     // the end of a word that runs on, from the chunk; 0: beyond the next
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
