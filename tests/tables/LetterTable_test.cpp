// Tests of ZORKRNLetterAndItf: the cut name, AddLetter, the lookup by cut
// name and the probe-key callbacks of the process-wide letter table.
#include "AllocationCounter.h"
#include "AnalysisLetters.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using zorkrn_test::EnsureAnalysisLetters;
using zorkrn_test::FindLetter;

// Uses the length the string itself reports. A wrong stored length then shows up as a difference,
// which a copy up to the NUL would hide.
std::string Text(const ZORString& iString)
{
    return std::string(iString, static_cast<std::size_t>(iString.GetLengthInChar()));
}

// --- The constructor ---------------------------------------------------------

struct CutNameCase {
    const char* _ClassName;
    const char* _CutName;
};

class LetterCutName : public ::testing::TestWithParam<CutNameCase> {};

// The flags are given as 1 and 0, so a constructor that swapped them would be caught.
TEST_P(LetterCutName, IsTheClassNameLessOneLeadingZOR)
{
    const CutNameCase& row = GetParam();
    const ZORKRNLetterAndItf letter(row._ClassName, 1, 0);
    EXPECT_EQ(Text(letter._ClassName), row._ClassName);
    EXPECT_EQ(Text(letter._ClassNameExcZOR), row._CutName);
    EXPECT_EQ(letter._Interfaced, 1);
    EXPECT_EQ(letter._Public, 0);
}

// The cut is made once and needs all three characters: ZORZORBody keeps its second ZOR, ZO stays
// whole, and ZOR leaves an empty cut name, the same as the empty class name does.
INSTANTIATE_TEST_SUITE_P(Names, LetterCutName,
                         ::testing::Values(CutNameCase{"ZORBody", "Body"}, CutNameCase{"Body", "Body"},
                                           CutNameCase{"ZORZORBody", "ZORBody"},  // one ZOR only
                                           CutNameCase{"zorBody", "zorBody"},     // case-sensitive
                                           CutNameCase{"ZO", "ZO"},               // too short
                                           CutNameCase{"ZOR", ""}, CutNameCase{"", ""}));

TEST(LetterCopy, CopiesBothStringsAndBothFlags)
{
    const ZORKRNLetterAndItf original("ZORCopied", 0, 1);
    const ZORKRNLetterAndItf copy(original);
    EXPECT_EQ(Text(copy._ClassName), "ZORCopied");
    EXPECT_EQ(Text(copy._ClassNameExcZOR), "Copied");
    EXPECT_EQ(copy._Interfaced, 0);
    EXPECT_EQ(copy._Public, 1);

    // Differs from the original in both strings and both flags, so a member that the assignment
    // forgets keeps a visibly wrong value.
    ZORKRNLetterAndItf assigned("Other", 1, 0);
    ZORKRNLetterAndItf& result = (assigned = original);
    EXPECT_EQ(&result, &assigned);
    EXPECT_EQ(Text(assigned._ClassName), "ZORCopied");
    EXPECT_EQ(Text(assigned._ClassNameExcZOR), "Copied");
    EXPECT_EQ(assigned._Interfaced, 0);
    EXPECT_EQ(assigned._Public, 1);
}

// --- The table at load ---------------------------------------------------------

