// Tests of ZORKRNReplaceParamReader, driven through its operations: letters
// into the letter table, [subst] records at the end of their chains, the
// [letter_no_subst] names into the no-substitution table, and the messages.
#include "AnalysisLetters.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using zorkrn_test::FindLetter;

// A reader over a substitution table of its own; the table's records are
// deleted with it. Letters go into the process-wide table: each test uses
// names of its own.
struct ReaderTest : ::testing::Test {
    // Holds one entry per key, the head of its chain; later records of that key hang on _pNext.
    // Declared before _Reader, whose constructor takes it.
    ZORSysSimpleHashTable _Substs{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORSysSimpleHashTable _NoSubsts{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
    ZORKRNReplaceParamReader _Reader{"conf/first.par", _Substs};
    // Chain heads to delete in TearDown, noted once each.
    std::vector<ZORKRNWordToReplace*> _Heads;
    // Records that a test took off their chains, each owning its own tail.
    std::vector<ZORKRNWordToReplace*> _Detached;
    // Numbers the parameter files of one test, so that a second file gets its own path.
    int _Reads = 0;

    // Deleting a head deletes the records behind it too. A tail that a test cut off is no longer
    // reached from its head, so it is deleted separately. Afterwards _Substs still refers to freed
    // records and must not be searched.
    void TearDown() override
    {
        for (ZORKRNWordToReplace* head : _Heads)
            delete head;
        for (ZORKRNWordToReplace* record : _Detached)
            delete record;
    }

    // The key is the part before the first ':' or '('. "Alpha::Beta" gives "Alpha" and "Beta("
    // gives "Beta". Without either character find_first_of gives npos and the whole word is the
    // key.
    static std::string KeyOf(const std::string& iWord)
    {
        return std::string(iWord, 0, iWord.find_first_of(":("));
    }

    // Call this after records were added: the head is looked up in the table, and there is none if
    // the word was dropped.
    void NoteHeadOf(const std::string& iWord)
    {
        ZORKRNWordToReplace* const head = FindFirstWordToReplace(KeyOf(iWord).c_str(), _Substs);
        // A second record of a key finds the same head again; noting it twice would make TearDown
        // delete the chain twice.
        if (head != nullptr && std::find(_Heads.begin(), _Heads.end(), head) == _Heads.end())
            _Heads.push_back(head);
    }

    void Subst(const std::string& iWord, const std::string& iNewWord)
    {
        _Reader.AddSubst(iWord.c_str(), static_cast<int>(iWord.size()), iNewWord.c_str(),
                         static_cast<int>(iNewWord.size()));
        NoteHeadOf(iWord);
    }

    // Reads a parameter file of these [subst] entries through ReadParamFile.
    void ReadSubsts(const std::vector<std::pair<std::string, std::string>>& iEntries)
    {
        std::string text = "[subst]\n";
        for (const auto& entry : iEntries)
            text += entry.first + " " + entry.second + "\n";
        const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        // Names of parameterized tests contain '/', which would otherwise be read as a directory
        // separator in the path.
        std::replace(name.begin(), name.end(), '/', '_');
        const std::string path =
            ::testing::TempDir() + "zorkrn_chains_" + name + "_" + std::to_string(++_Reads);
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before ReadParamFile opens it. Binary mode keeps "\n" as it is.
        std::ofstream(path, std::ios::binary) << text;
        ReadParamFile(path.c_str(), _Reader);
        std::remove(path.c_str());
        // The file's records went straight into the reader without passing through Subst, so their
        // heads are noted here.
        for (const auto& entry : iEntries)
            NoteHeadOf(entry.first);
    }

    // The replacements of the chain of iKey, in chain order.
    std::vector<std::string> Chain(const char* iKey) const
    {
        return ChainFrom(FindFirstWordToReplace(iKey, _Substs));
    }

    // Starts at the given record, so it also lists a tail that was taken off; null gives an empty
    // vector.
    static std::vector<std::string> ChainFrom(const ZORKRNWordToReplace* iRecord)
    {
        std::vector<std::string> newWords;
        for (; iRecord != nullptr; iRecord = iRecord->_pNext)
            newWords.emplace_back(iRecord->_NewWord);
        return newWords;
    }

    void NoSubst(const char* iName) { _Reader.AddNoSubst(iName, static_cast<int>(std::strlen(iName))); }
};

// --- Framework and letters ------------------------------------------------------

TEST_F(ReaderTest, AFrameworkEntryChangesNothing)
{
    // The letter table is shared by the whole process and may already hold letters of other tests,
    // so the count is compared with its earlier value and not with zero.
    const std::size_t letters = ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount();
    _Reader.AddFramework("ZORFrame", 8, "+", 1, "Lib", 3);
    EXPECT_EQ(ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount(), letters);
    EXPECT_EQ(_Substs.GetCount(), 0u);
    EXPECT_EQ(_Reader._LetterNoSubstList.Size(), 0);
}

// Both pairs collide once the leading ZOR is cut off: ReaderTwice with itself, and ReaderSame with
// ZORReaderSame. The message names the second entry, while the table keeps the first with its
// flags.
TEST_F(ReaderTest, AddsLettersAndReportsASecondEntryOfTheSameCutName)
{
    ::testing::internal::CaptureStderr();
    // The length 14 ends the name before " Public"; the reader must go by the length and not by
    // the terminating null.
    _Reader.AddLetter("ZORReaderTwice Public", 14, 1, 1);
    _Reader.AddLetter("ZORReaderTwice", 14, 0, 0);
    _Reader.AddLetter("ReaderSame", 10, 0, 1);
    _Reader.AddLetter("ZORReaderSame", 13, 1, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the letter ZORReaderTwice is found twice\n"
              "Parameter file conf/first.par: the letter ZORReaderSame is found twice\n");
    const ZORKRNLetterAndItf* twice = FindLetter("ReaderTwice");
    // Stops the test here if the letter is missing, since the next lines dereference it.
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
    // These words share the key Alpha, so the table counts one entry while the chain holds three
    // records, a repeated word included.
    Subst("Alpha", "Omega");
    Subst("Alpha::Beta", "Gamma");
    Subst("Alpha", "Again");
    EXPECT_EQ(_Substs.GetCount(), 1u);
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"Omega", "Gamma", "Again"}));
    // The record keeps its full word; the key serves just to find the chain.
    EXPECT_EQ(std::string(FindFirstWordToReplace("Alpha", _Substs)->_pNext->_WordToReplace), "Alpha::Beta");
}

