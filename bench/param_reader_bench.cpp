// Reading a parameter file of about 999,000 characters and 40,000 entries:
// a plain read of the file (fopen and one fread) is the reference; the scan
// through ReadParamFile with a receiver that only counts, and the reading
// into the migration tables, are measured against it in the same run.
//
// Letters are never removed from the process-wide letter table, so reading
// the same file again makes every letter a duplicate (reported on standard
// error, the new letter dropped). BM_ReadIntoTables measures the first read
// of a process: after each iteration, with the timer paused, it takes the
// file's letters out of the table again and deletes the substitution
// records. BM_ReReadIntoTables measures the duplicate road on its own, with
// standard error sent to /dev/null.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNParamReader.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 40000;
constexpr size_t kFileSize = 999000;
constexpr int kTextCapacity = 1000000;

// Of every 20 entries: 5 interfaced and 4 renamed letters, 9 substs, one
// letter not to substitute and one framework entry.
constexpr int kGroups = kEntries / 20;
constexpr int kLetters = kGroups * 9;
constexpr int kNoSubsts = kGroups;
constexpr int kSubsts = kGroups * 9;

struct ParamText {
    std::string _Text;
    std::vector<std::string> _LetterCutNames;
    std::vector<std::string> _SubstKeys;
};

// iPad lengthens every name, to bring the text to its size.
ParamText MakeEntries(const std::string& iPad)
{
    ParamText param;
    std::string& text = param._Text;
    text += "// generated for the reading benchmark\n[interfaced]\n";
    for (int i = 0; i < kGroups * 5; ++i) {
        param._LetterCutNames.push_back("Body" + std::to_string(i) + iPad);
        text += "ZOR" + param._LetterCutNames.back() + (i % 3 ? " Public\n" : " Protected\n");
    }
    text += "\n[renamed]\n";
    for (int i = 0; i < kGroups * 4; ++i) {
        param._LetterCutNames.push_back("Edge" + std::to_string(i) + iPad);
        text += "ZOR" + param._LetterCutNames.back() + (i % 2 ? " Public\n" : "\tProtected\n");
    }
    text += "\n[letter_no_subst] // the first letters stay as they are\n";
    for (int i = 0; i < kNoSubsts; ++i)
        text += "ZORBody" + std::to_string(i) + iPad + "\n";
    text += "\n[framework]\n";
    for (int i = 0; i < kGroups; ++i)
        text += "Fw" + std::to_string(i) + " Kind Base+Ext\n";
    text += "\n/* words to replace,\n   one a line */\n[subst]\n";
    for (int i = 0; i < kSubsts; ++i) {
        param._SubstKeys.push_back("GetPart" + std::to_string(i) + iPad);
        text += param._SubstKeys.back() + "() NewPart" + std::to_string(i) + "()\n";
    }
    return param;
}

// The longest padding that keeps the entries within kFileSize characters;
// a closing comment fills the text up to exactly kFileSize.
ParamText MakeParamText()
{
    ParamText best = MakeEntries("");
    for (std::string pad = "x";; pad += 'x') {
        ParamText candidate = MakeEntries(pad);
        if (candidate._Text.size() + 4 > kFileSize)
            break;
        best = std::move(candidate);
    }
    best._Text += "//" + std::string(kFileSize - best._Text.size() - 3, '-') + "\n";
    return best;
}

struct SharedFile {
    ParamText _Param = MakeParamText();
    std::string _Path = "/tmp/zorkrn_param_reader_bench.par";

    SharedFile() { std::ofstream(_Path, std::ios::binary) << _Param._Text; }
};

const SharedFile& File()
{
    static const SharedFile file;
    return file;
}

class CountingReceiver : public ZORKRNParamReader {
public:
    void AddFramework(const char*, int, const char*, int, const char*, int) override { ++_Count; }
    void AddLetter(const char*, int, unsigned char, unsigned char) override { ++_Count; }
    void AddNoSubst(const char*, int) override { ++_Count; }
    void AddSubst(const char*, int, const char*, int) override { ++_Count; }
    long _Count = 0;
};

// The substitution table and its records, which belong to the caller.
class SubstTable {
public:
    SubstTable() : _HTab(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare) {}
    ~SubstTable()
    {
        std::vector<ZORKRNWordToReplace*> heads;
        for (const std::string& key : File()._Param._SubstKeys)
            heads.push_back(FindFirstWordToReplace(key.c_str(), _HTab));
        _HTab.RemoveAll();
        for (ZORKRNWordToReplace* head : heads)
            delete head;
    }
    ZORSysSimpleHashTable _HTab;
};

// Takes the letters of the file out of the process-wide table and deletes
// them, as if the process had just started.
void ForgetTheFilesLetters()
{
    std::vector<ZORKRNLetterAndItf*> letters;
    for (const std::string& cutName : File()._Param._LetterCutNames)
        letters.push_back(ZORKRNLetterAndItf::FindLetterWithCutName(ZORString(cutName.c_str())));
    ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.RemoveAll();
    for (ZORKRNLetterAndItf* letter : letters)
        delete letter;
}

// Reads the file into fresh tables; false when not every entry arrived.
bool ReadIntoTables()
{
    SubstTable substs;
    ZORKRNReplaceParamReader reader(File()._Path.c_str(), substs._HTab);
    ReadParamFile(File()._Path.c_str(), reader);
    ZORSysSimpleHashTable noSubsts(0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare);
    reader.FillLetterNotToSubstHTab(noSubsts);
    return substs._HTab.GetCount() == static_cast<size_t>(kSubsts) &&
           noSubsts.GetCount() == static_cast<size_t>(kNoSubsts);
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = File()._Path;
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
    const std::string& path = File()._Path;
    CountingReceiver receiver;
    for (auto _ : state)
        ReadParamFile(path.c_str(), receiver);
    if (receiver._Count != state.iterations() * kEntries)
        state.SkipWithError("not every entry was handed over");
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_ReadIntoTables(benchmark::State& state)
{
    ForgetTheFilesLetters();
    bool complete = true;
    for (auto _ : state) {
        complete = ReadIntoTables() && complete;
        state.PauseTiming();
        complete = ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount() == kLetters && complete;
        ForgetTheFilesLetters();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the tables did not receive every entry");
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// Every letter is already known: each one is reported and dropped.
void BM_ReReadIntoTables(benchmark::State& state)
{
    ForgetTheFilesLetters();
    ReadIntoTables();
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    for (auto _ : state)
        ReadIntoTables();
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(devNull);
    close(savedStderr);
    ForgetTheFilesLetters();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanWithCountingReceiver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadIntoTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReReadIntoTables)->Unit(benchmark::kMicrosecond);

// Prints, after the usual table, each benchmark's time per iteration as a
// multiple of the plain read's, and per entry (all times are microseconds).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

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
        std::printf("\nPer file, as a multiple of BM_PlainRead (same run), and per entry:\n");
        for (const auto& entry : _RealTimes) {
            std::printf("  %-30s %8.2f x %10.1f ns/entry\n", entry.first.c_str(),
                        entry.second / plain->second, entry.second * 1000.0 / kEntries);
        }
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
