// WordScan_test.cpp - the block word scans (the engine's, and that of the
// portable reader) against the byte-wise one, for texts at every alignment and of every length up to a few
// chunks, with foreign bytes around them: keyword characters before the text, and behind its NUL more text or
// bytes never written.
#include "WordScan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// Keyword characters, gap characters, a newline and bytes of 128 and above.
const char kAlphabet[] = "azAZ09_ (:.\n\x80\xff";

std::string RandomText(std::size_t iLength, std::mt19937& ioRandom)
{
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string text;
    for (std::size_t index = 0; index < iLength; ++index)
        text += kAlphabet[pick(ioRandom)];
    return text;
}

// Where the scan stops, step by step, as the engine walks a text: a gap,
// then a word, the cursor going on at the word's end, or at iJump characters
// into a long word (as after a substitution that ends inside a word).
template <typename Scanner>
std::string Stops(const char* iText, std::size_t iJump)
{
    Scanner scanner;
    std::string stops;
    const char* cursor = iText;
    for (;;) {
        const char* const word = scanner.SkipGap(cursor);
        stops += std::to_string(word - iText) + " ";
        if (*word == '\0')
            return stops;
        const char* const wordEnd = scanner.SkipWord(word);
        stops += std::to_string(wordEnd - iText) + ",";
        cursor = (static_cast<std::size_t>(wordEnd - word) > iJump) ? word + iJump : wordEnd;
    }
}

// The words the engine's walk gives, as "begin end," offsets; after every
// third word it goes on iJump characters behind the word's end (at most to
// the NUL), as after a replacement that ends in a later word. A word whose
// first characters the walk gives wrong is marked with a "!".
template <typename Walk>
std::string Words(const char* iText, std::size_t iJump)
{
    const char* const nul = iText + std::strlen(iText);
    Walk walk(iText);
    std::string words;
    int count = 0;
    walk.Walk([&](const char* iWord, const char* iWordEnd, std::uint32_t iFirst) {
        const std::size_t length = static_cast<std::size_t>(iWordEnd - iWord);
        const std::uint32_t kept = length < 3 ? (std::uint32_t(1) << (8 * length)) - 1 : 0xFFFFFFu;
        words += std::to_string(iWord - iText) + " " + std::to_string(iWordEnd - iText) +
                 ((iFirst & kept) == zorkrn::FirstThreeOf(iWord, iWordEnd) ? "," : "!,");
        if (++count % 3 != 0)
            return iWordEnd;
        return static_cast<std::size_t>(nul - iWordEnd) > iJump ? iWordEnd + iJump : nul;
    });
    return words;
}

// The words up to the one at which the walk is told to stop.
template <typename Walk>
std::string WordsUpToStop(const char* iText, int iStopAt)
{
    Walk walk(iText);
    std::string words;
    int count = 0;
    walk.Walk([&](const char* iWord, const char* iWordEnd, std::uint32_t) -> const char* {
        words += std::to_string(iWord - iText) + ",";
        return ++count == iStopAt ? nullptr : iWordEnd;
    });
    return words;
}

void ExpectSameStops(const char* iText, const std::string& iWhat)
{
    for (std::size_t jump : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(70)}) {
        const std::string expected = Words<zorkrn::BytewiseWordWalk>(iText, jump);
        ASSERT_EQ(Words<zorkrn::ChunkWordWalk>(iText, jump), expected)
            << iWhat << ", walk with jump " << jump;
        ASSERT_EQ(Words<zorkrn::PortableWordWalk>(iText, jump), expected)
            << iWhat << ", portable walk with jump " << jump;
    }
    for (std::size_t jump : {std::size_t(1), std::size_t(100000)}) {
        const std::string expected = Stops<zorkrn::BytewiseScanner>(iText, jump);
        ASSERT_EQ(Stops<zorkrn::ChunkScanner>(iText, jump), expected) << iWhat << ", jump " << jump;
        ASSERT_EQ(Stops<zorkrn::PortableScanner>(iText, jump), expected)
            << iWhat << ", portable, jump " << jump;
    }
    // The free function, from every position.
    zorkrn::BytewiseScanner bytewise;
    for (const char* cursor = iText; *cursor != '\0'; ++cursor) {
        ASSERT_EQ(zorkrn::SkipKeywordChars(cursor), bytewise.SkipWord(cursor))
            << iWhat << ", at " << cursor - iText;
    }
}

// A text of each length from 0 to 140 at each of the 64 offsets of a chunk,
// in a heap block that ends with its NUL: the block scan reads whole chunks
// around it. The bytes before the text are keyword characters.
TEST(WordScan, BlockAndBytewiseScansStopAtTheSamePlaces)
{
    std::mt19937 random(20261223);
    for (std::size_t length = 0; length <= 140; ++length) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            const std::string text = RandomText(length, random);
            // operator new[] aligns to 16: 64 more bytes reach any offset.
            std::unique_ptr<char[]> block(new char[64 + offset + length + 1]);
            char* const base = block.get() + (64 - reinterpret_cast<std::uintptr_t>(block.get()) % 64) % 64;
            std::memset(block.get(), 'a', static_cast<std::size_t>(base - block.get()) + offset);
            std::memcpy(base + offset, text.c_str(), length + 1);
            ExpectSameStops(base + offset,
                            "length " + std::to_string(length) + ", offset " + std::to_string(offset));
        }
    }
}

