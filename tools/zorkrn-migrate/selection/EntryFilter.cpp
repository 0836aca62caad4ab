// EntryFilter.cpp - --ext, --exclude and git's ignore rules, for one entry.
#include "selection/EntryFilter.h"

#include "Messages.h"

#include <fnmatch.h>

namespace zorkrn_migrate {

namespace {

// Decides by name, path and ignore rules what a walk takes. The walk asks for the scope of its
// first folder, then derives each sub-folder's from its parent's; a problem comes back as a
// message that names the folder.
std::string ScopeProblem(const std::string& iPath, const std::string& iProblem)
{
    if (iProblem.empty())
        return "";
    return MessageLine("cannot read the git ignore rules of " + iPath + ": " + iProblem +
                       " (--no-ignore walks it without them)");
}

}  // namespace

bool HasWantedExtension(const Options& iOptions, const std::string& iName)
{
    for (const std::string& extension : iOptions._Extensions)
        if (iName.size() > extension.size() &&
            iName.compare(iName.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

std::string EntryFilter::ScopeAt(const std::string& iPath, IgnoreScope& oScope) const
{
    std::string problem;
    // With --no-ignore git's rules are not read, so there can be no problem to report.
    oScope = _Options._NoIgnore ? IgnoreScope() : _GitIgnore.ScopeAt(iPath, problem);
    return ScopeProblem(iPath, problem);
}

std::string EntryFilter::ScopeInside(const IgnoreScope& iParent, const std::string& iPath,
                                     const std::string& iName, IgnoreScope& oScope) const
{
    std::string problem;
    oScope = _Options._NoIgnore ? IgnoreScope() : _GitIgnore.ScopeInside(iParent, iPath, iName, problem);
    return ScopeProblem(iPath, problem);
}

bool EntryFilter::IsExcluded(const std::string& iPath, const std::string& iName) const
{
    for (const std::string& glob : _Options._Excludes)
        if (fnmatch(glob.c_str(), iPath.c_str(), 0) == 0 || fnmatch(glob.c_str(), iName.c_str(), 0) == 0)
            return true;
    return false;
}

}  // namespace zorkrn_migrate
