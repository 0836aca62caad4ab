// WordIndex_test.cpp - the engine's word index never rules out a key or a
// cut name of its tables, wherever the text stands in its buffer, rules out
// most other words, finds exactly the letter of a cut name and the record of
// a key, and is rebuilt for tables that changed.
#include "WordIndex.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine_test {
namespace {

using zorkrn::WordIndex;

// A substitution table and a letter table of the test's own.
struct IndexedTables {
    // All three tables store pointers to records that the two vectors below own. _NoSubst uses the
    // same hash and compare functions as _Letters, so one letter record can be entered in both.
    ZORSysSimpleHashTable _Subst{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORSysSimpleHashTable _Letters{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
    ZORSysSimpleHashTable _NoSubst{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
    // Each record is allocated on its own, so its address stays the same when the vector grows.
    // The tables and the pointers that tests compare depend on that.
    std::vector<std::unique_ptr<ZORKRNWordToReplace>> _Records;
    std::vector<std::unique_ptr<ZORKRNLetterAndItf>> _LetterRecords;

    void AddKey(const std::string& iKey)
    {
        // The replacement "x" is the same for all keys, as the tests look only at keys and at the
        // identity of their records.
        _Records.push_back(
            std::make_unique<ZORKRNWordToReplace>(iKey.c_str(), static_cast<int>(iKey.size()), "x", 1));
        _Subst.Insert(_Records.back().get());
    }
    // Takes the full class name. The cut name is what follows the leading "ZOR": "ZORAlpha" gives
    // "Alpha", and "ZOR" alone gives the empty cut name. The returned pointer stays owned by
    // _LetterRecords.
    ZORKRNLetterAndItf* AddLetter(const std::string& iClassName)
    {
        _LetterRecords.push_back(std::make_unique<ZORKRNLetterAndItf>(iClassName.c_str(), 1, 1));
        _Letters.Insert(_LetterRecords.back().get());
        return _LetterRecords.back().get();
    }
};

// The scan's probe of the word iBegin..iEnd of the buffer at iTextStart:
// none for a word that the first test rules out.
WordIndex::WordProbe Probe(const WordIndex& iIndex, const char* iBegin, const char* iEnd,
                           const char* iTextStart)
{
    const WordIndex::WordProber prober = iIndex.ProberFor(iTextStart);
    return prober.MayStart(iBegin, iEnd) ? prober.ProbeFurther(iBegin, iEnd) : WordIndex::WordProbe();
}

WordIndex::WordProbe Probe(const WordIndex& iIndex, const std::string& iWord)
{
    return Probe(iIndex, iWord.c_str(), iWord.c_str() + iWord.size(), iWord.c_str());
}

bool MayStartReplacement(const WordIndex& iIndex, const std::string& iWord)
{
    return Probe(iIndex, iWord)._MayStartReplacement;
}

// Looks up a whole string, which also serves as its own buffer. The result belongs to the index,
// so the caller has to keep the Holder while using it.
const WordIndex::Letter* FindLetter(const WordIndex& iIndex, const std::string& iText)
{
    return iIndex.FindLetter(iText.c_str(), iText.c_str() + iText.size(), iText.c_str());
}

// Builds a word from 63 possible characters; the "- 1" keeps the array's closing NUL out of the
// draw. Length 0 gives an empty word. Callers seed the generator with a constant, so a failing
// word comes up again in the next run.
std::string RandomWord(std::mt19937& ioRandom, std::size_t iLength)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string word;
    for (std::size_t index = 0; index < iLength; ++index)
        word += kChars[ioRandom() % (sizeof kChars - 1)];
    return word;
}

// Each key, at the start of its buffer and behind 1 to 9 other characters,
// passes the scan's probe and finds its record; each cut name finds its letter.
TEST(WordIndexTest, NeverRulesOutAKeyOrACutNameWhereverItStands)
{
    std::mt19937 random(7);
    IndexedTables tables;
    std::vector<std::string> keys, cutNames;
    // Every length up to 40, and the long ones around those whose key takes
    // fewer of their first characters (the first test keys lengths modulo 64).
    std::vector<std::size_t> lengths = {63, 64, 65, 66, 67, 127, 128, 129, 130};
    for (std::size_t length = 1; length <= 40; ++length)
        lengths.push_back(length);
    for (const std::size_t length : lengths) {
        for (int copy = 0; copy < 5; ++copy) {
            keys.push_back(RandomWord(random, length));
            tables.AddKey(keys.back());
            cutNames.push_back(RandomWord(random, length));
            tables.AddLetter("ZOR" + cutNames.back());
        }
    }
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    for (const std::vector<std::string>* texts : {&keys, &cutNames}) {
        for (const std::string& text : *texts) {
            for (std::size_t before = 0; before < 10; ++before) {
                const std::string buffer = std::string(before, '(') + text;
                const char* const begin = buffer.c_str() + before;
                const char* const end = begin + text.size();
                if (texts == &keys) {
                    const WordIndex::WordProbe probe = Probe(*index, begin, end, buffer.c_str());
                    EXPECT_TRUE(probe._MayBeKey) << text << " " << before;
                    EXPECT_TRUE(probe._MayStartReplacement) << text;
                    const ZORKRNWordToReplace* const record = index->FindKey(probe, begin);
                    EXPECT_TRUE(record != nullptr && std::string(record->_Keyword1) == text)
                        << text << " " << before;
                } else {
                    const WordIndex::Letter* const found = index->FindLetter(begin, end, buffer.c_str());
                    EXPECT_TRUE(found != nullptr && std::string(found->_pLetter->_ClassNameExcZOR) == text)
                        << text << " " << before;
                }
            }
        }
    }
}

TEST(WordIndexTest, RulesOutMostOtherWords)
{
    std::mt19937 random(11);
    IndexedTables tables;
    for (int count = 0; count < 2000; ++count) {
        tables.AddKey(RandomWord(random, 4 + random() % 20));
        tables.AddLetter("ZOR" + RandomWord(random, 4 + random() % 20));
    }
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    int maybes = 0;
    const int kWords = 20000;
    for (int count = 0; count < kWords; ++count) {
        // Lower-case first, so that no word begins with a landmark.
        const std::string word = "q" + RandomWord(random, random() % 20);
        maybes += MayStartReplacement(*index, word) ? 1 : 0;
    }
    EXPECT_LT(maybes, kWords / 20);
    // The scan's filter holds the keys alone: a cut name that no key equals
    // mostly passes only the letters' filter.
    int cutNamesAsKeys = 0;
    for (const auto& letter : tables._LetterRecords) {
        const std::string cutName(letter->_ClassNameExcZOR);
        EXPECT_NE(FindLetter(*index, cutName), nullptr) << cutName;
        cutNamesAsKeys += Probe(*index, cutName)._MayBeKey ? 1 : 0;
    }
    EXPECT_LT(cutNamesAsKeys, 2000 / 20);
}

TEST(WordIndexTest, WordsThatMayNameALetterOrStartTheNewRuleAlwaysPass)
{
    IndexedTables tables;
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    for (const std::string word :
         {"ZOR", "ZORBody", "HYDEdge", "HYDBRS", "GMCreateBody", "KRNCreateBody", "CreateBody", "new"}) {
        EXPECT_TRUE(MayStartReplacement(*index, word)) << word;
    }
    // Long words too, whose lengths the first test takes modulo 64.
    for (std::size_t length = 60; length <= 200; ++length) {
        for (const std::string start : {"ZOR", "HYD", "GMCreate", "KRNCreate", "Create"}) {
            const std::string word = start + std::string(length - start.size(), 'q');
            EXPECT_TRUE(MayStartReplacement(*index, word)) << word;
        }
    }
    // A tag without a Create marker behind it marks nothing (GMPlate).
    for (const std::string word :
         {"ZO", "Body", "HYBody", "Creat", "news", "ne", "G", "KR", "zorBody", "GMPlate", "GM"}) {
        EXPECT_FALSE(MayStartReplacement(*index, word)) << word;
    }
}

TEST(WordIndexTest, TheEmptyTextFindsOnlyAnEmptyCutName)
{
    IndexedTables tables;
    tables.AddKey("Alpha");
    tables.AddLetter("ZORAlpha");
    EXPECT_EQ(FindLetter(*WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst), ""), nullptr);
    ZORKRNLetterAndItf* const zor = tables.AddLetter("ZOR");
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    ASSERT_NE(FindLetter(*index, ""), nullptr);
    EXPECT_EQ(FindLetter(*index, "")->_pLetter, zor);
}

// Texts that share their length and their first and last 8 characters and
// differ only in between, and (kNearTexts) prefixes and extensions of them.
const std::vector<std::string> kCloseTexts = {"Body",
                                              "BodyPlate",
                                              "Abcdefgh_1_Stuvwxyz",
                                              "Abcdefgh_2_Stuvwxyz",
                                              "Abcdefgh__Stuvwxyz",
                                              "Abcdefgh12345678",
                                              "Abcdefgh12345679"};
// None of these is in the tables. "Abcdefgh_3_Stuvwxyz" is the hardest: it has the length (19) and
// the first and last 8 characters of two listed texts, so only a comparison of the middle tells it
// apart. "ZORBody" is a full class name, not a cut one.
const std::vector<std::string> kNearTexts = {
    "Bod", "Bodyy", "ZORBody", "Abcdefgh_3_Stuvwxyz", "Abcdefgh_1_Stuvwxy", "Abcdefgh1234567", "BodyPlat"};

TEST(WordIndexTest, FindsExactlyTheLetterOfEachCutName)
{
    IndexedTables tables;
    const std::vector<std::string>& cutNames = kCloseTexts;
    std::vector<ZORKRNLetterAndItf*> letters;
    for (const std::string& cutName : cutNames)
        letters.push_back(tables.AddLetter("ZOR" + cutName));
    // Enters the record of "BodyPlate" in the second table too, before the index is built. Only
    // its entry may then carry _NotToSubst, which the loop checks with which == 1.
    tables._NoSubst.Insert(letters[1]);
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    for (std::size_t which = 0; which < cutNames.size(); ++which) {
        const WordIndex::Letter* const found = FindLetter(*index, cutNames[which]);
        // Ends the test on a missing letter, as the next lines dereference the pointer.
        ASSERT_NE(found, nullptr) << cutNames[which];
        EXPECT_EQ(found->_pLetter, letters[which]) << cutNames[which];
        EXPECT_EQ(found->_NotToSubst, which == 1) << cutNames[which];
    }
    for (const std::string& text : kNearTexts)
        EXPECT_EQ(FindLetter(*index, text), nullptr) << text;
    EXPECT_EQ(FindLetter(*index, ""), nullptr);
    ZORKRNLetterAndItf* const zor = tables.AddLetter("ZOR");
    // The letter just added is unknown to the index fetched earlier, so a second one is needed to
    // find it.
    const WordIndex::Holder withEmpty = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    ASSERT_NE(FindLetter(*withEmpty, ""), nullptr);
    EXPECT_EQ(FindLetter(*withEmpty, "")->_pLetter, zor);
}

// The same texts as keys, each also behind other characters of its buffer.
TEST(WordIndexTest, FindsExactlyTheRecordOfEachKey)
{
    IndexedTables tables;
    for (const std::string& key : kCloseTexts)
        tables.AddKey(key);
    const WordIndex::Holder index = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    for (std::size_t which = 0; which < kCloseTexts.size(); ++which) {
        for (const std::string before : {"", "(", "x = a->"}) {
            const std::string buffer = before + kCloseTexts[which] + "()";
            const char* const key = buffer.c_str() + before.size();
            const WordIndex::WordProbe probe =
                Probe(*index, key, key + kCloseTexts[which].size(), buffer.c_str());
            ASSERT_TRUE(probe._MayBeKey) << buffer;
            EXPECT_EQ(index->FindKey(probe, key), tables._Records[which].get()) << buffer;
        }
    }
    // A text that passes the filters by chance still finds no record.
    for (const std::string& text : kNearTexts) {
        const WordIndex::WordProbe probe = Probe(*index, text);
        EXPECT_EQ(probe._MayBeKey ? index->FindKey(probe, text.c_str()) : nullptr, nullptr) << text;
    }
}

// Every change of any of the tables renews its stamp, and with it the index.
TEST(WordIndexTest, AChangedTableGetsANewIndex)
{
    IndexedTables tables;
    tables.AddKey("Alpha");
    const std::string late = "LateKey";
    {
        const WordIndex::Holder before = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
        const WordIndex::Holder again = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
        EXPECT_EQ(&*before, &*again);
        tables.AddKey(late);
        const WordIndex::Holder after = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
        EXPECT_NE(&*before, &*after);
        const WordIndex::WordProbe probe = Probe(*after, late);
        ASSERT_TRUE(probe._MayBeKey);
        EXPECT_NE(after->FindKey(probe, late.c_str()), nullptr);
    }
    tables.AddLetter("ZORLateLetter");
    const std::string cutName = "LateLetter";
    EXPECT_NE(FindLetter(*WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst), cutName), nullptr);
    ZORKRNLetterAndItf* const letter = tables._LetterRecords.back().get();
    EXPECT_FALSE(
        FindLetter(*WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst), cutName)->_NotToSubst);
    tables._NoSubst.Insert(letter);
    EXPECT_TRUE(
        FindLetter(*WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst), cutName)->_NotToSubst);
    tables._Subst.RemoveAll();
    tables._Letters.RemoveAll();
    const WordIndex::Holder emptied = WordIndex::For(tables._Subst, tables._Letters, tables._NoSubst);
    const WordIndex::WordProbe probe = Probe(*emptied, late);
    EXPECT_EQ(probe._MayBeKey ? emptied->FindKey(probe, late.c_str()) : nullptr, nullptr);
    EXPECT_EQ(FindLetter(*emptied, cutName), nullptr);
}

}  // namespace
}  // namespace engine_test
