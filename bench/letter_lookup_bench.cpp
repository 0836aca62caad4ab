// Lookups in the letter table by cut name, hit and miss, and WordToRename on
// prefixed words, against the bare table's Locate of the same short keys in a
// table of plain strings (no probe-key scheme), in the same run.
#include "RandomIdentifiers.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The first call of TheFixture, made before a timed loop starts, puts the same 2000 random names
// into the letter table and a plain one, and derives the keys from them. Each iteration then makes
// one call with the next key, starting again at the end of the list, so the times reported are per
// call.
constexpr int kLetters = 2000;
constexpr int kProbes = 4096;

struct Fixture {
    std::vector<std::string> cutNames = bench::RandomIdentifiers(kLetters, 1, 4, 17);
    std::vector<ZORString> hits, misses;
    std::vector<std::string> prefixedWords;
    std::vector<ZORString> plainElements;
    ZORSysSimpleHashTable plainTable{0, bench::HashString, bench::CompareStrings};

    Fixture()
    {
        for (const std::string& cut : cutNames) {
            // The letter's constructor cuts this prefix off again, so both tables hold the same
            // key: ZORabcd is found under abcd.
            const std::string className = "ZOR" + cut;
            ZORKRNLetterAndItf::AddLetter("bench.par", className.c_str(), static_cast<int>(className.size()),
                                          1, 1);
        }
        // plainTable is given the addresses of these strings, so they must not move while the
        // vector is filled.
        plainElements.reserve(cutNames.size());
        for (const std::string& cut : cutNames) {
            plainElements.emplace_back(cut.c_str());
            plainTable.Insert(&plainElements.back());
        }
        // The seed must differ from that of cutNames: with seed 1 the first 2000 of these words
        // would be the letters' own names, and so hits.
        const std::vector<std::string> others = bench::RandomIdentifiers(kProbes, 2, 4, 17);
        for (int index = 0; index < kProbes; ++index) {
            // The 4096 hits go through the 2000 names twice and then take the first 96 again:
            // index 4095 gives name 95.
            const std::string& cut = cutNames[static_cast<std::size_t>(index % kLetters)];
            hits.emplace_back(cut.c_str());
            misses.emplace_back(others[static_cast<std::size_t>(index)].c_str());
            prefixedWords.push_back("ZOR" + (index % 2 == 0 ? cut : others[static_cast<std::size_t>(index)]));
        }
    }
};

Fixture& TheFixture()
{
    // Built once per process: the letters stay in the process-wide table, and a second fill would
    // have each of them refused as found twice.
    static Fixture fixture;
    return fixture;
}

void Lookups(benchmark::State& ioState, const std::vector<ZORString>& iKeys, bool iBare)
{
    Fixture& fixture = TheFixture();
    std::size_t index = 0;
    for (auto _ : ioState) {
        const ZORString& key = iKeys[index++ % iKeys.size()];
        if (iBare)
            benchmark::DoNotOptimize(fixture.plainTable.Locate(const_cast<ZORString*>(&key)));
        else
            benchmark::DoNotOptimize(ZORKRNLetterAndItf::FindLetterWithCutName(key));
    }
}

void BM_FindLetterWithCutNameMiss(benchmark::State& ioState) { Lookups(ioState, TheFixture().misses, false); }
void BM_FindLetterWithCutNameHit(benchmark::State& ioState) { Lookups(ioState, TheFixture().hits, false); }
void BM_BareLocateMiss(benchmark::State& ioState) { Lookups(ioState, TheFixture().misses, true); }
void BM_BareLocateHit(benchmark::State& ioState) { Lookups(ioState, TheFixture().hits, true); }

// Half the words name a letter behind their prefix, half do not.
void BM_WordToRename(benchmark::State& ioState)
{
    const std::vector<std::string>& words = TheFixture().prefixedWords;
    std::size_t index = 0;
    for (auto _ : ioState) {
        const char *afterPrefix, *afterTag, *afterCreate, *matched;
        unsigned char interfaceName, isPublic;
        benchmark::DoNotOptimize(WordToRename(words[index++ % words.size()].c_str(), afterPrefix, afterTag,
                                              afterCreate, matched, interfaceName, isPublic));
    }
}

// The library runs these in the order of registration, so each bare Locate comes just before the
// letter lookup to compare with it.
BENCHMARK(BM_BareLocateMiss);
BENCHMARK(BM_FindLetterWithCutNameMiss);
BENCHMARK(BM_BareLocateHit);
BENCHMARK(BM_FindLetterWithCutNameHit);
BENCHMARK(BM_WordToRename);

}  // namespace

BENCHMARK_MAIN();
