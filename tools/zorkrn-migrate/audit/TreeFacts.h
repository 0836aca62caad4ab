// TreeFacts.h - what the checks need to know of the whole selection before
// any file is migrated: the macros that paste their parameters, every file
// under the folders walked, and which of them are selected.
//
// The first pass reads the selected files once, on the run's threads, for
// their #define and #include lines (and, where macros make names of fixed
// words and an argument, once more for the names code spells out), and warns of each #include of a file of
// the walked tree that the selection leaves out (include-not-selected).
#ifndef ZORKRN_MIGRATE_TREEFACTS_H
#define ZORKRN_MIGRATE_TREEFACTS_H

#include "Options.h"
#include "audit/Diagnostics.h"
#include "audit/MacroTable.h"
#include "audit/TreeIndex.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

struct SelectedFile;

// An #include of a file of the walked tree that the selection leaves out.
struct IncludeLeftOut {
    std::size_t _Line;
    std::size_t _Column;
    std::string _Name;  // as the #include spells it
    std::string _Message;
};

// The identifiers that the selected files spell out in code and that have
// the form of a name some macro makes (LOG_WARNING of LOG_ ## s): read at
// once, or, where the sources stay as they are for the whole run, on the
// first question, so that a run whose replacements never touch a pasted
// argument never reads them. Holds may be asked from any thread.
class SpelledMadeNames {
public:
    void Fill(std::unordered_set<std::string>&& iNames) { _Names = std::move(iNames); }
    void ReadWhenAsked(std::function<std::unordered_set<std::string>()> iRead) { _Read = std::move(iRead); }
    bool Holds(const std::string& iName) const;

private:
    mutable std::once_flag _Once;
    mutable std::function<std::unordered_set<std::string>()> _Read;
    mutable std::unordered_set<std::string> _Names;
};

struct TreeFacts {
    MacroTable _Macros;
    TreeIndex _Files;
    std::unordered_set<std::string> _Selected;  // NormalPath of each selected file
    SpelledMadeNames _SpelledMadeNames;
    // The include-not-selected hits of each file with any, by its path as
    // selected, in text order: listed by the first pass, reported with the
    // file's other hits.
    std::unordered_map<std::string, std::vector<IncludeLeftOut>> _IncludesLeftOut;
};

// Whether a check on in iDiagnostics needs the first pass.
bool NeedsTreeFacts(const Diagnostics& iDiagnostics);

// The first pass over iFiles (iFolders: the folders walked); its warnings go
// to standard error in selection order.
void GatherTreeFacts(const Options& iOptions, const std::deque<SelectedFile>& iFiles,
                     const std::vector<std::string>& iFolders, Diagnostics& ioDiagnostics, TreeFacts& oFacts);

// The first pass of --stdout, over its one text (iPath: its name, "-" for
// standard input): the macros it defines and the made names it spells out.
void GatherTextFacts(const std::string& iPath, const char* iText, std::size_t iSize,
                     const Diagnostics& iDiagnostics, TreeFacts& oFacts);

}  // namespace zorkrn_migrate

#endif
