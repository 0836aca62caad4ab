// migrate_bench.cpp - MigrateToItf over three corpora, against two reference
// loops over the same buffer in the same run, alternated with the engine:
// counting newlines with memchr, and the bare word split (the keyword-class
// scan, a byte at a time, no lookup).
//
//   make bench        (writes the corpora into build/bench/bench/corpus)
//   build/bench/bench/migrate_bench --benchmark_counters_tabular=true
//
// The corpora: small/ and large/ as generate-corpus.py writes them, real/ as
// generate-real-corpus.py builds it from the C++ headers installed on the
// machine. ZORKRN_BENCH_CORPUS names another folder holding the three.
// Counters: ratio_to_word_split is the engine's speed over the word split's;
// vs_small_tables is a workload's ratio over that of the same text with its
// own, small tables (small_text_large_tables and real_text_large_tables add
// the large corpus's 100,000 letters and 100,000 substitutions);
// allocs_per_MB counts heap allocations while migrating; engine_B_per_cycle
// and word_split_B_per_cycle are bytes per time-stamp counter tick of the
// fastest run (x86-64 only: the counter ticks at a fixed rate, near the
// nominal clock, whatever the core's clock does).
#include "KeywordCharClass.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Allocation counting: operator new and malloc, which ZORString uses.
// ---------------------------------------------------------------------------

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

extern "C" void* malloc(std::size_t iSize)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(iSize);
}

extern "C" void* calloc(std::size_t iCount, std::size_t iSize)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(iCount, iSize);
}

extern "C" void* realloc(void* iBlock, std::size_t iSize)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(iBlock, iSize);
}

void* operator new(std::size_t iSize)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = __libc_malloc(iSize == 0 ? 1 : iSize))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* iBlock) noexcept { __libc_free(iBlock); }
void operator delete(void* iBlock, std::size_t) noexcept { __libc_free(iBlock); }

namespace {

// ---------------------------------------------------------------------------
// The corpus: every source file, NUL-terminated, one after the other.
// ---------------------------------------------------------------------------

struct Corpus {
    std::string _Buffer;
    std::vector<std::size_t> _FileStarts;
    std::vector<std::size_t> _FileEnds;  // each text's NUL, as the engine sees it
    std::size_t _TextBytes = 0;          // without the NULs
};

std::string CorpusRoot()
{
    const char* root = std::getenv("ZORKRN_BENCH_CORPUS");
    return root != nullptr ? root : ZORKRN_BENCH_CORPUS_DIR;
}

Corpus LoadSources(const std::filesystem::path& iDir)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(iDir / "src"))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    Corpus corpus;
    for (const std::filesystem::path& path : paths) {
        const std::size_t start = corpus._Buffer.size();
        const std::size_t size = static_cast<std::size_t>(std::filesystem::file_size(path));
        corpus._FileStarts.push_back(start);
        corpus._Buffer.resize(start + size + 1);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr || std::fread(&corpus._Buffer[start], 1, size, file) != size) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(1);
        }
        std::fclose(file);
        corpus._Buffer[start + size] = '\0';
        corpus._FileEnds.push_back(start + std::strlen(&corpus._Buffer[start]));
        corpus._TextBytes += size;
    }
    return corpus;
}

