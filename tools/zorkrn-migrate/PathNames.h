// PathNames.h - cutting, joining and resolving slash-separated paths.
#ifndef ZORKRN_MIGRATE_PATHNAMES_H
#define ZORKRN_MIGRATE_PATHNAMES_H

#include <string>

namespace zorkrn_migrate {

// The folder of iPath ("." for a bare name).
inline std::string FolderOf(const std::string& iPath)
{
    const std::size_t slash = iPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : iPath.substr(0, slash);
}

inline std::string BaseNameOf(const std::string& iPath)
{
    const std::size_t slash = iPath.find_last_of('/');
    return slash == std::string::npos ? iPath : iPath.substr(slash + 1);
}

// iName inside iFolder; "." and "" stand for the current folder.
inline std::string Joined(const std::string& iFolder, const std::string& iName)
{
    if (iFolder.empty() || iFolder == ".")
        return iName;
    if (iFolder.back() == '/')
        return iFolder + iName;
    return iFolder + "/" + iName;
}

// "./src/" and "src" name the same folder; paths are kept in the short form.
std::string Normalised(std::string iPath);

// The path with symbolic links and dots resolved, also for a path whose last
// components do not exist yet: those are made as plain folders, so their ".."
// goes back lexically ("new/../src/out" is "src/out"). Without a trailing slash.
std::string Resolved(const std::string& iPath);

// Whether the path iInner is iOuter or lies beneath it (both resolved).
bool LiesInside(const std::string& iInner, const std::string& iOuter);

// Whether a path below a folder leaves it: empty, absolute or with "..".
bool LeavesFolder(const std::string& iRelativePath);

}  // namespace zorkrn_migrate

#endif
