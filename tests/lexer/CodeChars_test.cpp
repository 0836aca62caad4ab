// The vector scan of CodeChars against a byte-by-byte reading: every start
// offset of texts whose stops fall on, before and after the 16-byte steps.
#include "audit/CodeChars.h"

#include <gtest/gtest.h>

#include <string>

namespace zorkrn_migrate {
namespace {

const char kStops[] = {'\n', '\\', '/', '"', '\''};

bool IsStop(char iChar)
{
    for (char stop : kStops)
        if (iChar == stop)
            return true;
    return false;
}

// Texts of plain bytes (also bytes above 0x7f) with stops at chosen offsets.
std::string TextWithStopsAt(std::size_t iSize, std::initializer_list<std::size_t> iOffsets, char iStop)
{
    std::string text;
    for (std::size_t at = 0; at < iSize; ++at)
        text += static_cast<char>(at % 7 == 3 ? 0xc3 : 'a' + at % 26);
    for (std::size_t offset : iOffsets)
        if (offset < iSize)
            text[offset] = iStop;
    return text;
}

TEST(ByteStops, FindsTheFirstStopFromEveryOffset)
{
    const ByteStops stops{'\n', '\\', '/', '"', '\''};
    for (char stop : kStops) {
        for (const std::string& text :
             {TextWithStopsAt(0, {}, stop), TextWithStopsAt(40, {}, stop), TextWithStopsAt(15, {14}, stop),
              TextWithStopsAt(70, {0, 15, 16, 17, 31, 32, 47, 63, 69}, stop),
              TextWithStopsAt(50, {33}, stop)}) {
            for (std::size_t from = 0; from <= text.size(); ++from) {
                std::size_t expected = from;
                while (expected < text.size() && !IsStop(text[expected]))
                    ++expected;
                ASSERT_EQ(stops.Next(text.data(), from, text.size()), expected)
                    << "stop " << int(stop) << ", size " << text.size() << ", from " << from;
            }
        }
    }
}

TEST(ByteStops, ReadsNothingPastTheSizeGiven)
{
    const ByteStops stops{'/'};
    const std::string text = TextWithStopsAt(40, {20}, '/');
    EXPECT_EQ(stops.Next(text.data(), 0, 20), 20u);
    EXPECT_EQ(stops.Next(text.data(), 0, 21), 20u);
    EXPECT_EQ(stops.Next(text.data(), 3, 19), 19u);
}

// Texts of words, blanks, quotes and slashes, also UTF-8 and '$', which
// cross the 16-byte steps in every way.
std::string MixedText(unsigned iSeed, std::size_t iSize)
{
    static const char* const kPieces[] = {"ab",           "_x", "Q", "9z", "$v", "\xc3\xa9", " ",
                                          "  ",           "\n", "/", "\"", "'",  "(",        "##",
                                          "HELPER_MACRO", "ok", "@", "[",  "`",  "{"};
    std::string text;
    unsigned state = iSeed;
    while (text.size() < iSize) {
        state = state * 1103515245u + 12345u;
        text += kPieces[(state >> 16) % (sizeof kPieces / sizeof *kPieces)];
    }
    return text;
}

TEST(ByteStops, NextOrWordStopsAtTheWordsAskedForAndAtTheStops)
{
    const ByteStops stops{'"', '\'', '/'};
    // Words that begin with an upper-case letter or '_' stop the skip.
    const auto mayStop = [](const char* iWord) { return (*iWord >= 'A' && *iWord <= 'Z') || *iWord == '_'; };
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::string text = MixedText(seed, 20 + seed * 3);
        for (std::size_t from = 0; from <= text.size(); ++from) {
            // Byte by byte: a stop, or a word's first byte that mayStop takes.
            std::size_t expected = from;
            for (; expected < text.size(); ++expected) {
                const char c = text[expected];
                const bool starts =
                    IsIdentifierChar(c) && (expected == 0 || !IsIdentifierChar(text[expected - 1]));
                const bool isStop = c == '"' || c == '\'' || c == '/';  // the stops given above
                if (isStop || (starts && mayStop(text.data() + expected)))
                    break;
            }
            ASSERT_EQ(stops.NextOrWord(text.data(), from, text.size(), mayStop), expected)
                << "text \"" << text << "\" from " << from;
        }
    }
}

}  // namespace
}  // namespace zorkrn_migrate
