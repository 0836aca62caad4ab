// The vector scan of CodeChars against a byte-by-byte reading: every start
// offset of texts whose stops fall on, before and after the 16-byte steps.
#include "CodeChars.h"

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

}  // namespace
}  // namespace zorkrn_migrate
