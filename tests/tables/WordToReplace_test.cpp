// Tests of ZORKRNWordToReplace: the record's three strings, its chain, the
// lookup of a chain by its key and the probe-key callbacks.
#include "AllocationCounter.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks ZORKRNWordToReplace from its constructor up to its use in a ZORSysSimpleHashTable. A
// record is found by _Keyword1, the leading part of its word, so Alpha and Alpha::Beta share a
// key: the table takes the first, and the second hangs from its _pNext. Deleting a record deletes
// what follows it, so the chains are built on the heap and freed through their heads. The
// callbacks also accept a bare ZORString while the static _pKeyword1CriteriaAddr points at it, and
// a lookup must leave that address null.
std::string Text(const ZORString& iString)
{
    return std::string(iString, static_cast<std::size_t>(iString.GetLengthInChar()));
}

// Passes 0 for both lengths, which makes the constructor copy up to the NUL. The caller owns the
// record until it is linked into a chain, whose head then deletes it.
ZORKRNWordToReplace* NewRecord(const char* iWord, const char* iNewWord)
{
    return new ZORKRNWordToReplace(iWord, 0, iNewWord, 0);
}

// --- The constructor ---------------------------------------------------------

struct RecordCase {
    const char* _Name;
    std::string _Word;
    int _Length;
    std::string _NewWord;
    int _NewLength;
    std::string _Keyword1;
    std::string _WordToReplace;
    std::string _ExpectedNewWord;
};

// Makes GoogleTest name the row in a failure message instead of dumping the object's bytes; it has
// to stay in the namespace of RecordCase to be found.
std::ostream& operator<<(std::ostream& ioStream, const RecordCase& iCase) { return ioStream << iCase._Name; }

class RecordConstructor : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordConstructor, SplitsKeyWordAndReplacement)
{
    const RecordCase& row = GetParam();
    const ZORKRNWordToReplace record(row._Word.c_str(), row._Length, row._NewWord.c_str(), row._NewLength);
    EXPECT_EQ(Text(record._Keyword1), row._Keyword1);
    // The export that tells callers how the key is cut agrees with the record.
    EXPECT_EQ(CutKeyword1(row._Word.c_str(), row._Length), static_cast<int>(row._Keyword1.size()));
    // The key and the word are cut separately: 600 letters and 600 dashes give a key of 600
    // characters, but a word of 1000, the letters with 400 dashes.
    EXPECT_EQ(Text(record._WordToReplace), row._WordToReplace);
    // The replacement ends at its first newline, which it keeps, while a newline in the word is
    // copied like other characters.
    EXPECT_EQ(Text(record._NewWord), row._ExpectedNewWord);
    EXPECT_EQ(record._pNext, nullptr);
}

// Longer than the 1000 characters a record keeps, and made of key characters throughout, so the
// limit alone ends the key.
const std::string k1200Keyword(1200, 'k');
const std::string k600Then600 = std::string(600, 'k') + std::string(600, '-');

INSTANTIATE_TEST_SUITE_P(
    Records, RecordConstructor,
    ::testing::Values(
        RecordCase{"CallWithParentheses", "GetBody()", 9, "GetShape()", 10, "GetBody", "GetBody()",
                   "GetShape()"},
        RecordCase{"ScopedName", "Alpha::Beta", 11, "Gamma", 5, "Alpha", "Alpha::Beta", "Gamma"},
        RecordCase{"WholeWordIsTheKey", "Alpha", 5, "Omega", 5, "Alpha", "Alpha", "Omega"},
        RecordCase{"ParenthesisFirst", "(Body)", 6, "x", 1, "", "(Body)", "x"},
        RecordCase{"DigitFirst", "2Body", 5, "x", 1, "2Body", "2Body", "x"},
        RecordCase{"LengthZeroCopiesToTheNul", "Alpha::Beta", 0, "Gamma", 0, "Alpha", "Alpha::Beta", "Gamma"},
        RecordCase{"NegativeLengthCopiesToTheNul", "Alpha", -1, "Omega", -1, "Alpha", "Alpha", "Omega"},
        RecordCase{"LengthBeyondTheNul", "Ab", 10, "Cd", 10, "Ab", "Ab", "Cd"},
        RecordCase{"ShorterLengthCuts", "Alphabet", 5, "Omega", 3, "Alpha", "Alpha", "Ome"},
        RecordCase{"KeywordCharactersBeyondTheLimit", k1200Keyword, 1200, "x", 1,
                   k1200Keyword.substr(0, 1000), k1200Keyword.substr(0, 1000), "x"},
        RecordCase{"LengthAboveTheLimit", k1200Keyword, 5000, "x", 1, k1200Keyword.substr(0, 1000),
                   k1200Keyword.substr(0, 1000), "x"},
        RecordCase{"KeyClosedBeforeTheLimit", k600Then600, 1200, "x", 1, k600Then600.substr(0, 600),
                   k600Then600.substr(0, 1000), "x"},
        RecordCase{"NewlineStaysInTheWordAndClosesTheKey", "Ab\ncd", 5, "x", 1, "Ab", "Ab\ncd", "x"},
        RecordCase{"NewlineEndsTheReplacement", "Ab", 2, "New\nRest", 8, "Ab", "Ab", "New\n"},
        RecordCase{"EmptyReplacement", "Ab", 2, "", 0, "Ab", "Ab", ""}),
    [](const ::testing::TestParamInfo<RecordCase>& iInfo) { return std::string(iInfo.param._Name); });

