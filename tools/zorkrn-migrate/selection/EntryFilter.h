// EntryFilter.h - which entries of a folder a walk takes.
#ifndef ZORKRN_MIGRATE_ENTRYFILTER_H
#define ZORKRN_MIGRATE_ENTRYFILTER_H

#include "Options.h"
#include "selection/GitIgnore.h"

#include <string>

namespace zorkrn_migrate {

// Whether iName ends with one of --ext's extensions (and holds more).
bool HasWantedExtension(const Options& iOptions, const std::string& iName);

// Which entries of a folder the walk takes: the one place that decides,
// from an entry's path and name and the ignore rules of its folder, whether
// a folder is entered or a file kept. Safe to use from several threads.
class EntryFilter {
public:
    EntryFilter(const Options& iOptions, GitIgnore& ioGitIgnore) : _Options(iOptions), _GitIgnore(ioGitIgnore)
    {
    }

    // The ignore rules of the folder iPath where a walk starts, into oScope;
    // an empty string, or the message when its repository cannot be read.
    std::string ScopeAt(const std::string& iPath, IgnoreScope& oScope) const;

    // The same for the sub-folder iName (at iPath) of a folder of scope iParent.
    std::string ScopeInside(const IgnoreScope& iParent, const std::string& iPath, const std::string& iName,
                            IgnoreScope& oScope) const;

    bool EntersFolder(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return !IsExcluded(iPath, iName) && !_GitIgnore.Ignores(iScope, iName, true);
    }

    bool TakesFile(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return HasWantedExtension(_Options, iName) && !IsExcluded(iPath, iName) &&
               !_GitIgnore.Ignores(iScope, iName, false);
    }

    // Whether -o's whole tree keeps an entry that is not a folder, whatever its name.
    bool KeepsEntry(const IgnoreScope& iScope, const std::string& iPath, const std::string& iName) const
    {
        return !IsExcluded(iPath, iName) && !_GitIgnore.Ignores(iScope, iName, false);
    }

private:
    bool IsExcluded(const std::string& iPath, const std::string& iName) const;

    const Options& _Options;
    GitIgnore& _GitIgnore;
};

}  // namespace zorkrn_migrate

#endif
