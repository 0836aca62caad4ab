// The fatal reports of the table callbacks: a null pointer ends the process
// with the failed condition, the source file and the line.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace {

// Valid partners for the compare calls with one null argument. At namespace scope the lambdas in
// the table below can reach them without a capture.
ZORKRNLetterAndItf gLetter("ZORFatalLetter", 1, 1);
ZORKRNWordToReplace gRecord("Fatal", 5, "Report", 6);
ZORString gString("Fatal");

// One row per call that must abort. Condition, file and line are compared literally with the
// report, so a row has to follow when the check it names moves to another line.
struct FatalCase {
    const char* _Name;
    std::function<void()> _Call;
    const char* _Condition;
    const char* _SourceFile;
    int _Line;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the row.
std::ostream& operator<<(std::ostream& ioStream, const FatalCase& iCase) { return ioStream << iCase._Name; }

// EXPECT_EXIT takes a regular expression, while the reports contain brackets and dots. "(a.m"
// becomes "\(a\.m" and then matches only itself.
std::string Escaped(const std::string& iText)
{
    std::string escaped;
    for (char c : iText) {
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

class FatalReportDeathTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalReportDeathTest, NamesConditionFileAndLine)
{
    const FatalCase& row = GetParam();
    const std::string report = std::string("ZORFatalError: AssertionFailed:") + row._Condition + " (" +
                               row._SourceFile + ", line " + std::to_string(row._Line) + ")\n";
    // The call runs in a child process, which has to die by SIGABRT. The anchors make the report
    // the whole of its error output, so an extra line fails as well.
    EXPECT_EXIT(row._Call(), ::testing::KilledBySignal(SIGABRT), "^" + Escaped(report) + "$");
}

const char* const kLetterFile = "ZORKRNItfTextUtilities.m/src/ZORKRNLetterAndItf";
const char* const kWordFile = "ZORKRNItfTextUtilities.m/src/ZORKRNWordToReplace";
const char* const kFreeFile = "ZORKRNItfTextUtilities.m/src/ZORKRNItfTextUtilities";

// The hash and compare rows of a class expect the same condition and line as its key row, even
// where the second argument is null. SimpleCompareString instead tests both arguments in one
// condition, so its two rows share that text.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, FatalReportDeathTest,
    ::testing::Values(
        FatalCase{"LetterKey", [] { ZORKRNLetterAndItf::GetClassNameExcZOROrCriteria(nullptr); },
                  "ipObj1 != NULL", kLetterFile, 25},
        FatalCase{"LetterHash", [] { ZORKRNLetterAndItf::SimpleHash(nullptr); }, "ipObj1 != NULL",
                  kLetterFile, 25},
        FatalCase{"LetterCompareFirst", [] { ZORKRNLetterAndItf::SimpleCompare(nullptr, &gLetter); },
                  "ipObj1 != NULL", kLetterFile, 25},
        FatalCase{"LetterCompareSecond", [] { ZORKRNLetterAndItf::SimpleCompare(&gLetter, nullptr); },
                  "ipObj1 != NULL", kLetterFile, 25},
        FatalCase{"WordKey", [] { ZORKRNWordToReplace::GetKeyword1OrCriteria(nullptr); }, "ipObj1 != NULL",
                  kWordFile, 54},
        FatalCase{"WordHash", [] { ZORKRNWordToReplace::SimpleHash(nullptr); }, "ipObj1 != NULL", kWordFile,
                  54},
        FatalCase{"WordCompareFirst", [] { ZORKRNWordToReplace::SimpleCompare(nullptr, &gRecord); },
                  "ipObj1 != NULL", kWordFile, 54},
        FatalCase{"WordCompareSecond", [] { ZORKRNWordToReplace::SimpleCompare(&gRecord, nullptr); },
                  "ipObj1 != NULL", kWordFile, 54},
        FatalCase{"StringHash", [] { SimpleHashString(nullptr); }, "ipObj1 != NULL", kFreeFile, 378},
        FatalCase{"StringCompareFirst", [] { SimpleCompareString(nullptr, &gString); },
                  "ipObj1 != NULL && ipObj2 != NULL", kFreeFile, 385},
        FatalCase{"StringCompareSecond", [] { SimpleCompareString(&gString, nullptr); },
                  "ipObj1 != NULL && ipObj2 != NULL", kFreeFile, 385}),
    [](const ::testing::TestParamInfo<FatalCase>& iInfo) { return std::string(iInfo.param._Name); });

TEST(StringCallbacks, HashAndCompareTheStringsThemselves)
{
    // Two separate objects with equal text: a hash or comparison by address would fail here.
    ZORString one("Alpha"), same("Alpha"), other("Beta");
    EXPECT_EQ(SimpleHashString(&one), one.ComputeHashKey());
    EXPECT_EQ(SimpleHashString(&one), SimpleHashString(&same));
    // Nonzero means equal, the reverse of strcmp.
    EXPECT_NE(SimpleCompareString(&one, &same), 0);
    EXPECT_EQ(SimpleCompareString(&one, &other), 0);
}

}  // namespace
