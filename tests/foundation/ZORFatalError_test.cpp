// Tests of ZORFatalError: one report on standard error, then abort.
#include "ZORFatalError.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The call ends its process, so the check runs it in a child. The pattern is anchored at both
// ends: any second report would fail it, and three null texts must leave no extra blanks.
TEST(ZORFatalErrorDeathTest, ReportsMessageFileAndLineThenAborts)
{
    EXPECT_EXIT(ZORFatalError("AssertionFailed:ipObj1 != NULL", nullptr, nullptr, nullptr,
                              "ZORKRNItfTextUtilities.m/src/ZORKRNLetterAndItf", 25),
                ::testing::KilledBySignal(SIGABRT),
                "^ZORFatalError: AssertionFailed:ipObj1 != NULL "
                "\\(ZORKRNItfTextUtilities.m/src/ZORKRNLetterAndItf, line 25\\)\n$");
}

// The null between "one" and "three" is skipped without ending the list.
TEST(ZORFatalErrorDeathTest, AddsTheFurtherTextsThatAreNotNull)
{
    EXPECT_EXIT(ZORFatalError("Message", "one", nullptr, "three", "file", 7),
                ::testing::KilledBySignal(SIGABRT),
                "^ZORFatalError: Message one three \\(file, line 7\\)\n$");
}

}  // namespace
