// Tests of ZORKRNReplaceParamReader, driven through its operations: letters
// into the letter table, [subst] records at the end of their chains, the
// [letter_no_subst] names into the no-substitution table, and the messages.
#include "AnalysisLetters.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zorkrn_test::FindLetter;

// A reader over a substitution table of its own; the table's records are
// deleted with it. Letters go into the process-wide table: each test uses
// names of its own.
struct ReaderTest : ::testing::Test {
    ZORSysSimpleHashTable _Substs{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORSysSimpleHashTable _NoSubsts{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
    ZORKRNReplaceParamReader _Reader{"conf/first.par", _Substs};
    std::vector<ZORKRNWordToReplace*> _Heads;

    void TearDown() override
    {
        for (ZORKRNWordToReplace* head : _Heads)
            delete head;
    }

    void Subst(const std::string& iWord, const std::string& iNewWord)
    {
        const std::size_t before = _Substs.GetCount();
        _Reader.AddSubst(iWord.c_str(), static_cast<int>(iWord.size()), iNewWord.c_str(),
                         static_cast<int>(iNewWord.size()));
        if (_Substs.GetCount() > before)
            _Heads.push_back(FindFirstWordToReplace(std::string(iWord, 0, iWord.find_first_of(":(")).c_str(), _Substs));
    }

    // The replacements of the chain of iKey, in chain order.
    std::vector<std::string> Chain(const char* iKey) const
    {
        std::vector<std::string> newWords;
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(iKey, _Substs); record != nullptr;
             record = record->_pNext)
            newWords.emplace_back(record->_NewWord);
        return newWords;
    }

    void NoSubst(const char* iName) { _Reader.AddNoSubst(iName, static_cast<int>(std::strlen(iName))); }
};

// --- Framework and letters ------------------------------------------------------

TEST_F(ReaderTest, AFrameworkEntryChangesNothing)
{
    const std::size_t letters = ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount();
    _Reader.AddFramework("ZORFrame", 8, "+", 1, "Lib", 3);
    EXPECT_EQ(ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount(), letters);
    EXPECT_EQ(_Substs.GetCount(), 0u);
    EXPECT_EQ(_Reader._LetterNoSubstList.Size(), 0);
}

TEST_F(ReaderTest, AddsLettersAndReportsASecondEntryOfTheSameCutName)
{
    ::testing::internal::CaptureStderr();
    _Reader.AddLetter("ZORReaderTwice Public", 14, 1, 1);
    _Reader.AddLetter("ZORReaderTwice", 14, 0, 0);
    _Reader.AddLetter("ReaderSame", 10, 0, 1);
    _Reader.AddLetter("ZORReaderSame", 13, 1, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the letter ZORReaderTwice is found twice\n"
              "Parameter file conf/first.par: the letter ZORReaderSame is found twice\n");
    const ZORKRNLetterAndItf* twice = FindLetter("ReaderTwice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(std::string(twice->_ClassName), "ZORReaderTwice");
    EXPECT_EQ(twice->_Interfaced, 1);
    EXPECT_EQ(twice->_Public, 1);
    const ZORKRNLetterAndItf* same = FindLetter("ReaderSame");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(std::string(same->_ClassName), "ReaderSame");
    EXPECT_EQ(same->_Interfaced, 0);
}

// --- Substitutions --------------------------------------------------------------

TEST_F(ReaderTest, RecordsOfOneKeyFormOneChainInEntryOrder)
{
    Subst("Alpha", "Omega");
    Subst("Alpha::Beta", "Gamma");
    Subst("Alpha", "Again");
    EXPECT_EQ(_Substs.GetCount(), 1u);
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"Omega", "Gamma", "Again"}));
    EXPECT_EQ(std::string(FindFirstWordToReplace("Alpha", _Substs)->_pNext->_WordToReplace), "Alpha::Beta");
}

TEST_F(ReaderTest, InterleavedKeysKeepEachChainInEntryOrder)
{
    Subst("Alpha", "a1");
    Subst("Beta(", "b1");
    Subst("Alpha(", "a2");
    Subst("Gamma", "g1");
    Subst("Beta", "b2");
    Subst("Alpha::X", "a3");
    EXPECT_EQ(_Substs.GetCount(), 3u);
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(Chain("Beta"), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(Chain("Gamma"), (std::vector<std::string>{"g1"}));
}

TEST_F(ReaderTest, ARecordAppendedByTheOwnerIsFollowed)
{
    Subst("Alpha", "a1");
    Subst("Alpha(", "a2");
    ZORKRNWordToReplace* last = FindFirstWordToReplace("Alpha", _Substs)->_pNext;
    last->_pNext = new ZORKRNWordToReplace("Alpha::Own", 10, "own", 3);
    Subst("Alpha::Y", "a3");
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"a1", "a2", "own", "a3"}));
}

// The owner deletes every record and empties the table; the chains built
// afterwards start afresh (AddressSanitizer sees any use of a freed record).
TEST_F(ReaderTest, ChainsBuiltAfterTheOwnerDeletedTheRecordsStartAfresh)
{
    Subst("Alpha", "old1");
    Subst("Alpha(", "old2");
    for (ZORKRNWordToReplace* head : _Heads)
        delete head;
    _Heads.clear();
    _Substs.RemoveAll();
    Subst("Alpha", "new1");
    Subst("Alpha::Z", "new2");
    Subst("Alpha(", "new3");
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"new1", "new2", "new3"}));
}

