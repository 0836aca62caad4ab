// TreeFacts.h - what the checks need to know of the whole selection before
// any file is migrated: the macros that paste their parameters, every file
// under the folders walked, and which of them are selected.
//
// The first pass reads the selected files once, on the run's threads, for
// their #define and #include lines, and warns of each #include of a file of
// the walked tree that the selection leaves out (include-not-selected).
// Where macros make names of fixed words and an argument, the names code
// spells out are looked for later (SpelledMadeNames).
#ifndef ZORKRN_MIGRATE_TREEFACTS_H
#define ZORKRN_MIGRATE_TREEFACTS_H

#include "FileMigration.h"
#include "Options.h"
#include "audit/Diagnostics.h"
#include "audit/MacroTable.h"
#include "audit/SpelledMadeNames.h"
#include "audit/TreeIndex.h"
#include "selection/SelectedFile.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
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

// A selected file that the first pass migrated and found left as it is,
// without a replacement to check: the migration need not read it again.
struct SettledFile {
    bool _Settled = false;
    std::size_t _Bytes = 0;
    FileId _Id{};
};

struct TreeFacts {
    MacroTable _Macros;
    TreeIndex _Files;
    // NormalPath of each selected file: its own path where that is normal
    // already (the selection outlives the facts), else a copy kept here.
    std::unordered_set<std::string_view> _Selected;
    std::deque<std::string> _NormalPaths;
    SpelledMadeNames _SpelledMadeNames;
    // The include-not-selected hits of each file with any, by its path as
    // selected, in text order: listed by the first pass, reported with the
    // file's other hits.
    std::unordered_map<std::string, std::vector<IncludeLeftOut>> _IncludesLeftOut;
    // By selection index, when the first pass migrated the files too.
    std::vector<SettledFile> _Settled;

    const SettledFile* SettledAt(std::size_t iIndex) const
    {
        return iIndex < _Settled.size() && _Settled[iIndex]._Settled ? &_Settled[iIndex] : nullptr;
    }
};

// Whether a check on in iDiagnostics needs the first pass.
bool NeedsTreeFacts(const Diagnostics& iDiagnostics);

// The first pass over iFiles (iFolders: the folders walked); its warnings go
// to standard error in selection order. With ipSettleBy, it migrates each
// file it reads by those tables, and marks those that stay as they are with
// no replacement (until most files it tried change: then the migration
// would read them again anyway).
void GatherTreeFacts(const Options& iOptions, const std::deque<SelectedFile>& iFiles,
                     const std::vector<std::string>& iFolders, Diagnostics& ioDiagnostics, TreeFacts& oFacts,
                     const MigrationTables* ipSettleBy = nullptr);

// The first pass of --stdout, over its one text (iPath: its name, "-" for
// standard input): the macros it defines and the made names it spells out.
void GatherTextFacts(const std::string& iPath, const char* iText, std::size_t iSize,
                     const Diagnostics& iDiagnostics, TreeFacts& oFacts);

}  // namespace zorkrn_migrate

#endif
