// PathNames.h - cutting and joining slash-separated paths.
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

}  // namespace zorkrn_migrate

#endif