TEST_F(ReaderTest, AHundredThousandRecordsOfOneKeyStayInEntryOrder)
{
    constexpr int kRecords = 100000;
    for (int index = 0; index < kRecords; ++index)
        Subst("Alpha(", std::to_string(index));
    const std::vector<std::string> chain = Chain("Alpha");
    ASSERT_EQ(chain.size(), static_cast<std::size_t>(kRecords));
    for (int index = 0; index < kRecords; ++index)
        ASSERT_EQ(chain[static_cast<std::size_t>(index)], std::to_string(index));
}

TEST_F(ReaderTest, AWordThatDoesNotBeginWithAKeywordCharacterIsReportedAndDropped)
{
    ::testing::internal::CaptureStderr();
    _Reader.AddSubst("(Body) x", 6, "x", 1);
    _Reader.AddSubst("::Alpha", 7, "x", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the word to replace (Body) doesn't begin with a C++ keyword\n"
              "Parameter file conf/first.par: the word to replace ::Alpha doesn't begin with a C++ keyword\n");
    EXPECT_EQ(_Substs.GetCount(), 0u);
}

// A table whose compare callback says "equal" once and never again: the
// insertion is refused, and then no head can be located.
int gComparisons = 0;
unsigned int SameHash(void*) { return 7; }
int EqualOnlyOnce(void*, void*) { return ++gComparisons == 1 ? 1 : 0; }

TEST(ReaderDeathTest, ARefusedRecordWithoutAHeadIsFatal)
{
    EXPECT_EXIT(
        {
            ZORSysSimpleHashTable substs(0, SameHash, EqualOnlyOnce);
            ZORKRNReplaceParamReader reader("fatal.par", substs);
            reader.AddSubst("Alpha", 5, "Omega", 5);
            reader.AddSubst("Alpha", 5, "Again", 5);
        },
        ::testing::KilledBySignal(SIGABRT),
        "^ZORFatalError: AssertionFailed:pWordToReplace2 != NULL "
        "\\(ZORKRNItfTextUtilities.m/src/ZORKRNReplaceParamReader, line 63\\)\n$");
}

// --- Letters not to substitute --------------------------------------------------

TEST_F(ReaderTest, KeepsTheNamesAsGivenInEntryOrder)
{
    _Reader.AddNoSubst("ZORKeptName Public", 11);
    _Reader.AddNoSubst("ZORKeptName", 11);
    ASSERT_EQ(_Reader._LetterNoSubstList.Size(), 2);
    EXPECT_EQ(std::string(_Reader._LetterNoSubstList[1]), "ZORKeptName");
    EXPECT_EQ(std::string(_Reader._LetterNoSubstList[2]), "ZORKeptName");
}

TEST_F(ReaderTest, EveryFormOfALetterNamePutsThatLetterInOnce)
{
    _Reader.AddLetter("ZORReaderNs", 11, 1, 1);
    for (const char* name : {"ZORReaderNs", "ReaderNs", "ZORCreateReaderNs", "CreateReaderNs"})
        NoSubst(name);
    ::testing::internal::CaptureStderr();
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(_NoSubsts.GetCount(), 1u);
    ZORKRNLetterAndItf* const letter = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("ReaderNs"));
    EXPECT_EQ(_NoSubsts.Locate(letter), letter);
}

TEST_F(ReaderTest, AnUnknownNameIsReportedAsListedAndTheOthersAreEntered)
{
    _Reader.AddLetter("ZORReaderKnown", 14, 0, 0);
    _Reader.AddLetter("ReaderLater", 11, 0, 0);
    NoSubst("ZORCreateReaderUnknown");
    NoSubst("ZORReaderKnown");
    NoSubst("ReaderUnknownToo");
    NoSubst("CreateReaderLater");
    ::testing::internal::CaptureStderr();
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the letter ZORCreateReaderUnknown is not known\n"
              "Parameter file conf/first.par: the letter ReaderUnknownToo is not known\n");
    EXPECT_EQ(_NoSubsts.GetCount(), 2u);
    EXPECT_NE(_NoSubsts.Locate(ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("ReaderKnown"))), nullptr);
    EXPECT_NE(_NoSubsts.Locate(ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("ReaderLater"))), nullptr);
}

TEST_F(ReaderTest, RebuildsTheTableAgainstTheLettersKnownAtThatMoment)
{
    NoSubst("ZORReaderRebuilt");
    ::testing::internal::CaptureStderr();
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the letter ZORReaderRebuilt is not known\n");
    EXPECT_EQ(_NoSubsts.GetCount(), 0u);

    _Reader.AddLetter("ZORReaderRebuilt", 16, 1, 0);
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(_NoSubsts.GetCount(), 1u);
}

TEST_F(ReaderTest, AnEmptyListEmptiesTheTable)
{
    zorkrn_test::EnsureAnalysisLetters();
    ZORKRNLetterAndItf* const body = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("Body"));
    ASSERT_NE(_NoSubsts.Insert(body), 0);
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(_NoSubsts.GetCount(), 0u);
    EXPECT_EQ(_NoSubsts.Locate(body), nullptr);
}

}  // namespace
