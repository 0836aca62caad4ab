// The table of macros that paste or stringize their parameters: how the
// definitions of several texts join, whatever the order the texts were read in.
#include "MacroTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using zorkrn_migrate::MacroDefinition;
using zorkrn_migrate::MacroTable;
using zorkrn_migrate::ParameterUse;

void Add(MacroTable& ioTable, const std::string& iPath, const std::string& iText)
{
    ioTable.AddDefinitions(iPath, iText.data(), iText.size());
}

// The use of LOG's parameter once a.h and b.h are read, by one table or by
// one table each that are then merged.
struct JoinCase {
    const char* _A;
    const char* _B;
    ParameterUse _Use;
};

class MacroTableJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(MacroTableJoinTest, TablesMergedInFileOrderEqualOneTableReadingBoth)
{
    const JoinCase& given = GetParam();
    MacroTable one;
    Add(one, "a.h", given._A);
    Add(one, "b.h", given._B);
    one.Finish();

    MacroTable merged;
    Add(merged, "a.h", given._A);
    MacroTable later;
    Add(later, "b.h", given._B);
    merged.Merge(std::move(later));
    merged.Finish();

    for (const MacroTable* table : {&one, &merged}) {
        const MacroDefinition* found = table->Find("LOG");
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->_Uses.size(), 1u);
        EXPECT_EQ(found->_Uses[0], given._Use);
        EXPECT_EQ(found->_Where, "a.h:1");  // its first definition
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroTableJoinTest,
    ::testing::Values(JoinCase{"#define LOG(s) s\n", "#define LOG(s) LOG_##s\n", ParameterUse::Pasted},
                      JoinCase{"#define LOG(s) LOG_##s\n", "#define LOG(s) s\n", ParameterUse::Pasted},
                      JoinCase{"#define LOG(s) #s\n", "#define LOG(s) LOG_##s\n", ParameterUse::Pasted},
                      JoinCase{"#define LOG(s) s\n", "#define LOG(s) #s\n", ParameterUse::Stringized}));

TEST(MacroTableJoin, AHandOnDefinedInALaterTextIsFollowed)
{
    MacroTable merged;
    Add(merged, "a.h", "#define OUTER(n) INNER(n)\n");
    MacroTable later;
    Add(later, "b.h", "#define INNER(n) n##_Test\n#define INNER2(n) n\n");
    merged.Merge(std::move(later));
    merged.Finish();
    const MacroDefinition* outer = merged.Find("OUTER");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->_Uses[0], ParameterUse::Pasted);
    EXPECT_EQ(merged.Find("INNER2"), nullptr);  // pastes nothing
}

}  // namespace
