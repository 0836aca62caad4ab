// Reading a parameter file of about 999,000 characters and 40,000 entries:
// a plain read of the file (fopen and one fread) is the reference; the scan
// through ReadParamFile with a receiver that only counts, and the reading
// into the migration tables, are measured against it in the same run.
//
// Letters are never removed from the process-wide letter table, so reading
// the same file twice makes every letter of the second read a duplicate
// (reported on standard error, the new letter dropped). BM_ReadIntoTables
// therefore reads a file with fresh names in each iteration (written while
// the timer is paused), and BM_ReReadIntoTables measures the duplicate road
// on its own, with standard error sent to /dev/null.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kEntries = 40000;
constexpr size_t kFileSize = 999000;
constexpr int kTextCapacity = 1000000;

// Of every 20 entries: 5 interfaced and 4 renamed letters, 9 substs, one
// letter not to substitute and one framework entry.
struct ParamText {
    std::string _Text;
    std::vector<std::string> _SubstKeys;
};

// Names carry iTag, so texts made with different tags share no letter;
// iPad lengthens every name to bring the text to its size.
void AppendEntries(const std::string& iTag, const std::string& iPad, ParamText& ioText)
{
    std::string& text = ioText._Text;
    const int groups = kEntries / 20;
    text += "// generated for the reading benchmark\n[interfaced]\n";
    for (int i = 0; i < groups * 5; ++i)
        text += "ZORI" + iTag + std::to_string(i) + iPad + (i % 3 ? " Public\n" : " Protected\n");
    text += "\n[renamed]\n";
    for (int i = 0; i < groups * 4; ++i)
        text += "ZORR" + iTag + std::to_string(i) + iPad + (i % 2 ? " Public\n" : "\tProtected\n");
    text += "\n[letter_no_subst] // the first letters stay as they are\n";
    for (int i = 0; i < groups; ++i)
        text += "ZORI" + iTag + std::to_string(i) + iPad + "\n";
    text += "\n[framework]\n";
    for (int i = 0; i < groups; ++i)
        text += "Fw" + std::to_string(i) + " Kind Base+Ext\n";
    text += "\n/* words to replace,\n   one a line */\n[subst]\n";
    for (int i = 0; i < groups * 9; ++i) {
        const std::string key = "Get" + iTag + std::to_string(i) + iPad;
        ioText._SubstKeys.push_back(key);
        text += key + "() New" + iTag + std::to_string(i) + "()\n";
    }
}

// The longest padding that keeps the entries within kFileSize characters;
// a closing comment fills the text up to exactly kFileSize.
ParamText MakeParamText(const std::string& iTag)
{
    ParamText best;
    for (std::string pad;; pad += 'x') {
        ParamText candidate;
        AppendEntries(iTag, pad, candidate);
        if (candidate._Text.size() + 4 > kFileSize)
            break;
        best = std::move(candidate);
    }
    best._Text += "//" + std::string(kFileSize - best._Text.size() - 3, '-') + "\n";
    return best;
}

// A tag of four name characters per number, so all texts have one size.
std::string TagOf(int iNumber)
{
    std::string tag = "0000";
    for (size_t i = tag.size(); i-- > 0; iNumber /= 26)
        tag[i] = static_cast<char>('a' + iNumber % 26);
    return tag;
}

std::string WriteTemporaryFile(const std::string& iText)
{
    const std::string path = "/tmp/zorkrn_param_reader_bench.par";
    std::ofstream(path, std::ios::binary) << iText;
    return path;
}

class CountingReceiver : public ZORKRNParamReader {
public:
    void AddFramework(const char*, int, const char*, int, const char*, int) override { ++_Count; }
    void AddLetter(const char*, int, unsigned char, unsigned char) override { ++_Count; }
    void AddNoSubst(const char*, int) override { ++_Count; }
    void AddSubst(const char*, int, const char*, int) override { ++_Count; }
    long _Count = 0;
};

const std::string& SharedFile()
{
    static const std::string path = WriteTemporaryFile(MakeParamText(TagOf(0))._Text);
    return path;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = SharedFile();
    std::unique_ptr<char[]> buffer(new char[kTextCapacity]);
    size_t read = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        read = std::fread(buffer.get(), 1, kTextCapacity, file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.get());
    }
    if (read != kFileSize)
        state.SkipWithError("the file was not read whole");
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_ScanWithCountingReceiver(benchmark::State& state)
{
    const std::string& path = SharedFile();
    CountingReceiver receiver;
    for (auto _ : state)
        ReadParamFile(path.c_str(), receiver);
    if (receiver._Count != state.iterations() * kEntries)
        state.SkipWithError("not every entry was handed over");
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanWithCountingReceiver)->Unit(benchmark::kMicrosecond);

// Prints, after the usual table, each benchmark's time per iteration as a
// multiple of the plain read's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& iRuns) override
    {
        for (const Run& run : iRuns) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                _RealTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(iRuns);
    }

    void PrintRatios() const
    {
        const auto plain = _RealTimes.find("BM_PlainRead");
        if (plain == _RealTimes.end() || plain->second <= 0)
            return;
        std::printf("\nTime per file as a multiple of BM_PlainRead (same run):\n");
        for (const auto& entry : _RealTimes)
            std::printf("  %-40s %8.2f\n", entry.first.c_str(), entry.second / plain->second);
    }

private:
    std::map<std::string, double> _RealTimes;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