// The tables of one corpus: its letters join the process-wide table.
struct MigrationTables {
    ZORSysSimpleHashTable _Subst{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORSysSimpleHashTable _NoSubst{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
};

// Reads the parameter files of every folder of iDirs, in order, into one
// set of tables.
std::unique_ptr<MigrationTables> LoadTables(const std::vector<std::filesystem::path>& iDirs)
{
    auto tables = std::make_unique<MigrationTables>();
    std::unique_ptr<ZORKRNReplaceParamReader> reader;
    for (const std::filesystem::path& dir : iDirs) {
        for (int index = 1;; ++index) {
            const std::filesystem::path path =
                dir / (index == 1 ? std::string("params.par") : "params" + std::to_string(index) + ".par");
            if (!std::filesystem::exists(path))
                break;
            if (reader == nullptr)
                reader = std::make_unique<ZORKRNReplaceParamReader>(path.c_str(), tables->_Subst);
            ReadParamFile(path.c_str(), *reader);
        }
    }
    if (reader != nullptr)
        reader->FillLetterNotToSubstHTab(tables->_NoSubst);
    return tables;
}

struct Workload {
    std::shared_ptr<const Corpus> _pCorpus;
    std::unique_ptr<MigrationTables> _Tables;
    const char* _SmallTables = nullptr;
};

std::shared_ptr<const Corpus> LoadCorpus(const std::string& iName)
{
    static std::map<std::string, std::shared_ptr<const Corpus>> corpora;
    std::shared_ptr<const Corpus>& corpus = corpora[iName];
    if (corpus == nullptr)
        corpus = std::make_shared<const Corpus>(LoadSources(std::filesystem::path(CorpusRoot()) / iName));
    return corpus;
}

// A workload: the text of one corpus, migrated with the tables of some.
struct WorkloadRecipe {
    const char* _Name;
    const char* _Text;
    std::vector<const char*> _Tables;
    const char* _SmallTables;  // the workload that vs_small_tables compares with, or null
};

// "small", "large" and "real" migrate each corpus with its own tables; the
// "..._large_tables" ones migrate a corpus's text with its own tables and
// those of the large corpus, so that only the size of the tables differs.
const std::vector<WorkloadRecipe>& WorkloadRecipes()
{
    static const std::vector<WorkloadRecipe> recipes = {
        {"small", "small", {"small"}, nullptr},
        {"real", "real", {"real"}, nullptr},
        {"large", "large", {"large"}, "small"},
        {"small_text_large_tables", "small", {"small", "large"}, "small"},
        {"real_text_large_tables", "real", {"real", "large"}, "real"},
    };
    return recipes;
}

// The workloads are loaded at first use, so that the large tables' letters
// join the process-wide letter table only after the small tables have been
// measured.
Workload& GetWorkload(const std::string& iName)
{
    static std::map<std::string, Workload> workloads;
    Workload& workload = workloads[iName];
    if (workload._Tables != nullptr)
        return workload;
    const std::filesystem::path root = CorpusRoot();
    for (const WorkloadRecipe& recipe : WorkloadRecipes()) {
        if (iName != recipe._Name)
            continue;
        std::vector<std::filesystem::path> tableDirs;
        for (const char* tables : recipe._Tables)
            tableDirs.push_back(root / tables);
        workload = Workload{LoadCorpus(recipe._Text), LoadTables(tableDirs), recipe._SmallTables};
        return workload;
    }
    std::fprintf(stderr, "no workload %s\n", iName.c_str());
    std::exit(1);
}

// ---------------------------------------------------------------------------
// The three loops over the buffer.
// ---------------------------------------------------------------------------

std::size_t CountNewlines(const Corpus& iCorpus)
{
    std::size_t count = 0;
    const char* cursor = iCorpus._Buffer.data();
    const char* const end = cursor + iCorpus._Buffer.size();
    while ((cursor = static_cast<const char*>(
                std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor))))) {
        ++count;
        ++cursor;
    }
    return count;
}

// The scan of SkipNonWord and SkipWord, a character at a time.
std::size_t CountWords(const Corpus& iCorpus)
{
    std::size_t words = 0;
    for (std::size_t start : iCorpus._FileStarts) {
        const char* cursor = iCorpus._Buffer.data() + start;
        for (;;) {
            while (*cursor != '\0' && !zorkrn::IsKeywordByte(*cursor))
                ++cursor;
            if (*cursor == '\0')
                break;
            while (zorkrn::IsKeywordByte(*cursor))
                ++cursor;
            ++words;
        }
    }
    return words;
}

// As the tool's sink: a NUL-terminated piece inside the text (its rest)
// runs to the text's end, which the sink knows; any other one is measured.
std::string* gSink = nullptr;
const char* gTextBegin = nullptr;
const char* gTextEnd = nullptr;

void AppendToSink(const char* iPiece, int iLength)
{
    std::size_t length = static_cast<std::size_t>(iLength);
    if (iLength < 0)
        length = std::less_equal<const char*>()(gTextBegin, iPiece) &&
                         std::less_equal<const char*>()(iPiece, gTextEnd)
                     ? static_cast<std::size_t>(gTextEnd - iPiece)
                     : std::strlen(iPiece);
    gSink->append(iPiece, length);
}

