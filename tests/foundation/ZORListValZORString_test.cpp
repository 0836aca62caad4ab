// Tests of ZORListValZORString: copies kept in order, counted from 1.
#include "ZORListValZORString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZORListValZORString, CountsFromOne)
{
    ZORListValZORString list;
    EXPECT_EQ(list.Size(), 0);
    list.Append(ZORString("first"));
    list.Append(ZORString("second"));
    // Must hold before the elements are read, since an index beyond the size is fatal.
    ASSERT_EQ(list.Size(), 2);
    EXPECT_STREQ(list[1], "first");
    EXPECT_STREQ(list[2], "second");
}

TEST(ZORListValZORString, KeepsCopiesThroughGrowth)
{
    ZORListValZORString list;
    ZORString source;
    for (int i = 0; i < 1000; ++i) {
        // One string is reused for all appends, so a list that shared its contents would show
        // "changed" everywhere.
        source = std::to_string(i).c_str();
        list.Append(source);
    }
    source = "changed";
    ASSERT_EQ(list.Size(), 1000);
    // Positions start at 1 but values at 0: list[1] is "0" and list[1000] is "999".
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(std::string(list[i]), std::to_string(i - 1));
}

TEST(ZORListValZORString, AppendsItsOwnElement)
{
    ZORListValZORString list;
    list.Append(ZORString("a name longer than the inline storage of a string"));
    // The argument comes from the list that is growing, so Append must copy it before giving up
    // any old storage.
    for (int i = 0; i < 20; ++i)
        list.Append(list[1]);
    EXPECT_EQ(list.Size(), 21);
    EXPECT_STREQ(list[21], "a name longer than the inline storage of a string");
}

TEST(ZORListValZORStringDeathTest, IndexOutsideTheListIsFatal)
{
    ZORListValZORString list;
    list.Append(ZORString("only"));
    // With one element only index 1 is valid; 0 and 2 test both sides of the range.
    EXPECT_DEATH(list[0], "ZORFatalError: AssertionFailed:1 <= iIndex");
    EXPECT_DEATH(list[2], "ZORFatalError: AssertionFailed:1 <= iIndex");
}

}  // namespace