// The key changes from entry to entry, so an end remembered for Alpha must not be used for Beta.
// Six records give three heads with chains of 3, 2 and 1.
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
    // With two records in the chain, the one behind the head is the last, a2.
    ZORKRNWordToReplace* last = FindFirstWordToReplace("Alpha", _Substs)->_pNext;
    // Hung on without the reader's knowledge. If a3 were then linked straight to a2, this record
    // would drop out of the chain and leak. The chain owns it from here on.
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
    // Without this, TearDown would delete the old heads a second time. A new head that happened to
    // get an old address would also be taken for one already noted.
    _Heads.clear();
    // The table must forget the freed head before the next Subst looks up Alpha.
    _Substs.RemoveAll();
    Subst("Alpha", "new1");
    Subst("Alpha::Z", "new2");
    Subst("Alpha(", "new3");
    EXPECT_EQ(Chain("Alpha"), (std::vector<std::string>{"new1", "new2", "new3"}));
}

// Read from one file: the end of the chain is remembered from record to
// record, so the chain is built in linear time.
TEST_F(ReaderTest, AHundredThousandRecordsOfOneKeyStayInEntryOrder)
{
    // Walking from the head for each record would take about 100000 * 100000 / 2, or 5 billion,
    // steps.
    constexpr int kRecords = 100000;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int index = 0; index < kRecords; ++index)
        entries.emplace_back("A", std::to_string(index));  // 0.7 MB in all
    ReadSubsts(entries);
    const std::vector<std::string> chain = Chain("A");
    // Guards the indexing below, which would run past the end of a shorter chain.
    ASSERT_EQ(chain.size(), static_cast<std::size_t>(kRecords));
    for (int index = 0; index < kRecords; ++index)
        ASSERT_EQ(chain[static_cast<std::size_t>(index)], std::to_string(index));
}

// The owner changes the chain Alpha: a1, a2, a3 before the record a4 comes,
// by a direct call of AddSubst or by a second parameter file. The record
// goes behind the last record the head reaches then, never behind a record
// that was taken off.
enum class Route { DirectCalls, ParameterFiles };

// One way of changing the chain, with the results expected afterwards.
struct OwnerChange {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* _Name;
    // Changes the chain; gives what it took off (owned by the test), or null.
    ZORKRNWordToReplace* (*_Apply)(ZORKRNWordToReplace& ioHead);
    std::vector<std::string> _Chain;     // the chain after a4 came
    // Shows whether a4 was wrongly hung on the detached records.
    std::vector<std::string> _TakenOff;  // what was taken off, after a4 came
};

