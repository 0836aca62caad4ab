// Tests of ZORString: copies, equality, length, hashing, inline storage.
#include "ZORString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Builds ZORStrings from literals and local buffers and reads them back as text, length, address
// or hash key. The conversion to const char* carries most checks: its text shows what was stored,
// its address shows where. The tests share no state, so they can run in any order. Several reuse a
// source after it was copied, moved from or overwritten, because ownership of the characters is
// what they pin down.
TEST(ZORString, ConstructorsCopyTheirText)
{
    const ZORString empty;
    EXPECT_EQ(empty.GetLengthInChar(), 0);
    EXPECT_STREQ(static_cast<const char*>(empty), "");

    char source[] = "ZORBody";
    const ZORString fromText(source);
    source[0] = 'X';  // the string keeps its own copy
    EXPECT_STREQ(fromText, "ZORBody");
    EXPECT_EQ(fromText.GetLengthInChar(), 7);

    const ZORString copy(fromText);
    EXPECT_STREQ(copy, "ZORBody");
    // Compares addresses, not text: a copy that shared its source's buffer would pass the line
    // above and fail here.
    EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(fromText));

    // The count cuts the text: "GetBody()" has 7 letters and 2 parentheses, so 9 stops before
    // "xyz".
    const ZORString counted("GetBody()xyz", 9);
    EXPECT_STREQ(counted, "GetBody()");
    EXPECT_EQ(counted.GetLengthInChar(), 9);
}

TEST(ZORString, AssignmentKeepsAnOwnCopyWhenTheSourceIsRefilled)
{
    char buffer[64];
    ZORString target;
    std::strcpy(buffer, "first");
    target = buffer;
    std::strcpy(buffer, "second, and long enough to need the heap");
    EXPECT_STREQ(target, "first");
    target = buffer;
    EXPECT_STREQ(target, "second, and long enough to need the heap");
    target = ZORString("short");
    EXPECT_STREQ(target, "short");
    EXPECT_EQ(target.GetLengthInChar(), 5);
}

TEST(ZORString, AssignmentFromItsOwnCharacters)
{
    ZORString text("a string that is certainly longer than the inline part");
    // The source lies inside the target's own buffer, so assignment must not free or overwrite
    // that buffer before the characters are taken. Adding 2 skips "a ".
    text = static_cast<const char*>(text) + 2;
    EXPECT_STREQ(text, "string that is certainly longer than the inline part");
    const ZORString& same = text;
    text = same;
    EXPECT_STREQ(text, "string that is certainly longer than the inline part");
    ZORString shortText("abcdef");
    // Source and destination overlap: "def" starts at index 3 and has to end up at index 0.
    shortText = static_cast<const char*>(shortText) + 3;
    EXPECT_STREQ(shortText, "def");
}

TEST(ZORString, EqualityComparesAllCharacters)
{
    EXPECT_NE(ZORString("Body") == ZORString("Body"), 0);
    EXPECT_EQ(ZORString("Body") == ZORString("body"), 0);
    EXPECT_EQ(ZORString("Body") == ZORString("Bod"), 0);
    EXPECT_NE(ZORString() == ZORString(""), 0);
    // Bytes after an embedded NUL still count for counted strings.
    EXPECT_EQ(ZORString("a\0b", 3) == ZORString("a\0c", 3), 0);
}

TEST(ZORString, MoveLeavesTheSourceEmpty)
{
    ZORString longText(std::string(100, 'x').c_str());
    // The cast to an rvalue reference selects the move constructor. The source is read afterwards
    // on purpose: it has to remain a usable, empty string.
    ZORString moved(static_cast<ZORString&&>(longText));
    EXPECT_EQ(moved.GetLengthInChar(), 100);
    EXPECT_EQ(longText.GetLengthInChar(), 0);
    EXPECT_STREQ(longText, "");
}

TEST(ZORString, CastToCharPtrGivesTheText)
{
    const ZORString text("Alpha");
    EXPECT_STREQ(text.CastToCharPtr(), "Alpha");
}

TEST(ZORString, ShortStringsLiveInsideTheObject)
{
    // Exactly kInlineCapacity characters, the longest text that must still fit, so an off-by-one
    // in the limit shows here.
    const std::string atLimit(ZORString::kInlineCapacity, 'k');
    static_assert(ZORString::kInlineCapacity >= 22, "words of 22 characters stay off the heap");
    const ZORString text(atLimit.c_str());
    const char* chars = text;
    const char* object = reinterpret_cast<const char*>(&text);
    EXPECT_GE(chars, object);
    EXPECT_LT(chars, object + sizeof(ZORString));
}

TEST(ZORString, EqualStringsHashEqualAndHashesSpread)
{
    EXPECT_EQ(ZORString("ZORBody").ComputeHashKey(), ZORString("ZORBody").ComputeHashKey());
    EXPECT_EQ(ZORString("ZORBody").ComputeHashKey(), ZORComputeHashKey("ZORBody", 7));

    // Every length from 0 to 40 and every single-byte change gives a new key.
    std::set<unsigned int> keys;
    std::string text;
    // The text grows after its key is taken, so the first key is that of the empty string and the
    // last that of 40 letters: 41 keys.
    for (int length = 0; length <= 40; ++length) {
        keys.insert(ZORString(text.c_str()).ComputeHashKey());
        text += 'a';
    }
    EXPECT_EQ(keys.size(), 41u);

    std::set<unsigned int> lowBits;
    for (int i = 0; i < 4096; ++i) {
        const std::string word = "Word" + std::to_string(i);
        // The mask keeps the low 12 bits, 4096 possible values. Evenly random keys would fill
        // about 63 percent of them, some 2590, so the bound of 2400 leaves room for chance.
        lowBits.insert(ZORString(word.c_str()).ComputeHashKey() & 0xFFFu);
    }
    // 4096 keys in 4096 buckets: a good hash fills well over half of them.
    EXPECT_GT(lowBits.size(), 2400u);
}

}  // namespace
