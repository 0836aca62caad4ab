// Locate on short strings: ZORSysSimpleHashTable against
// std::unordered_set<std::string>, the same keys and probes in the same run.
#include "RandomIdentifiers.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Times lookups of 4096 known and 4096 unknown words in two containers filled from the same 20000
// random words. The first call of Shared builds the words and both containers; the four benchmarks
// then only read them. Each pass of a timed loop runs through a whole probe list, so the time per
// iteration covers 4096 lookups, while the item rate counts single ones.
constexpr int kElements = 20000;
constexpr int kProbes = 4096;

struct Fixture {
    std::vector<std::string> elements = bench::RandomIdentifiers(kElements, 1, 3, 20);
    std::vector<std::string> hits;
    std::vector<std::string> misses =
        bench::RandomIdentifiers(kProbes, 2, 3, 20);  // practically never elements
    std::vector<ZORString> storage;
    ZORSysSimpleHashTable table{0, bench::HashString, bench::CompareStrings};
    std::unordered_set<std::string> set;

    Fixture()
    {
        // The table is given the addresses of these strings, so the vector must not outgrow its
        // reserve: a reallocation would move them and leave dangling pointers in the table.
        storage.reserve(elements.size());
        for (const std::string& word : elements) {
            storage.emplace_back(word.c_str());
            table.Insert(&storage.back());
            set.insert(word);
        }
        // 7 and 20000 share no factor, so the hits come from 4096 different positions: i = 2857
        // takes 19999, and i = 2858 wraps round to 6.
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
            // count could take word itself; the copy gives the set the same kind of work per probe
            // as the ZORString built for the table.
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