// Takes the link itself by reference, so clearing it really cuts the chain. The caller then owns
// the returned tail.
ZORKRNWordToReplace* Detach(ZORKRNWordToReplace*& ioNext)
{
    ZORKRNWordToReplace* const tail = ioNext;
    ioNext = nullptr;
    return tail;
}

// Every row starts from a1, a2, a3. In the first, the link of a1 is cut: a1 is the last record the
// head reaches, so a4 goes behind it, though a3 was the end when the reader last added a record.
const OwnerChange kOwnerChanges[] = {
    {"TakesTheTailOffBehindTheHead",
     [](ZORKRNWordToReplace& ioHead) { return Detach(ioHead._pNext); },
     {"a1", "a4"},
     {"a2", "a3"}},
    {"TakesTheLastRecordOff",
     [](ZORKRNWordToReplace& ioHead) { return Detach(ioHead._pNext->_pNext); },
     {"a1", "a2", "a4"},
     {"a3"}},
    {"ReplacesTheTail",
     [](ZORKRNWordToReplace& ioHead) {
         // The tail must be taken before the link is overwritten, or a2 and a3 could no longer be
         // reached.
         ZORKRNWordToReplace* const tail = Detach(ioHead._pNext);
         ioHead._pNext = new ZORKRNWordToReplace("Alpha::Own", 10, "own", 3);
         return tail;
     },
     {"a1", "own", "a4"},
     {"a2", "a3"}},
    {"HangsARecordOn",
     [](ZORKRNWordToReplace& ioHead) -> ZORKRNWordToReplace* {
         // Needs a chain of at least three records; the link of a3 is null before this.
         ioHead._pNext->_pNext->_pNext = new ZORKRNWordToReplace("Alpha::Own", 10, "own", 3);
         // Nothing was taken off. The lambda spells out its return type because a bare nullptr
         // would give it a type that doesn't fit _Apply.
         return nullptr;
     },
     {"a1", "a2", "a3", "own", "a4"},
     {}},
};

// GoogleTest finds PrintTo by the argument's type and uses it to show the parameter in its
// messages, instead of raw bytes.
void PrintTo(Route iRoute, std::ostream* oStream)
{
    *oStream << (iRoute == Route::DirectCalls ? "direct calls" : "parameter files");
}

void PrintTo(const OwnerChange& iChange, std::ostream* oStream) { *oStream << iChange._Name; }

// The parameter pairs a route with a change: 2 routes times 4 changes give 8 tests, each with a
// fresh fixture.
class OwnerChangesAChain : public ReaderTest,
                           public ::testing::WithParamInterface<std::tuple<Route, OwnerChange>> {};

TEST_P(OwnerChangesAChain, TheNextRecordGoesBehindWhatTheHeadReaches)
{
    const Route route = std::get<0>(GetParam());
    const OwnerChange& change = std::get<1>(GetParam());
    const std::vector<std::pair<std::string, std::string>> first = {
        {"Alpha", "a1"}, {"Alpha(", "a2"}, {"Alpha::X", "a3"}};
    if (route == Route::DirectCalls)
        for (const auto& entry : first)
            Subst(entry.first, entry.second);
    else
        ReadSubsts(first);
    // The changes follow _pNext as far as the third record without checking for null, so the test
    // must stop if the chain is shorter.
    ASSERT_EQ(Chain("Alpha"), (std::vector<std::string>{"a1", "a2", "a3"}));

    // The change works on the records directly and the reader isn't told, so it has to notice by
    // itself when a4 comes.
    ZORKRNWordToReplace* const takenOff = change._Apply(*FindFirstWordToReplace("Alpha", _Substs));
    // The head no longer reaches these records, so TearDown needs this entry to delete them.
    if (takenOff != nullptr)
        _Detached.push_back(takenOff);
    // Uses the same route as the first three records, and in both cases the same reader, so
    // anything it remembered is still there.
    if (route == Route::DirectCalls)
        Subst("Alpha::Y", "a4");
    else
        ReadSubsts({{"Alpha::Y", "a4"}});

    EXPECT_EQ(Chain("Alpha"), change._Chain);
    // For HangsARecordOn takenOff is null, which gives the empty list expected.
    EXPECT_EQ(ChainFrom(takenOff), change._TakenOff);
}

