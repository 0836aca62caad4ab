// word_scan_fuzzer.cpp - the block word scans and word walks, with the
// engine's chunk reader and with the portable one, against the byte-wise
// ones.
//
// The input, up to its first NUL, is the text. It is placed in a page that
// inaccessible pages enclose: once with its NUL as the page's last byte,
// and once at the page's start, at an offset the input chooses, with foreign
// bytes before it and behind its NUL. A read by the block scan outside the
// page faults; a stop of the block scan that differs from the byte-wise
// scan's aborts. The block scan's own loads are not instrumented by the
// address sanitizer, so the guard pages are what checks them here.
#include "WordScan.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One readable page between two inaccessible ones.
class GuardedPage {
public:
    GuardedPage() : _Size(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* const pages = mmap(nullptr, 3 * _Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            std::abort();
        _pPage = static_cast<char*>(pages) + _Size;
        if (mprotect(_pPage, _Size, PROT_READ | PROT_WRITE) != 0)
            std::abort();
    }

    char* Begin() const { return _pPage; }
    std::size_t Size() const { return _Size; }

private:
    std::size_t _Size;
    char* _pPage;
};

void Fail(const char* iWhat, const char* iText, const char* iAt)
{
    std::fprintf(stderr, "%s differs at offset %td of the text\n", iWhat, iAt - iText);
    std::abort();
}

// Walks the text as the engine does, with both scanners in step; after a
// word longer than iJump the cursor goes on iJump characters into it.
template <typename BlockScanner>
void CompareScans(const char* iText, std::size_t iJump)
{
    BlockScanner block;
    zorkrn::BytewiseScanner bytewise;
    const char* cursor = iText;
    for (;;) {
        const char* const word = block.SkipGap(cursor);
        if (word != bytewise.SkipGap(cursor))
            Fail("the end of a gap", iText, cursor);
        if (*word == '\0')
            return;
        const char* const wordEnd = block.SkipWord(word);
        if (wordEnd != bytewise.SkipWord(word))
            Fail("the end of a word", iText, word);
        cursor = static_cast<std::size_t>(wordEnd - word) > iJump ? word + iJump : wordEnd;
    }
}

// The words of a walk as the engine's scan takes them, with their first
// characters (the bytes behind a word's end left out); after every second
// word the walk goes on iJump characters behind its end (at most to the NUL).
struct WalkedWord {
    const char* _pBegin;
    const char* _pEnd;
    std::uint32_t _First;
};

template <typename Walk>
std::vector<WalkedWord> WalkedWords(const char* iText, std::size_t iJump)
{
    const char* const nul = iText + std::strlen(iText);
    Walk walk(iText);
    std::vector<WalkedWord> words;
    walk.Walk([&](const char* iWord, const char* iWordEnd, std::uint32_t iFirst) {
        const std::size_t length = static_cast<std::size_t>(iWordEnd - iWord);
        const std::uint32_t kept = length < 3 ? (std::uint32_t(1) << (8 * length)) - 1 : 0xFFFFFFu;
        words.push_back(WalkedWord{iWord, iWordEnd, iFirst & kept});
        if (words.size() % 2 != 0)
            return iWordEnd;
        return static_cast<std::size_t>(nul - iWordEnd) > iJump ? iWordEnd + iJump : nul;
    });
    return words;
}

template <typename BlockWalk>
void CompareWalks(const char* iText, std::size_t iJump)
{
    const std::vector<WalkedWord> block = WalkedWords<BlockWalk>(iText, iJump);
    const std::vector<WalkedWord> bytewise = WalkedWords<zorkrn::BytewiseWordWalk>(iText, iJump);
    for (std::size_t index = 0; index < block.size() && index < bytewise.size(); ++index) {
        if (block[index]._pBegin != bytewise[index]._pBegin || block[index]._pEnd != bytewise[index]._pEnd)
            Fail("a word of the walk", iText, bytewise[index]._pBegin);
        if (block[index]._First != bytewise[index]._First)
            Fail("the first characters of a word", iText, bytewise[index]._pBegin);
    }
    if (block.size() != bytewise.size())
        Fail("the end of the walk", iText, iText + std::strlen(iText));
}

void CompareFromEveryPosition(const char* iText)
{
    zorkrn::BytewiseScanner bytewise;
    for (const char* cursor = iText; *cursor != '\0'; ++cursor) {
        if (zorkrn::SkipKeywordChars(cursor) != bytewise.SkipWord(cursor))
            Fail("SkipKeywordChars", iText, cursor);
    }
}

void CompareAll(const char* iText, std::size_t iJump)
{
    CompareScans<zorkrn::ChunkScanner>(iText, iJump);
    CompareScans<zorkrn::ChunkScanner>(iText, 1);
    CompareScans<zorkrn::PortableScanner>(iText, iJump);
    CompareWalks<zorkrn::ChunkWordWalk>(iText, iJump);
    CompareWalks<zorkrn::ChunkWordWalk>(iText, 0);
    CompareWalks<zorkrn::PortableWordWalk>(iText, iJump);
    CompareWalks<zorkrn::PortableWordWalk>(iText, 0);
    CompareFromEveryPosition(iText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    static const GuardedPage page;
    const char* const input = reinterpret_cast<const char*>(iData);
    const std::size_t length = strnlen(input, iSize);
    if (length + 64 >= page.Size())
        return 0;
    const std::size_t jump = 1 + (length > 0 ? static_cast<unsigned char>(input[0]) % 80 : 0);

    // The NUL is the page's last byte.
    char* const atEnd = page.Begin() + page.Size() - length - 1;
    std::memcpy(atEnd, input, length);
    atEnd[length] = '\0';
    CompareAll(atEnd, jump);

    // At the page's start, behind keyword characters, with the rest of the
    // input (NULs included) and then keyword characters behind the NUL.
    const std::size_t offset = iSize > length + 1 ? static_cast<unsigned char>(input[length + 1]) % 64 : 0;
    std::memset(page.Begin(), 'k', page.Size());
    char* const atStart = page.Begin() + offset;
    std::memcpy(atStart, input, iSize < page.Size() - offset ? iSize : page.Size() - offset);
    atStart[length] = '\0';
    CompareAll(atStart, jump);
    return 0;
}
