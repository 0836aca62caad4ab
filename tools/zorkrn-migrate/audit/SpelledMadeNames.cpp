// SpelledMadeNames.cpp - the made names that code spells out, read or looked for.
#include "audit/SpelledMadeNames.h"

#include "FileReading.h"
#include "Thread.h"
#include "selection/FileSelection.h"

#include <atomic>
#include <system_error>
#include <vector>

namespace zorkrn_migrate {

namespace {

constexpr std::size_t kNamesJoinedAtOnce = 4096;

// -o's whole tree also lists the files it copies, which the selection leaves out.
bool IsMigrated(const SelectedFile& iFile) { return iFile._Kind == OutputKind::Migrated; }

// Runs iVisit(text, size) on the text of each migrated file of iFiles, on
// iThreads threads, until one returns true; whether one did.
template <typename Visit>
bool AnyText(const std::deque<SelectedFile>& iFiles, unsigned iThreads, const Visit& iVisit)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> found{false};
    RunOnThreads(iThreads, [&] {
        for (std::size_t index = next++; index < iFiles.size() && !found; index = next++) {
            FileText text;
            if (IsMigrated(iFiles[index]) && ReadFileText(iFiles[index]._Path.c_str(), text) == 0 &&
                iVisit(text._Bytes.get(), text._Size))
                found = true;
        }
    });
    return found;
}

}  // namespace

void RunOnThreads(unsigned iThreads, const std::function<void()>& iWork)
{
    std::vector<Thread> workers;
    try {
        for (unsigned index = 1; index < iThreads; ++index)
            workers.emplace_back(iWork);
    } catch (const std::system_error&) {
    }
    iWork();
    for (Thread& worker : workers)
        worker.Join();
}

void SpelledMadeNames::ReadNow(const std::deque<SelectedFile>& iFiles, const MacroTable& iMacros,
                               unsigned iThreads)
{
    SearchWhenAsked(iFiles, iMacros, iThreads);
    Fill(ReadAll());
}

void SpelledMadeNames::SearchWhenAsked(const std::deque<SelectedFile>& iFiles, const MacroTable& iMacros,
                                       unsigned iThreads, std::size_t iMostSearched)
{
    _pFiles = &iFiles;
    _pMacros = &iMacros;
    _Threads = iThreads;
    _MostSearched = iMostSearched;
}

void SpelledMadeNames::Fill(std::unordered_set<std::string>&& iNames)
{
    _Names = std::move(iNames);
    _HasAll = true;
}

bool SpelledMadeNames::Holds(const std::string& iName) const
{
    const std::lock_guard<std::mutex> guard(_Lock);
    if (!_HasAll && _pFiles == nullptr)
        return false;  // no text was read
    if (!_HasAll) {
        const auto answered = _Answers.find(iName);
        if (answered != _Answers.end())
            return answered->second;
        if (_Answers.size() < _MostSearched)
            return _Answers.emplace(iName, Search(iName)).first->second;
        _Names = ReadAll();
        _HasAll = true;
        _Answers.clear();
    }
    return _Names.count(iName) != 0;
}

bool SpelledMadeNames::Search(const std::string& iName) const
{
    return AnyText(*_pFiles, _Threads, [&iName](const char* iText, std::size_t iSize) {
        return SpellsOutName(iText, iSize, iName);
    });
}

std::unordered_set<std::string> SpelledMadeNames::ReadAll() const
{
    std::mutex lock;
    std::unordered_set<std::string> all;
    std::atomic<std::size_t> next{0};
    RunOnThreads(_Threads, [&] {
        // A thread's names join the whole set every few thousand: a set of
        // each thread's own would hold most names once a thread.
        std::unordered_set<std::string> names;
        const auto join = [&] {
            const std::lock_guard<std::mutex> guard(lock);
            while (!names.empty())
                all.insert(names.extract(names.begin()));
        };
        for (std::size_t index = next++; index < _pFiles->size(); index = next++) {
            FileText text;
            const SelectedFile& file = (*_pFiles)[index];
            if (IsMigrated(file) && ReadFileText(file._Path.c_str(), text) == 0)
                _pMacros->AddSpelledMadeNames(text._Bytes.get(), text._Size, names);
            if (names.size() >= kNamesJoinedAtOnce)
                join();
        }
        join();
    });
    return all;
}

}  // namespace zorkrn_migrate