// --- Copies --------------------------------------------------------------------

TEST(RecordCopy, ACopyStartsWithoutAChain)
{
    ZORKRNWordToReplace* head = NewRecord("Alpha", "Omega");
    head->_pNext = NewRecord("Alpha::Beta", "Gamma");
    ZORKRNWordToReplace* const second = head->_pNext;

    ZORKRNWordToReplace* copy = new ZORKRNWordToReplace(*head);
    EXPECT_EQ(Text(copy->_Keyword1), "Alpha");
    EXPECT_EQ(Text(copy->_WordToReplace), "Alpha");
    EXPECT_EQ(Text(copy->_NewWord), "Omega");
    EXPECT_EQ(copy->_pNext, nullptr);
    // If the copy had taken over _pNext, this would free second as well, and deleting head would
    // then free it again.
    delete copy;
    EXPECT_EQ(head->_pNext, second);
    EXPECT_EQ(Text(second->_WordToReplace), "Alpha::Beta");
    delete head;
}

TEST(RecordCopy, AssignmentCopiesTheStringsAndKeepsItsOwnChain)
{
    ZORKRNWordToReplace* target = NewRecord("Alpha", "Omega");
    target->_pNext = NewRecord("Alpha::Beta", "Gamma");
    ZORKRNWordToReplace* const targetNext = target->_pNext;
    ZORKRNWordToReplace* source = NewRecord("GetBody()", "GetShape()");
    source->_pNext = NewRecord("GetBody(x)", "GetShape(x)");
    ZORKRNWordToReplace* const sourceNext = source->_pNext;

    ZORKRNWordToReplace& result = (*target = *source);
    EXPECT_EQ(&result, target);
    EXPECT_EQ(Text(target->_Keyword1), "GetBody");
    EXPECT_EQ(Text(target->_WordToReplace), "GetBody()");
    EXPECT_EQ(Text(target->_NewWord), "GetShape()");
    // Each head deletes its own two records below; a _pNext shared by both would be freed twice,
    // and target's old successor would be lost.
    EXPECT_EQ(target->_pNext, targetNext);
    EXPECT_EQ(source->_pNext, sourceNext);
    delete target;
    delete source;
}

// --- Chains ----------------------------------------------------------------------

TEST(RecordChain, DeletingTheHeadDeletesEveryRecordOfTheChain)
{
    ZORKRNWordToReplace* head = NewRecord("Alpha", "Omega");
    head->_pNext = NewRecord("Alpha::Beta", "Gamma");
    head->_pNext->_pNext = NewRecord("Alpha(", "Delta(");
    const long before = zorkrn_test::DeleteCount();
    delete head;
    EXPECT_EQ(zorkrn_test::DeleteCount() - before, 3);
}

TEST(RecordChain, AChainOfAHundredThousandRecordsIsDeletedWithoutDeepRecursion)
{
    // A destructor that called itself for each successor would nest 100,000 calls here, which can
    // exhaust the stack.
    constexpr long kRecords = 100000;
    ZORKRNWordToReplace* head = NewRecord("Alpha", "Omega");
    ZORKRNWordToReplace* last = head;
    for (long index = 1; index < kRecords; ++index)
        last = last->_pNext = NewRecord("Alpha", "Omega");
    const long before = zorkrn_test::DeleteCount();
    delete head;
    EXPECT_EQ(zorkrn_test::DeleteCount() - before, kRecords);
}

// --- The lookup by key -----------------------------------------------------------

