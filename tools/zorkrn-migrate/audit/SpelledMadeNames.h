// SpelledMadeNames.h - the identifiers that the selected files spell out in
// code and that have the form of a name some macro makes (LOG_WARNING of
// LOG_ ## s, not beside a ## itself).
//
// Where the sources stay as they are for the whole run, each name asked is
// looked for on its own, on the first question, through the tree: a run
// asks of few names, and a search for one skips through the texts far
// faster than reading every word of them. Past kMostSearched names asked
// (none, where most files change and many names will be), all the names
// are read at once. Where the run rewrites the sources (-i,
// --interactive), they are read before the first file is migrated.
#ifndef ZORKRN_MIGRATE_SPELLEDMADENAMES_H
#define ZORKRN_MIGRATE_SPELLEDMADENAMES_H

#include "audit/MacroTable.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zorkrn_migrate {

struct SelectedFile;

// Runs iWork on iThreads threads, the calling one among them; threads that
// cannot be started leave their share to the others.
void RunOnThreads(unsigned iThreads, const std::function<void()>& iWork);

// Holds may be asked from any thread.
class SpelledMadeNames {
public:
    static constexpr std::size_t kMostSearched = 2;

    // Reads the names of iFiles (the selection; those migrated) now.
    void ReadNow(const std::deque<SelectedFile>& iFiles, const MacroTable& iMacros, unsigned iThreads);
    // Looks for them as asked, the first iMostSearched names one by one;
    // iFiles and iMacros are kept by the caller.
    void SearchWhenAsked(const std::deque<SelectedFile>& iFiles, const MacroTable& iMacros, unsigned iThreads,
                         std::size_t iMostSearched = kMostSearched);
    // The names of one text, for a run over that text alone.
    void Fill(std::unordered_set<std::string>&& iNames);

    bool Holds(const std::string& iName) const;

private:
    bool Search(const std::string& iName) const;
    std::unordered_set<std::string> ReadAll() const;

    const std::deque<SelectedFile>* _pFiles = nullptr;
    const MacroTable* _pMacros = nullptr;
    unsigned _Threads = 1;
    std::size_t _MostSearched = kMostSearched;
    mutable std::mutex _Lock;
    mutable bool _HasAll = false;
    mutable std::unordered_set<std::string> _Names;          // once _HasAll
    mutable std::unordered_map<std::string, bool> _Answers;  // before: of each name searched
};

}  // namespace zorkrn_migrate

#endif
