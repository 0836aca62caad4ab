// Building substitution chains through ZORKRNReplaceParamReader::AddSubst:
// N records that share one key (one chain of N) against N records of N
// different keys (N heads), in the same run. Appending at the end of a long
// chain must cost about what inserting a new head costs.
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(int iCount, bool iOneKey)
{
    std::vector<std::string> words;
    for (int index = 0; index < iCount; ++index)
        words.push_back(iOneKey ? "Alpha(" + std::to_string(index) + ")" : "K" + std::to_string(index));
    return words;
}

// The key of a word: its leading keyword characters.
std::string KeyOf(const std::string& iWord) { return iWord.substr(0, iWord.find('(')); }

void BuildChains(benchmark::State& ioState, bool iOneKey)
{
    const std::vector<std::string> words = Words(static_cast<int>(ioState.range(0)), iOneKey);
    for (auto _ : ioState) {
        ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
        ZORKRNReplaceParamReader reader("bench.par", substs);
        for (const std::string& word : words)
            reader.AddSubst(word.data(), static_cast<int>(word.size()), "Omega", 5);
        ioState.PauseTiming();
        const std::size_t heads = iOneKey ? 1 : words.size();
        for (std::size_t index = 0; index < heads; ++index)
            delete FindFirstWordToReplace(KeyOf(words[index]).c_str(), substs);
        ioState.ResumeTiming();
    }
    ioState.SetItemsProcessed(ioState.iterations() * ioState.range(0));
}

void BM_AddSubstOneChain(benchmark::State& ioState) { BuildChains(ioState, true); }
void BM_AddSubstDistinctKeys(benchmark::State& ioState) { BuildChains(ioState, false); }

BENCHMARK(BM_AddSubstOneChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSubstDistinctKeys)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
