// The table of macros that paste or stringize their parameters: how the
// definitions of several texts join, whatever the order the texts were read in.
#include "audit/MacroTable.h"
#include "audit/CodeChars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The names an argument is pasted into, as the fixed words around it, also
// through the macros it is handed on to; none can be told where one of them
// joins it otherwise.
struct FormsCase {
    const char* _Definitions;
    bool _Told;
    std::vector<std::string> _Forms;  // "before|after"
};

class MacroTableFormsTest : public ::testing::TestWithParam<FormsCase> {};

TEST_P(MacroTableFormsTest, FormsOfTheFirstArgumentOfTop)
{
    const FormsCase& given = GetParam();
    MacroTable table;
    Add(table, "a.h", given._Definitions);
    table.Finish();
    const MacroDefinition* top = table.Find("TOP");
    ASSERT_NE(top, nullptr);
    std::vector<zorkrn_migrate::MadeNameForm> forms;
    ASSERT_EQ(MacroTable::FormsOfArgument(*top, 0, forms), given._Told);
    std::vector<std::string> spelled;
    for (const auto& form : forms)
        spelled.push_back(form._Before + "|" + form._After);
    std::sort(spelled.begin(), spelled.end());
    EXPECT_EQ(spelled, given._Forms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroTableFormsTest,
    ::testing::Values(FormsCase{"#define TOP(s) LOG_##s\n", true, {"LOG_|"}},
                      FormsCase{"#define STATE_(n) state_##n##_\n#define NS_(n) ns_##n##_\n"
                                "#define TOP(n, t) NS_(n) STATE_(n) gtest_##t##_defined_\n",
                                true,
                                {"ns_|_", "state_|_"}},
                      // Defined in two branches: the names of both.
                      FormsCase{"#define TOP(s) A_##s\n#define TOP(s) B_##s\n", true, {"A_|", "B_|"}},
                      // A continuation before the name; a blank or one before "(" makes
                      // an object-like macro.
                      FormsCase{"#define \\\n  TOP(s) LOG_##s\n", true, {"LOG_|"}},
                      FormsCase{"#define TOP(s) A_##s\n#define TOP \\\n(s) B_##s\n#define TOP\t(s) C_##s\n"
                                "#define TOP\\\n(s) D_##s\n",
                                true,
                                {"A_|"}},
                      FormsCase{"#define INNER(x) LOG_##x\n#define TOP(s) INNER(s##_1)\n", false, {}},
                      FormsCase{"#define TOP(s) A ## s ## B ## C\n", false, {}},
                      FormsCase{
                          "#define INNER(x) LOG_##x\n#define MID(x) INNER(x)\n#define TOP(s) MID(s) #s\n",
                          true,
                          {"LOG_|"}}));

// The names that code spells out with the form of a name the macros make:
// forms of one byte or several before the argument, after it alone, and
// around it, against words that begin or end alike but leave nothing in
// between or stand in a comment, a literal or beside ##.
struct SpelledCase {
    const char* _Definitions;
    const char* _Code;
    std::set<std::string> _Spelled;
};

class MacroTableSpelledTest : public ::testing::TestWithParam<SpelledCase> {};

TEST_P(MacroTableSpelledTest, NamesOfTheMadeFormsThatCodeSpellsOut)
{
    const SpelledCase& given = GetParam();
    MacroTable table;
    Add(table, "a.h", given._Definitions);
    table.Finish();
    const std::string code = given._Code;
    std::unordered_set<std::string> names;
    table.AddSpelledMadeNames(code.data(), code.size(), names);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), given._Spelled);
    // The search for one name finds what the scan of all of them finds, for
    // each word of the code that has a made form (the scan takes it alone).
    std::set<std::string> words;
    for (std::size_t at = 0; at < code.size();) {
        std::size_t end = at;
        while (end < code.size() && zorkrn_migrate::IsIdentifierChar(code[end]))
            ++end;
        if (end > at)
            words.insert(code.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& word : words) {
        std::unordered_set<std::string> alone;
        table.AddSpelledMadeNames(word.data(), word.size(), alone);
        if (alone.empty())
            continue;
        EXPECT_EQ(zorkrn_migrate::SpellsOutName(code.data(), code.size(), word),
                  given._Spelled.count(word) != 0)
            << word;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroTableSpelledTest,
    ::testing::Values(
        SpelledCase{"#define LOG(s) LOG_##s\n",
                    "int LOG_WARNING, LOG_, LOGX, x = LOG_E;\n",
                    {"LOG_WARNING", "LOG_E"}},
        SpelledCase{"#define K(s) k##s\n", "kA k kk xk Ak\n", {"kA", "kk"}},
        SpelledCase{
            "#define T(s) s##_test\n", "a_test _test b_tests x_test_test\n", {"a_test", "x_test_test"}},
        SpelledCase{"#define T(s) s##t\n", "at t tt ta\n", {"at", "tt"}},
        SpelledCase{"#define G(s) g_##s##_v\n", "g_a_v g__v g_a g_b_v_v gx_v\n", {"g_a_v", "g_b_v_v"}},
        SpelledCase{"#define LOG(s) LOG_##s\n",
                    "// LOG_A\n\"LOG_B\" 'LOG_C' LOG_D ## x y##LOG_E LOG_F\n#define M(x) LOG_G ## x LOG_H\n",
                    {"LOG_F", "LOG_H"}},
        SpelledCase{"#define LOG(s) LOG_##s\n#define T(s) s##_test\n",
                    "LOG_a_test a_test LOG_ b\n",
                    {"LOG_a_test", "a_test"}},
        SpelledCase{"#define LOG(s) LOG_##s\n",
                    "xLOG_A LOG_Ax \"LOG_A\" /* LOG_A */ LOG_A ##b LOG_A\n",
                    {"LOG_A", "LOG_Ax"}},
        // A longer text, with a name at its very end.
        SpelledCase{"#define LOG(s) LOG_##s\n",
                    "int padding_padding_padding_padding; // LOG_B\nint q = LOG_C + LOG_Bx;\n\"LOG_C\" LOG_D",
                    {"LOG_C", "LOG_Bx", "LOG_D"}},
        SpelledCase{"#define PLAIN(s) s + 1\n", "LOG_A s_test\n", {}}));

}  // namespace
