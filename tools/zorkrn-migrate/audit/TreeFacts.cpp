// TreeFacts.cpp - the first pass over the selection.
#include "audit/TreeFacts.h"

#include "FileReading.h"
#include "PathNames.h"
#include "Thread.h"
#include "ZORKRNItfTextUtilities.h"
#include "selection/FileSelection.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

namespace zorkrn_migrate {

namespace {

// What the pass found in one file, kept apart so that the files' findings
// join in selection order whatever thread read them.
struct FileFinds {
    std::unique_ptr<MacroTable> _pMacros;
};

bool HasExtension(const std::string& iName, const std::vector<std::string>& iExtensions)
{
    for (const std::string& extension : iExtensions)
        if (iName.size() > extension.size() &&
            iName.compare(iName.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

// Why the walk left iPath out, and the flag that takes it.
std::string HowToTake(const Options& iOptions, const std::string& iPath)
{
    const std::string name = BaseNameOf(iPath);
    if (!HasExtension(name, iOptions._Extensions)) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0)
            return "its name has no extension the walk takes: name it as a PATH or in --files-from";
        std::string list;
        for (const std::string& extension : iOptions._Extensions)
            list += (list.empty() ? "" : ",") + extension.substr(1);
        return "the extension " + name.substr(dot) + " is not taken: add it with --ext=" + list + "," +
               name.substr(dot + 1);
    }
    if (iPath.find("/.") != std::string::npos || name[0] == '.')
        return "it is hidden: name it as a PATH";
    return "--exclude or git's ignore rules leave it out: name it as a PATH, or use --no-ignore";
}

// -o's whole tree also lists the files it copies, which the selection leaves out.
bool IsMigrated(const SelectedFile& iFile) { return iFile._Kind == OutputKind::Migrated; }

class FirstPass {
public:
    FirstPass(const Options& iOptions, const std::deque<SelectedFile>& iFiles, Diagnostics& ioDiagnostics,
              TreeFacts& ioFacts, const MigrationTables* ipSettleBy)
        : _Options(iOptions),
          _Files(iFiles),
          _Diagnostics(ioDiagnostics),
          _Facts(ioFacts),
          _pSettleBy(ipSettleBy),
          _LeftOut(iFiles.size()),
          _Finds(iFiles.size()),
          _Read(new std::atomic<bool>[iFiles.size()]())
    {
        if (_pSettleBy != nullptr)
            _Facts._Settled.resize(iFiles.size());
    }

    void Run()
    {
        const unsigned threads = std::max(1u, std::min<unsigned>(_Options._Jobs, 64));
        OnThreads(threads, &FirstPass::ReadDefinitions);
        MergeReadInOrder(std::unique_lock<std::mutex>(_MergeLock));
        _Facts._Macros.Finish();
        if (_Diagnostics.IsEnabled(Check::MacroPaste) && _Facts._Macros.MakesNames()) {
            // -i and --interactive rewrite the sources while the run goes on.
            if (_Options._Mode == Mode::InPlace || _Options._Interactive)
                _Facts._SpelledMadeNames.ReadNow(_Files, _Facts._Macros, threads);
            else
                _Facts._SpelledMadeNames.SearchWhenAsked(
                    _Files, _Facts._Macros, threads, MostFilesChange() ? 0 : SpelledMadeNames::kMostSearched);
        }
        const Severity severity = RowOf(Check::IncludeNotSelected)._InCode;
        for (std::size_t index = 0; index < _Files.size(); ++index) {
            if (_LeftOut[index].empty())
                continue;
            for (const IncludeLeftOut& hit : _LeftOut[index])
                _Diagnostics.Report(Check::IncludeNotSelected, severity, _Files[index]._Path,
                                    static_cast<int>(hit._Line), static_cast<int>(hit._Column), hit._Message);
            _Facts._IncludesLeftOut[_Files[index]._Path] = std::move(_LeftOut[index]);
        }
    }

private:
    void OnThreads(unsigned iThreads, void (FirstPass::*iWork)())
    {
        RunOnThreads(iThreads, [this, iWork] { (this->*iWork)(); });
    }

    // A thread's buffers for the migrations of Settle.
    struct Settler {
        std::string _Migrated;
        ReplacementTrace _Trace;
    };

    void ReadDefinitions()
    {
        Settler settler;
        for (std::size_t index = _Next++; index < _Files.size(); index = _Next++) {
            ReadFile(index, settler);
            _Read[index].store(true, std::memory_order_release);
            MergeReadInOrder(std::unique_lock<std::mutex>(_MergeLock, std::try_to_lock));
        }
    }

    void ReadFile(std::size_t iIndex, Settler& ioSettler)
    {
        const std::string& path = _Files[iIndex]._Path;
        FileText text;
        if (!IsMigrated(_Files[iIndex]) || ReadFileText(path.c_str(), text) != 0)
            return;  // the migration reports it
        auto macros = std::make_unique<MacroTable>();
        macros->AddDefinitions(path, text._Bytes.get(), text._Size);
        if (macros->HasDefinitions())
            _Finds[iIndex]._pMacros = std::move(macros);
        if (_Diagnostics.IsEnabled(Check::IncludeNotSelected))
            CheckIncludes(path, text, _LeftOut[iIndex]);
        if (_pSettleBy != nullptr && _Settling.load(std::memory_order_relaxed))
            Settle(iIndex, text, ioSettler);
    }

    // The macros of the files read join the tree's in selection order as
    // soon as the files before them are read, so that only those of the
    // files read ahead of a slow one wait. A thread that finds another
    // merging goes on reading (iLock does not own the lock); the pass's end
    // merges what is left.
    void MergeReadInOrder(std::unique_lock<std::mutex> iLock)
    {
        if (!iLock.owns_lock())
            return;
        for (; _NextMerged < _Files.size() && _Read[_NextMerged].load(std::memory_order_acquire);
             ++_NextMerged) {
            std::unique_ptr<MacroTable>& macros = _Finds[_NextMerged]._pMacros;
            if (macros)
                _Facts._Macros.Merge(std::move(*macros));
            macros.reset();
        }
    }

    // Whether settling stopped: most files that the pass tried change.
    bool MostFilesChange() const { return _pSettleBy != nullptr && !_Settling; }

    // Where most files change, the migration reads and migrates them again:
    // past the first kSettleTrial files, settling stops once fewer than half
    // of those tried settled.
    static constexpr std::size_t kSettleTrial = 64;

    // Whether the words after 'new' that the new rule left (all an unchanged
    // text's trace holds) are no [subst] key: then no check has a hit.
    bool NoSubstKeyAfterNew(const FileText& iText, const ReplacementTrace& iTrace, std::string& ioWord) const
    {
        for (const TracedReplacement& left : iTrace) {
            ioWord.assign(iText._Bytes.get() + left._Begin, left._End - left._Begin);
            if (FindFirstWordToReplace(ioWord.c_str(), *_pSettleBy->_pSubsts) != nullptr)
                return false;
        }
        return true;
    }

    void Settle(std::size_t iIndex, const FileText& iText, Settler& ioSettler)
    {
        const bool settled = MigrateText(iText, *_pSettleBy, ioSettler._Migrated, &ioSettler._Trace) ==
                                 MigrationOutcome::Unchanged &&
                             NoSubstKeyAfterNew(iText, ioSettler._Trace, ioSettler._Migrated);
        if (settled)
            _Facts._Settled[iIndex] = {true, iText._Size, {iText._Status.st_dev, iText._Status.st_ino}};
        const std::size_t tried = ++_Tried;
        const std::size_t unsettled = settled ? _Unsettled.load() : ++_Unsettled;
        if (tried >= kSettleTrial && 2 * unsettled > tried)
            _Settling = false;
    }

    // A shard leaves out the files of the other shards, which they migrate:
    // such a file is not left out of the run. Which shard takes a file the
    // index cannot tell, so under --shard any file of a taken extension is
    // given the benefit of the doubt.
    bool InAnotherShard(const std::string& iPath) const
    {
        return _Options._ShardCount > 1 && HasExtension(BaseNameOf(iPath), _Options._Extensions);
    }

    void CheckIncludes(const std::string& iPath, const FileText& iText,
                       std::vector<IncludeLeftOut>& oHits) const
    {
        for (const IncludeLine& include : IncludeLines(iText._Bytes.get(), iText._Size)) {
            const std::string* const found = _Facts._Files.FindPathEnding(include._Name, FolderOf(iPath));
            if (found == nullptr || _Facts._Selected.count(*found) != 0 || InAnotherShard(*found))
                continue;
            oHits.push_back(
                IncludeLeftOut{include._Line, include._Column, include._Name,
                               "'" + include._Name + "' names " + *found +
                                   ", which this run leaves out, so its names keep their old spelling: " +
                                   HowToTake(_Options, *found)});
        }
    }

    const Options& _Options;
    const std::deque<SelectedFile>& _Files;
    Diagnostics& _Diagnostics;
    TreeFacts& _Facts;
    const MigrationTables* const _pSettleBy;
    std::vector<std::vector<IncludeLeftOut>> _LeftOut;  // each file's hits
    std::vector<FileFinds> _Finds;                      // each file's macros, until merged
    const std::unique_ptr<std::atomic<bool>[]> _Read;   // each file's read is done
    std::mutex _MergeLock;
    std::size_t _NextMerged = 0;  // the first file whose macros are not merged
    std::atomic<std::size_t> _Next{0};
    std::atomic<bool> _Settling{true};
    std::atomic<std::size_t> _Tried{0};
    std::atomic<std::size_t> _Unsettled{0};
};

}  // namespace

bool NeedsTreeFacts(const Diagnostics& iDiagnostics)
{
    return iDiagnostics.IsEnabled(Check::MacroPaste) || iDiagnostics.IsEnabled(Check::IncludeNotSelected) ||
           iDiagnostics.IsEnabled(Check::IncludeMissing);
}

void GatherTreeFacts(const Options& iOptions, const std::deque<SelectedFile>& iFiles,
                     const std::vector<std::string>& iFolders, Diagnostics& ioDiagnostics, TreeFacts& oFacts,
                     const MigrationTables* ipSettleBy)
{
    // The walk of the folders beside the selection's paths.
    const auto walk = [&iFolders, &oFacts] {
        for (const std::string& folder : iFolders)
            oFacts._Files.AddFolder(folder);
    };
    std::vector<std::string_view> selected;  // each path once, in selection order
    {
        std::vector<Thread> walker;
        try {
            walker.emplace_back(walk);
        } catch (const std::system_error&) {
            walk();
        }
        for (const SelectedFile& file : iFiles) {
            if (!IsMigrated(file))
                continue;
            std::string normal = NormalPath(file._Path);
            std::string_view path = file._Path;
            if (normal != file._Path) {
                oFacts._NormalPaths.push_back(std::move(normal));
                path = oFacts._NormalPaths.back();
            }
            if (oFacts._Selected.insert(path).second)
                selected.push_back(path);
        }
        for (Thread& thread : walker)
            thread.Join();
    }
    for (const std::string_view path : selected)
        if (oFacts._Files.FindPathEnding(path) == nullptr)
            oFacts._Files.AddFile(std::string(path));  // named itself, outside the folders
    FirstPass(iOptions, iFiles, ioDiagnostics, oFacts, ipSettleBy).Run();
}

void GatherTextFacts(const std::string& iPath, const char* iText, std::size_t iSize,
                     const Diagnostics& iDiagnostics, TreeFacts& oFacts)
{
    if (!iDiagnostics.IsEnabled(Check::MacroPaste))
        return;
    oFacts._Macros.AddDefinitions(iPath, iText, iSize);
    oFacts._Macros.Finish();
    if (oFacts._Macros.MakesNames()) {
        std::unordered_set<std::string> names;
        oFacts._Macros.AddSpelledMadeNames(iText, iSize, names);
        oFacts._SpelledMadeNames.Fill(std::move(names));
    }
}

}  // namespace zorkrn_migrate