struct SubstTable : ::testing::Test {
    ZORSysSimpleHashTable _Table{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORKRNWordToReplace* _pAlpha = nullptr;

    void SetUp() override
    {
        _pAlpha = NewRecord("Alpha", "Omega");
        ASSERT_NE(_Table.Insert(_pAlpha), 0);
        ZORKRNWordToReplace* const beta = NewRecord("Alpha::Beta", "Gamma");
        // Same key: the table refuses it, and it belongs at the end of the chain.
        EXPECT_EQ(_Table.Insert(beta), 0);
        _pAlpha->_pNext = beta;
        ASSERT_NE(_Table.Insert(NewRecord("GetBody()", "GetShape()")), 0);
    }
    void TearDown() override
    {
        // The lookup comes while _pAlpha is alive, since the table still holds that pointer and a
        // search may read its key. The fixture deletes the records itself; beta goes with _pAlpha
        // through the chain.
        delete FindFirstWordToReplace("GetBody", _Table);
        delete _pAlpha;
    }
};

TEST(SubstLookup, AnEmptyTableFindsNothing)
{
    ZORSysSimpleHashTable table(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
    EXPECT_EQ(FindFirstWordToReplace("Alpha", table), nullptr);
    EXPECT_EQ(ZORKRNWordToReplace::_pKeyword1CriteriaAddr, nullptr);
}

TEST_F(SubstTable, FindsTheHeadOfTheChainByItsKey)
{
    ZORKRNWordToReplace* const head = FindFirstWordToReplace("Alpha", _Table);
    EXPECT_EQ(head, _pAlpha);
    ASSERT_NE(head->_pNext, nullptr);
    EXPECT_EQ(Text(head->_pNext->_WordToReplace), "Alpha::Beta");
    EXPECT_EQ(ZORKRNWordToReplace::_pKeyword1CriteriaAddr, nullptr);
    EXPECT_EQ(Text(FindFirstWordToReplace("GetBody", _Table)->_NewWord), "GetShape()");
}

TEST_F(SubstTable, AKeyIsComparedWholeAndCaseSensitively)
{
    // Near misses of the stored keys: whole words whose keys are shorter, another case, a prefix,
    // a longer word and the empty key.
    for (const char* key : {"Alpha::Beta", "GetBody()", "alpha", "Alph", "AlphaBeta", ""}) {
        EXPECT_EQ(FindFirstWordToReplace(key, _Table), nullptr) << key;
        // A miss must reset the address just as a hit does, or it would still point at the key of
        // a finished lookup.
        EXPECT_EQ(ZORKRNWordToReplace::_pKeyword1CriteriaAddr, nullptr) << key;
    }
    const std::string longKey(1500, 'A');
    EXPECT_EQ(FindFirstWordToReplace(longKey.c_str(), _Table), nullptr);
}

TEST_F(SubstTable, ALocateWithARecordFindsTheHeadOfItsKey)
{
    // The parenthesis closes the key, so this record, itself not in the table, has the key Alpha
    // and is matched by key, not by address.
    ZORKRNWordToReplace probe("Alpha(", 6, "x", 1);
    EXPECT_EQ(_Table.Locate(&probe), _pAlpha);
}

// --- The probe-key callbacks ----------------------------------------------------

TEST(RecordCallbacks, CompareTheKeysOfRecords)
{
    ZORKRNWordToReplace alpha("Alpha", 5, "x", 1), alphaBeta("Alpha::Beta", 11, "y", 1),
        beta("Beta", 4, "x", 1);
    EXPECT_EQ(&ZORKRNWordToReplace::GetKeyword1OrCriteria(&alphaBeta), &alphaBeta._Keyword1);
    // Nonzero means equal keys, unlike strcmp; the words Alpha and Alpha::Beta differ, but their
    // keys do not.
    EXPECT_NE(ZORKRNWordToReplace::SimpleCompare(&alpha, &alphaBeta), 0);
    EXPECT_EQ(ZORKRNWordToReplace::SimpleCompare(&alpha, &beta), 0);
    EXPECT_EQ(ZORKRNWordToReplace::SimpleHash(&alpha), ZORKRNWordToReplace::SimpleHash(&alphaBeta));
    EXPECT_EQ(ZORKRNWordToReplace::SimpleHash(&alpha), ZORString("Alpha").ComputeHashKey());
}

TEST(RecordCallbacks, TakeTheProbeKeyInEitherPosition)
{
    ZORKRNWordToReplace alpha("Alpha::Beta", 11, "x", 1);
    ZORString probe("Alpha");
    // Tells the callbacks that this address is a bare string, not a record whose _Keyword1 is to
    // be read.
    ZORKRNWordToReplace::_pKeyword1CriteriaAddr = &probe;
    EXPECT_EQ(&ZORKRNWordToReplace::GetKeyword1OrCriteria(&probe), &probe);
    EXPECT_NE(ZORKRNWordToReplace::SimpleCompare(&probe, &alpha), 0);
    EXPECT_NE(ZORKRNWordToReplace::SimpleCompare(&alpha, &probe), 0);
    EXPECT_EQ(ZORKRNWordToReplace::SimpleHash(&probe), ZORKRNWordToReplace::SimpleHash(&alpha));
    // probe dies at the end of this test, so its address must not stay in the static. A failed
    // EXPECT does not return early, so this line is reached all the same.
    ZORKRNWordToReplace::_pKeyword1CriteriaAddr = nullptr;
}

}  // namespace
