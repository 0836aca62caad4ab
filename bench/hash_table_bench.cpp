// Locate on short strings: ZORSysSimpleHashTable against
// std::unordered_set<std::string>, the same keys and probes in the same run.
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kElements = 20000;
constexpr int kProbes = 4096;

unsigned int HashString(void* iObj) { return static_cast<ZORString*>(iObj)->ComputeHashKey(); }
int CompareStrings(void* iObj1, void* iObj2)
{
    return *static_cast<ZORString*>(iObj1) == *static_cast<ZORString*>(iObj2);
}

// Identifier-like words of 3 to 20 characters.
std::vector<std::string> MakeWords(int iCount, unsigned iSeed)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::mt19937 random(iSeed);
    std::vector<std::string> words;
    while (static_cast<int>(words.size()) < iCount) {
        std::string word(3 + random() % 18, ' ');
        for (char& c : word)
            c = kChars[random() % 63];
        words.push_back(word);
    }
    return words;
}

struct Fixture {
    std::vector<std::string> elements = MakeWords(kElements, 1);
    std::vector<std::string> hits;
    std::vector<std::string> misses = MakeWords(kProbes, 2);  // practically never elements
    std::vector<ZORString> storage;
    ZORSysSimpleHashTable table{0, HashString, CompareStrings};
    std::unordered_set<std::string> set;

    Fixture()
    {
        storage.reserve(elements.size());
        for (const std::string& word : elements) {
            storage.emplace_back(word.c_str());
            table.Insert(&storage.back());
            set.insert(word);
        }
        for (int i = 0; i < kProbes; ++i)
            hits.push_back(elements[static_cast<size_t>(i * 7 % kElements)]);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// A probe is built from the word each time, as a caller that meets the word
// in a text would do.
void LocateInTable(benchmark::State& state, const std::vector<std::string>& probes)
{
    const ZORSysSimpleHashTable& table = Shared().table;
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& word : probes) {
            ZORString probe(word.data(), static_cast<int>(word.size()));
            found += table.Locate(&probe) != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

void LocateInUnorderedSet(benchmark::State& state, const std::vector<std::string>& probes)
{
    const std::unordered_set<std::string>& set = Shared().set;
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& word : probes) {
            std::string probe(word.data(), word.size());
            found += set.count(probe);
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

void BM_TableHits(benchmark::State& state) { LocateInTable(state, Shared().hits); }
void BM_TableMisses(benchmark::State& state) { LocateInTable(state, Shared().misses); }
void BM_UnorderedSetHits(benchmark::State& state) { LocateInUnorderedSet(state, Shared().hits); }
void BM_UnorderedSetMisses(benchmark::State& state) { LocateInUnorderedSet(state, Shared().misses); }

BENCHMARK(BM_TableHits);
BENCHMARK(BM_UnorderedSetHits);
BENCHMARK(BM_TableMisses);
BENCHMARK(BM_UnorderedSetMisses);

}  // namespace

BENCHMARK_MAIN();