INSTANTIATE_TEST_SUITE_P(Changes, OwnerChangesAChain,
                         ::testing::Combine(::testing::Values(Route::DirectCalls, Route::ParameterFiles),
                                            ::testing::ValuesIn(kOwnerChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<Route, OwnerChange>>& iInfo) {
                             // Gives names such as Direct_ReplacesTheTail and
                             // Read_ReplacesTheTail.
                             return std::string(std::get<0>(iInfo.param) == Route::DirectCalls ? "Direct_"
                                                                                               : "Read_") +
                                    std::get<1>(iInfo.param)._Name;
                         });

// Both words have an empty key, as they begin with '(' or ':'. The length 6 cuts the first to
// "(Body)". Each is reported and leaves no record in the table.
TEST_F(ReaderTest, AWordThatDoesNotBeginWithAKeywordCharacterIsReportedAndDropped)
{
    ::testing::internal::CaptureStderr();
    _Reader.AddSubst("(Body) x", 6, "x", 1);
    _Reader.AddSubst("::Alpha", 7, "x", 1);
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "Parameter file conf/first.par: the word to replace (Body) doesn't begin with a C++ keyword\n"
        "Parameter file conf/first.par: the word to replace ::Alpha doesn't begin with a C++ keyword\n");
    EXPECT_EQ(_Substs.GetCount(), 0u);
}

// A table whose compare callback says "equal" once and never again: the
// insertion is refused, and then no head can be located.
int gComparisons = 0;
// One hash for every record makes them meet in the table, so the compare callback is asked.
unsigned int SameHash(void*) { return 7; }
// The second AddSubst uses up the single "equal" when its insertion is refused. The search for the
// head then gets 0 and finds nothing.
int EqualOnlyOnce(void*, void*) { return ++gComparisons == 1 ? 1 : 0; }

// The statement runs in a child process, so the abort doesn't end the test program and
// gComparisons stays 0 in the parent. The pattern is anchored at both ends: stderr must hold this
// message and nothing else, the number 63 included.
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
    // The length 11 cuts off " Public", so both calls give the same name. The list keeps both
    // entries, unlike the table filled from it later.
    _Reader.AddNoSubst("ZORKeptName Public", 11);
    _Reader.AddNoSubst("ZORKeptName", 11);
    ASSERT_EQ(_Reader._LetterNoSubstList.Size(), 2);
    // The list counts from 1.
    EXPECT_EQ(std::string(_Reader._LetterNoSubstList[1]), "ZORKeptName");
    EXPECT_EQ(std::string(_Reader._LetterNoSubstList[2]), "ZORKeptName");
}

// A name may carry ZOR, then Create, each optional. The four spellings lead to the cut name
// ReaderNs, so four listed names give one table entry.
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
    // Callers ask the same rule of the library, name by name.
    for (const char* name : {"ZORReaderNs", "ReaderNs", "ZORCreateReaderNs", "CreateReaderNs"})
        EXPECT_EQ(FindLetterNotToSubst(name), letter) << name;
    // The prefixes are taken off once and in that order: a second ZOR, or ZOR behind Create,
    // remains part of the name and matches no letter. A shortened name, another case and the empty
    // name find nothing either.
    for (const char* name : {"ZORZORReaderNs", "CreateZORReaderNs", "ZORReaderN", "readerNs", ""})
        EXPECT_EQ(FindLetterNotToSubst(name), nullptr) << name;
}

// Unknown names stand before and between known ones, to show that a failed lookup doesn't stop the
// filling. The message repeats the name as listed, with ZORCreate still on it.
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
    // The name is accepted although no such letter exists yet; it is looked up when the table is
    // filled.
    NoSubst("ZORReaderRebuilt");
    ::testing::internal::CaptureStderr();
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parameter file conf/first.par: the letter ZORReaderRebuilt is not known\n");
    EXPECT_EQ(_NoSubsts.GetCount(), 0u);

    _Reader.AddLetter("ZORReaderRebuilt", 16, 1, 0);
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    // Filling again from the same list must not add a second entry.
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(_NoSubsts.GetCount(), 1u);
}

TEST_F(ReaderTest, AnEmptyListEmptiesTheTable)
{
    // Body must exist before it is looked up, whichever tests ran earlier in the process.
    zorkrn_test::EnsureAnalysisLetters();
    ZORKRNLetterAndItf* const body = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString("Body"));
    // Puts an entry in behind the reader's back; a result other than 0 means it was inserted. With
    // no names listed, filling must still remove it.
    ASSERT_NE(_NoSubsts.Insert(body), 0);
    _Reader.FillLetterNotToSubstHTab(_NoSubsts);
    EXPECT_EQ(_NoSubsts.GetCount(), 0u);
    EXPECT_EQ(_NoSubsts.Locate(body), nullptr);
}

}  // namespace