// Behind the NUL: keyword characters and NULs, or bytes never written.
TEST(WordScan, TheBytesBehindTheNulAreNotScanned)
{
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 130; ++length) {
        const std::string text = RandomText(length, random);
        std::unique_ptr<char[]> written(new char[length + 1 + 128]);
        for (std::size_t index = 0; index < length + 1 + 128; ++index)
            written[index] = index % 3 == 0 ? '\0' : 'k';
        std::memcpy(written.get(), text.c_str(), length + 1);
        ExpectSameStops(written.get(), "written behind, length " + std::to_string(length));

        std::unique_ptr<char[]> unwritten(new char[length + 1 + 128]);
        std::memcpy(unwritten.get(), text.c_str(), length + 1);
        ExpectSameStops(unwritten.get(), "unwritten behind, length " + std::to_string(length));
    }
}

// Each of the 256 byte values, at each place of a 64-bit word, among
// neighbours of every class.
TEST(WordScan, ThePortableClassTellsEveryByteAsTheTableDoes)
{
    for (const char neighbour : {'+', 'a', '\0', '\x80', '_', 'Z'}) {
        for (int code = 0; code < 256; ++code) {
            for (int place = 0; place < 8; ++place) {
                alignas(8) char bytes[8];
                std::memset(bytes, neighbour, sizeof bytes);
                bytes[place] = static_cast<char>(code);
                const std::uint64_t word = zorkrn::swar::LoadChunkWord(bytes);
                unsigned keywords = 0, nuls = 0;
                for (int index = 0; index < 8; ++index) {
                    keywords |= zorkrn::IsKeywordByte(bytes[index]) ? 1u << index : 0u;
                    nuls |= bytes[index] == '\0' ? 1u << index : 0u;
                }
                ASSERT_EQ(zorkrn::swar::PackHighBits(zorkrn::swar::KeywordBytes(word)), keywords)
                    << "code " << code << ", place " << place << ", neighbour " << int(neighbour);
                ASSERT_EQ(zorkrn::swar::PackHighBits(zorkrn::swar::NulBytes(word)), nuls)
                    << "code " << code << ", place " << place << ", neighbour " << int(neighbour);
            }
        }
    }
}

#if defined(__SSE2__)
// Each of the 256 byte values, at each place of a 16-byte block.
TEST(WordScan, TheBlockClassTellsEveryByteAsTheTableDoes)
{
    for (int code = 0; code < 256; ++code) {
        for (int place = 0; place < 16; ++place) {
            alignas(16) char block[16];
            std::memset(block, '+', sizeof block);
            block[place] = static_cast<char>(code);
            const unsigned mask =
                zorkrn::scan::KeywordMask(_mm_load_si128(reinterpret_cast<__m128i*>(block)));
            ASSERT_EQ(mask, zorkrn::IsKeywordByte(static_cast<char>(code)) ? 1u << place : 0u)
                << "code " << code << ", place " << place;
        }
    }
}
#endif

TEST(WordScan, AWordRunsOverSeveralChunksToTheNul)
{
    const std::string text = "(" + std::string(300, 'w') + " " + std::string(130, '_');
    EXPECT_EQ(Stops<zorkrn::ChunkScanner>(text.c_str(), 100000), "1 301,302 432,432 ");
    EXPECT_EQ(Stops<zorkrn::ChunkScanner>(text.c_str(), 100),
              Stops<zorkrn::BytewiseScanner>(text.c_str(), 100));
    EXPECT_EQ(Words<zorkrn::ChunkWordWalk>(text.c_str(), 100000), "1 301,302 432,");
    EXPECT_EQ(Words<zorkrn::ChunkWordWalk>(text.c_str(), 100),
              Words<zorkrn::BytewiseWordWalk>(text.c_str(), 100));
    EXPECT_EQ(Words<zorkrn::PortableWordWalk>(text.c_str(), 100000), "1 301,302 432,");
    EXPECT_EQ(Stops<zorkrn::PortableScanner>(text.c_str(), 100000), "1 301,302 432,432 ");
}

TEST(WordScan, TheWalkStopsWhereItIsTold)
{
    const std::string text = std::string(70, ' ') + "one two " + std::string(100, 'w') + " four five";
    EXPECT_EQ(WordsUpToStop<zorkrn::BytewiseWordWalk>(text.c_str(), 3), "70,74,78,");
    EXPECT_EQ(WordsUpToStop<zorkrn::ChunkWordWalk>(text.c_str(), 3), "70,74,78,");
    EXPECT_EQ(WordsUpToStop<zorkrn::PortableWordWalk>(text.c_str(), 4), "70,74,78,179,");
}

}  // namespace
