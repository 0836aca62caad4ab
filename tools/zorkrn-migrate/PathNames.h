// PathNames.h - cutting, joining and resolving slash-separated paths: the
// one place where the tool works out what a path names.
#ifndef ZORKRN_MIGRATE_PATHNAMES_H
#define ZORKRN_MIGRATE_PATHNAMES_H

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorkrn_migrate {

// The folder of iPath ("." for a bare name).
inline std::string FolderOf(std::string_view iPath)
{
    const std::size_t slash = iPath.find_last_of('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string(iPath.substr(0, slash));
}

// What comes before iPath's last slash ("" for a bare name): the folder of a
// path below a folder, as a path below it.
inline std::string_view FolderPartOf(std::string_view iPath)
{
    const std::size_t slash = iPath.find_last_of('/');
    return slash == std::string_view::npos ? std::string_view() : iPath.substr(0, slash);
}

inline std::string BaseNameOf(std::string_view iPath)
{
    const std::size_t slash = iPath.find_last_of('/');
    return std::string(slash == std::string_view::npos ? iPath : iPath.substr(slash + 1));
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

// What a symbolic link at iLink that reads iTarget names, as a path from
// where iLink is named.
inline std::string LinkedPath(const std::string& iLink, const std::string& iTarget)
{
    return !iTarget.empty() && iTarget[0] == '/' ? iTarget : Joined(FolderOf(iLink), iTarget);
}

// "./src/" and "src" name the same folder: a named path in its short form,
// as the run prints it.
std::string ShortPath(std::string iPath);

// "a/./b//c" as "a/b/c", a leading "./" left out: paths that the walk and
// the selection spell alike (".." is kept).
std::string NormalPath(const std::string& iPath);

// The components of iPath but empty and "." ones ("a//./b" is "a", "b").
std::vector<std::string> PathComponents(const std::string& iPath);

// The absolute path of the existing folder iFolder, links and dots resolved,
// with a trailing slash; empty, with oError set, when it cannot be resolved.
// Inline: the git module uses it too.
inline std::string CanonicalFolder(const std::string& iFolder, std::error_code& oError)
{
    const std::filesystem::path folder = std::filesystem::canonical(iFolder, oError);
    return oError ? "" : (folder / "").string();
}

// The path with symbolic links and dots resolved, also for a path whose last
// components do not exist yet: those are made as plain folders, so their ".."
// goes back lexically ("new/../src/out" is "src/out"). Without a trailing slash.
std::string Resolved(const std::string& iPath);

// Whether the path iInner is iOuter or lies beneath it (both resolved).
bool LiesInside(const std::string& iInner, const std::string& iOuter);

// iPath from iFolder when it lies beneath it (both resolved, iFolder without
// a trailing slash); else empty.
std::string PathBeneath(const std::string& iPath, const std::string& iFolder);

// Whether a path below a folder leaves it: empty, absolute or with "..".
bool LeavesFolder(const std::string& iRelativePath);

}  // namespace zorkrn_migrate

#endif
