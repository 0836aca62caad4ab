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

#include "Diagnostics.h"
#include "MacroTable.h"
#include "Options.h"
#include "TreeIndex.h"

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

struct SelectedFile;

struct TreeFacts {
    MacroTable _Macros;
    TreeIndex _Files;
    std::unordered_set<std::string> _Selected;  // NormalPath of each selected file
    // The identifiers that the selected files spell out in code and that
    // have the form of a name some macro makes (LOG_WARNING of LOG_ ## s).
    std::unordered_set<std::string> _SpelledMadeNames;
};

// Whether a check on in iDiagnostics needs the first pass.
bool NeedsTreeFacts(const Diagnostics& iDiagnostics);

// The first pass over iFiles (iFolders: the folders walked); its warnings go
// to standard error in selection order.
void GatherTreeFacts(const Options& iOptions, const std::deque<SelectedFile>& iFiles,
                     const std::vector<std::string>& iFolders, Diagnostics& ioDiagnostics, TreeFacts& oFacts);

}  // namespace zorkrn_migrate

#endif