// Runs in a freshly started copy of the test program, before any letter is added.
TEST(LetterTableDeathTest, ExistsEmptyBeforeTheFirstLetterIsAdded)
{
    // The fast style would fork this process, and the child would inherit the letters that earlier
    // tests put into the process-wide table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The findings travel back as the exit code, because a failed expectation inside the child
    // would not be counted in the parent.
    EXPECT_EXIT(
        {
            const bool empty = ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount() == 0 &&
                               FindLetter("Body") == nullptr && FindLetter("") == nullptr &&
                               ZORKRNLetterAndItf::_pClassNameCriteriaAddr == nullptr;
            std::exit(empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- AddLetter and FindLetterWithCutName ------------------------------------------

TEST(LetterLookup, FindsByCutNameOnlyAndCaseSensitively)
{
    // Each test that looks for the shared letters calls this itself and so does not depend on
    // another test having run first.
    EnsureAnalysisLetters();
    const ZORKRNLetterAndItf* body = FindLetter("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Text(body->_ClassName), "ZORBody");
    EXPECT_EQ(body->_Interfaced, 1);
    EXPECT_EQ(body->_Public, 1);
    // The key is compared whole: nothing is cut from it.
    EXPECT_EQ(FindLetter("ZORBody"), nullptr);
    EXPECT_EQ(FindLetter("body"), nullptr);
    // A key that is only the beginning of a cut name finds nothing.
    EXPECT_EQ(FindLetter("Bod"), nullptr);
    // Only ZOR is cut, so this letter is entered under its full name, HYDBRS included.
    EXPECT_EQ(FindLetter("HYDBRSEdge")->_Public, 0);
}

TEST(LetterLookup, ClearsTheProbePointerAfterEveryLookup)
{
    // Both a hit and a miss have to clear the pointer. The callbacks recognise the probe key by
    // its address alone, so a pointer left behind could later make a letter at that same address
    // pass for a string.
    EnsureAnalysisLetters();
    EXPECT_NE(FindLetter("Face"), nullptr);
    EXPECT_EQ(ZORKRNLetterAndItf::_pClassNameCriteriaAddr, nullptr);
    EXPECT_EQ(FindLetter("NoSuchLetterAnywhere"), nullptr);
    EXPECT_EQ(ZORKRNLetterAndItf::_pClassNameCriteriaAddr, nullptr);

    // Reset to null, not to what it held before.
    const ZORString stale("stale");
    ZORKRNLetterAndItf::_pClassNameCriteriaAddr = &stale;
    EXPECT_NE(FindLetter("Body"), nullptr);
    EXPECT_EQ(ZORKRNLetterAndItf::_pClassNameCriteriaAddr, nullptr);
}

TEST(LetterLookup, ALetterWhoseNameBeginsWithTwoZORsIsFoundByZORBody)
{
    // Of the 18 characters only the first ZOR goes, which gives the key ZORLookupDouble. Letters
    // stay in the table for the rest of the process, hence a name that no other test uses.
    ZORKRNLetterAndItf::AddLetter("lookup.par", "ZORZORLookupDouble", 18, 1, 1);
    const ZORKRNLetterAndItf* letter = FindLetter("ZORLookupDouble");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(Text(letter->_ClassName), "ZORZORLookupDouble");
    EXPECT_EQ(FindLetter("LookupDouble"), nullptr);
}

TEST(AddLetter, TakesTheGivenNumberOfCharacters)
{
    // The length counts the ZOR: 9 characters of ZORAddCutPlate are ZORAddCut, whose cut name is
    // AddCut. The rest of the text is ignored, as in a line where more words follow the name.
    ZORKRNLetterAndItf::AddLetter("add.par", "ZORAddCutPlate", 9, 0, 1);
    const ZORKRNLetterAndItf* letter = FindLetter("AddCut");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(Text(letter->_ClassName), "ZORAddCut");
    EXPECT_EQ(letter->_Interfaced, 0);
    EXPECT_EQ(letter->_Public, 1);
    EXPECT_EQ(FindLetter("AddCutPlate"), nullptr);
}

TEST(AddLetter, KeepsTheFirstThousandCharactersOfALongerName)
{
    // The name has no leading ZOR, so class name and cut name are the same and the limit of 1000
    // can be checked through the key.
    const std::string name = "AddLong" + std::string(1193, 'x');  // 1200 characters
    ZORKRNLetterAndItf::AddLetter("add.par", name.c_str(), 1200, 1, 0);
    const ZORKRNLetterAndItf* letter = FindLetter(name.substr(0, 1000));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->_ClassName.GetLengthInChar(), 1000);
    // A lookup does not shorten its key, so the full 1200 characters miss the letter that was
    // entered with 1000.
    EXPECT_EQ(FindLetter(name), nullptr);
}

// Both names come down to the cut name Body, the second because 7 characters of ZORBodyPlate are
// ZORBody. The message shows the class name as it was passed, not the key that collided. The
// refused entries carry flags 0 and 0, so overwriting the stored 1 and 1 would be noticed.
TEST(AddLetter, ReportsAKnownCutNameAndKeepsTheFirstLetter)
{
    EnsureAnalysisLetters();
    const std::size_t countBefore = ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount();
    ::testing::internal::CaptureStderr();
    ZORKRNLetterAndItf::AddLetter("dir/my.par", "Body", 4, 0, 0);
    ZORKRNLetterAndItf::AddLetter("dir/my.par", "ZORBodyPlate", 7, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file dir/my.par: the letter Body is found twice\n"
              "Parameter file dir/my.par: the letter ZORBody is found twice\n");
    EXPECT_EQ(ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount(), countBefore);
    const ZORKRNLetterAndItf* body = FindLetter("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Text(body->_ClassName), "ZORBody");
    EXPECT_EQ(body->_Interfaced, 1);
    EXPECT_EQ(body->_Public, 1);
}

// Heap blocks that iAdd leaves allocated.
template <typename Action>
long BlocksLeftBy(Action iAdd)
{
    // Only differences are used, so whatever the counters held before cancels out. An action with
    // three news and three deletes gives 0.
    const long newsBefore = zorkrn_test::NewCount();
    const long deletesBefore = zorkrn_test::DeleteCount();
    iAdd();
    return (zorkrn_test::NewCount() - newsBefore) - (zorkrn_test::DeleteCount() - deletesBefore);
}

TEST(AddLetter, DeletesTheLetterItRefuses)
{
    ::testing::internal::CaptureStderr();
    // The first entry under this cut name is accepted, which sets up the collision for the next
    // call.
    const long kept =
        BlocksLeftBy([] { ZORKRNLetterAndItf::AddLetter("leak.par", "ZORLeakOnce", 11, 1, 1); });
    // LeakOnce has the same cut name as ZORLeakOnce, so the new letter cannot enter the table and
    // nobody else would free it.
    const long refused = BlocksLeftBy([] { ZORKRNLetterAndItf::AddLetter("leak.par", "LeakOnce", 8, 0, 0); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file leak.par: the letter LeakOnce is found twice\n");
    // A lower bound, because strings and table may allocate blocks of their own. The refused call
    // below has to come out at exactly 0.
    EXPECT_GE(kept, 1);  // the letter stays in the table
    EXPECT_EQ(refused, 0);
}

// In a child process: an empty letter would be found by the empty rest of
// words such as ZORCreate in the other tests.
TEST(AddLetterDeathTest, AnEmptyNameMakesALetterAndASecondOneIsReported)
{
    // ZOR has an empty cut name too and collides with the letter made from the empty text. The
    // first letter was given _Interfaced 1 and the second 0, so finding 1 proves that the first
    // one stayed. The exit code reports this, and the pattern checks that only the second call
    // wrote a message.
    EXPECT_EXIT(
        {
            // The length 0 copies up to the NUL: an empty class name.
            ZORKRNLetterAndItf::AddLetter("empty.par", "", 0, 1, 1);
            const bool added = FindLetter("") != nullptr;
            ZORKRNLetterAndItf::AddLetter("empty.par", "ZOR", 3, 0, 0);
            std::exit(added && FindLetter("")->_Interfaced == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^Parameter file empty.par: the letter ZOR is found twice\n$");
}

// --- The probe-key callbacks ----------------------------------------------------

TEST(LetterCallbacks, TellTheProbeKeyFromALetterByItsAddress)
{
    // The callbacks receive untyped pointers, and an object is either a letter or the probe
    // string.
    const ZORKRNLetterAndItf body("ZORBody", 1, 1);
    ZORString probe("Body");
    // Set by hand here to put the callbacks in the state of a running lookup. Without it the
    // ZORString would be read as if it were a ZORKRNLetterAndItf.
    ZORKRNLetterAndItf::_pClassNameCriteriaAddr = &probe;
    EXPECT_EQ(&ZORKRNLetterAndItf::GetClassNameExcZOROrCriteria(&probe), &probe);
    // The probe may arrive as either argument, so both orders are tried.
    EXPECT_NE(ZORKRNLetterAndItf::SimpleCompare(&probe, const_cast<ZORKRNLetterAndItf*>(&body)), 0);
    EXPECT_NE(ZORKRNLetterAndItf::SimpleCompare(const_cast<ZORKRNLetterAndItf*>(&body), &probe), 0);
    // Probe and letter must hash alike, or a lookup would search among the wrong entries and miss
    // the letter.
    EXPECT_EQ(ZORKRNLetterAndItf::SimpleHash(&probe),
              ZORKRNLetterAndItf::SimpleHash(const_cast<ZORKRNLetterAndItf*>(&body)));
    // The probe string dies with this test, so its address must not stay behind for later lookups.
    ZORKRNLetterAndItf::_pClassNameCriteriaAddr = nullptr;
}

TEST(LetterCallbacks, CompareAndHashTheCutNamesOfLetters)
{
    // The first two differ in class name and in both flags but share the cut name Body, which
    // alone decides hash and comparison.
    ZORKRNLetterAndItf zorBody("ZORBody", 1, 1), body("Body", 0, 0), face("ZORFace", 1, 1);
    // The key is the letter's own member, handed out by reference and not as a copy.
    EXPECT_EQ(&ZORKRNLetterAndItf::GetClassNameExcZOROrCriteria(&zorBody), &zorBody._ClassNameExcZOR);
    EXPECT_EQ(ZORKRNLetterAndItf::SimpleHash(&zorBody), ZORKRNLetterAndItf::SimpleHash(&body));
    EXPECT_EQ(ZORKRNLetterAndItf::SimpleHash(&zorBody), ZORString("Body").ComputeHashKey());
    EXPECT_NE(ZORKRNLetterAndItf::SimpleCompare(&zorBody, &body), 0);
    EXPECT_EQ(ZORKRNLetterAndItf::SimpleCompare(&zorBody, &face), 0);
}

}  // namespace
