// Building substitution chains from a parameter file through
// ZORKRNReplaceParamReader: N records that share one key (one chain of N)
// against N records of N different keys (N heads), in the same run.
// Appending at the end of a long chain must cost about what inserting a new
// head costs.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(int iCount, bool iOneKey)
{
    std::vector<std::string> words;
    for (int index = 0; index < iCount; ++index)
        words.push_back(iOneKey ? "A(" + std::to_string(index) + ")" : "K" + std::to_string(index));
    return words;
}

// The key of a word: its leading keyword characters.
std::string KeyOf(const std::string& iWord) { return iWord.substr(0, iWord.find('(')); }

std::string WriteParamFile(const std::vector<std::string>& iWords, bool iOneKey)
{
    const std::string path =
        std::string("/tmp/zorkrn_subst_chain_bench_") + (iOneKey ? "chain" : "heads") + ".par";
    std::ofstream file(path, std::ios::binary);
    file << "[subst]\n";
    for (const std::string& word : iWords)
        file << word << " O\n";
    return path;
}

void BuildChains(benchmark::State& ioState, bool iOneKey)
{
    const std::vector<std::string> words = Words(static_cast<int>(ioState.range(0)), iOneKey);
    const std::string path = WriteParamFile(words, iOneKey);
    for (auto _ : ioState) {
        ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
        ZORKRNReplaceParamReader reader("bench.par", substs);
        ReadParamFile(path.c_str(), reader);
        ioState.PauseTiming();
        const std::size_t heads = iOneKey ? 1 : words.size();
        for (std::size_t index = 0; index < heads; ++index)
            delete FindFirstWordToReplace(KeyOf(words[index]).c_str(), substs);
        ioState.ResumeTiming();
    }
    std::remove(path.c_str());
    ioState.SetItemsProcessed(ioState.iterations() * ioState.range(0));
}

void BM_AddSubstOneChain(benchmark::State& ioState) { BuildChains(ioState, true); }
void BM_AddSubstDistinctKeys(benchmark::State& ioState) { BuildChains(ioState, false); }

// 50,000 entries of one key fill about half of the largest parameter file.
BENCHMARK(BM_AddSubstOneChain)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSubstDistinctKeys)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
