// Lookups from several threads at once on tables that nobody changes: each
// thread has its own probe-key pointers, so all get the same results.
#include "AnalysisLetters.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The order matters: the test below pins results 0, 8 and 9, which are ZORBody, Body and Alpha. A
// new word belongs at the end.
const char* const kWords[] = {"ZORBody",    "ZORFace",       "ZORCreateBody", "CreateBody",
                              "HYDBRSEdge", "HYDEdge",       "ZORKRNBody",    "ZORKRNCreateBody",
                              "Body",       "Alpha",         "GetBody",       "ZORBodyPlate",
                              "Face",       "HYDBRSKRNEdge", "Beta",          "ZORIKRNBody"};

// One line per word: what WordToRename, FindFirstWordToReplace and
// FindLetterWithCutName give, and whether the probe pointers are null after.
std::vector<std::string> LookUpAll(const ZORSysSimpleHashTable& iSubsts)
{
    std::vector<std::string> results;
    for (const char* word : kWords) {
        // Nothing is initialised here, so WordToRename has to set matched, both flags and letter
        // even when it returns 0, because all four are read below.
        const char *afterPrefix, *afterTag, *afterCreate, *matched;
        unsigned char interfaceName, isPublic;
        const ZORKRNLetterAndItf* letter;
        const unsigned char found =
            WordToRename(word, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic, letter);
        const ZORKRNWordToReplace* record = FindFirstWordToReplace(word, iSubsts);
        const ZORKRNLetterAndItf* byCutName = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString(word));
        // Read on the thread that made the three lookups, and before the next word sets the
        // pointers again.
        const bool probesNull = ZORKRNLetterAndItf::_pClassNameCriteriaAddr == nullptr &&
                                ZORKRNWordToReplace::_pKeyword1CriteriaAddr == nullptr;
        // Everything is copied into text, so results of different threads compare by value.
        // "ZORBody 1 3 11 ZORBody - -" means found, match at offset 3, both flags 1, letter
        // ZORBody, no record and no letter under the cut name "ZORBody".
        results.push_back(std::string(word) + " " + std::to_string(found) + " " +
                          std::to_string(matched == nullptr ? -1 : matched - word) + " " +
                          std::to_string(interfaceName) + std::to_string(isPublic) + " " +
                          (letter != nullptr ? static_cast<const char*>(letter->_ClassName) : "-") + " " +
                          (record != nullptr ? static_cast<const char*>(record->_NewWord) : "-") + " " +
                          (byCutName != nullptr ? static_cast<const char*>(byCutName->_ClassName) : "-") +
                          (probesNull ? "" : " probe left set"));
    }
    return results;
}

TEST(ConcurrentLookup, EightThreadsGetTheResultsOfOne)
{
    // Letters and records are in place before a thread starts; from then on the tables are only
    // read.
    zorkrn_test::EnsureAnalysisLetters();
    ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
    ZORKRNWordToReplace* const alpha = new ZORKRNWordToReplace("Alpha", 5, "Omega", 5);
    ZORKRNWordToReplace* const getBody = new ZORKRNWordToReplace("GetBody()", 9, "GetShape()", 10);
    ASSERT_NE(substs.Insert(alpha), 0);
    ASSERT_NE(substs.Insert(getBody), 0);

    // The single-threaded run is the reference. The three pinned lines keep a reference that is
    // wrong throughout from passing merely because the threads agree with it.
    const std::vector<std::string> expected = LookUpAll(substs);
    // The whole word is no cut name: ZORBody is found only behind its prefix.
    ASSERT_EQ(expected[0], "ZORBody 1 3 11 ZORBody - -");
    ASSERT_EQ(expected[8], "Body 0 -1 00 - - ZORBody");
    ASSERT_EQ(expected[9], "Alpha 0 -1 00 - Omega -");

    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // One slot per thread, sized beforehand, so the threads write to different elements and need
    // no lock. A slot left empty means no mismatch.
    std::vector<std::vector<std::string>> mismatches(kThreads);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop goes on changing it; the rest is shared by
    // reference.
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                const std::vector<std::string> got = LookUpAll(substs);
                if (got != expected)
                    mismatches[static_cast<std::size_t>(thread)] = got;
            }
        });
    // Joining comes before the slots are read and the records deleted, as the threads use both.
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_TRUE(mismatches[static_cast<std::size_t>(thread)].empty()) << "thread " << thread;
    delete alpha;
    delete getBody;
}

}  // namespace