void MigrateAll(const Workload& iWorkload, std::string& ioSink)
{
    gSink = &ioSink;
    const Corpus& corpus = *iWorkload._pCorpus;
    for (std::size_t file = 0; file < corpus._FileStarts.size(); ++file) {
        ioSink.clear();
        gTextBegin = corpus._Buffer.data() + corpus._FileStarts[file];
        gTextEnd = corpus._Buffer.data() + corpus._FileEnds[file];
        MigrateToItf(gTextBegin, iWorkload._Tables->_NoSubst, iWorkload._Tables->_Subst, AppendToSink, 0, 1);
        benchmark::DoNotOptimize(ioSink.data());
    }
}

// The time-stamp counter, or 0 where there is none.
std::uint64_t Ticks()
{
#if defined(__x86_64__)
    return __rdtsc();
#else
    return 0;
#endif
}

// The fastest of the runs measured so far of one loop: seconds and ticks.
struct Fastest {
    double _Seconds = 1e30;
    double _Ticks = 1e30;

    template <typename Loop>
    void Measure(Loop&& iLoop)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t startTicks = Ticks();
        iLoop();
        const double ticks = static_cast<double>(Ticks() - startTicks);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < _Seconds) {
            _Seconds = seconds;
            _Ticks = ticks;
        }
    }
};

// The ratio to the word split of each workload measured so far.
std::map<std::string, double> gRatios;

// ---------------------------------------------------------------------------
// Benchmarks.
// ---------------------------------------------------------------------------

void BM_NewlinesMemchr(benchmark::State& ioState)
{
    const Corpus& corpus = *GetWorkload("small")._pCorpus;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(CountNewlines(corpus));
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) *
                              static_cast<std::int64_t>(corpus._Buffer.size()));
}

void BM_BareWordSplit(benchmark::State& ioState)
{
    const Corpus& corpus = *GetWorkload("small")._pCorpus;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(CountWords(corpus));
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) *
                              static_cast<std::int64_t>(corpus._Buffer.size()));
}

void BM_Migrate(benchmark::State& ioState, const char* iCorpusName)
{
    const Workload& workload = GetWorkload(iCorpusName);
    const Corpus& corpus = *workload._pCorpus;
    std::string sink;
    sink.reserve(4 * 1024 * 1024);
    MigrateAll(workload, sink);  // warm up

    // The engine and the two references alternate, so that a change of the
    // machine's load hits all three alike; each keeps its fastest run.
    Fastest engine, wordSplit, newlines;
    long allocations = 0;
    for (auto _ : ioState) {
        const long allocationsBefore = gAllocations.load();
        engine.Measure([&] { MigrateAll(workload, sink); });
        allocations += gAllocations.load() - allocationsBefore;
        wordSplit.Measure([&] { benchmark::DoNotOptimize(CountWords(corpus)); });
        newlines.Measure([&] { benchmark::DoNotOptimize(CountNewlines(corpus)); });
    }
    const double engineSeconds = engine._Seconds, wordSplitSeconds = wordSplit._Seconds;
    const double memchrSeconds = newlines._Seconds;

    const double bytes = static_cast<double>(corpus._Buffer.size());
    if (Ticks() != 0) {
        ioState.counters["engine_B_per_cycle"] = bytes / engine._Ticks;
        ioState.counters["word_split_B_per_cycle"] = bytes / wordSplit._Ticks;
    }
    const double ratio = wordSplitSeconds / engineSeconds;

    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) *
                              static_cast<std::int64_t>(corpus._Buffer.size()));
    ioState.counters["engine_MBps"] = bytes / engineSeconds / 1e6;
    ioState.counters["word_split_MBps"] = bytes / wordSplitSeconds / 1e6;
    ioState.counters["memchr_MBps"] = bytes / memchrSeconds / 1e6;
    ioState.counters["ratio_to_word_split"] = ratio;
    ioState.counters["allocs_per_MB"] =
        static_cast<double>(allocations) / static_cast<double>(ioState.iterations()) / (bytes / 1e6);
    ioState.counters["letters"] =
        static_cast<double>(ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR.GetCount());
    ioState.counters["subst_keys"] = static_cast<double>(workload._Tables->_Subst.GetCount());
    gRatios[iCorpusName] = ratio;
    if (workload._SmallTables != nullptr && gRatios.count(workload._SmallTables) != 0)
        ioState.counters["vs_small_tables"] = ratio / gRatios[workload._SmallTables];
}

BENCHMARK(BM_NewlinesMemchr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWordSplit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Migrate, small_tables, "small")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Migrate, real_text, "real")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Migrate, large_tables, "large")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Migrate, small_text_large_tables, "small_text_large_tables")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Migrate, real_text_large_tables, "real_text_large_tables")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
