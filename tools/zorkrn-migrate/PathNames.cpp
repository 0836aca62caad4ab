// PathNames.cpp - the paths that are resolved or cut by their components.
#include "PathNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zorkrn_migrate {

std::string ShortPath(std::string iPath)
{
    while (iPath.size() > 2 && iPath.compare(0, 2, "./") == 0) {
        iPath.erase(0, 2);
        while (iPath.size() > 1 && iPath[0] == '/')
            iPath.erase(0, 1);
    }
    while (iPath.size() > 1 && iPath.back() == '/')
        iPath.pop_back();
    return iPath;
}

namespace {

// Whether NormalPath gives iPath back as it is: no empty part but a leading
// slash's, and no "." part.
bool IsNormal(const std::string& iPath)
{
    if (iPath.empty())
        return false;
    for (std::size_t begin = iPath[0] == '/' ? 1 : 0; begin <= iPath.size();) {
        std::size_t end = iPath.find('/', begin);
        if (end == std::string::npos)
            end = iPath.size();
        if (end == begin || (end == begin + 1 && iPath[begin] == '.'))
            return false;
        begin = end + 1;
    }
    return true;
}

}  // namespace

std::string NormalPath(const std::string& iPath)
{
    if (IsNormal(iPath))
        return iPath;
    std::string normal;
    std::size_t begin = 0;
    while (begin <= iPath.size()) {
        std::size_t end = iPath.find('/', begin);
        if (end == std::string::npos)
            end = iPath.size();
        const std::string part = iPath.substr(begin, end - begin);
        if (part.empty() && begin == 0)
            normal = "/";
        else if (!part.empty() && part != ".")
            normal += (normal.empty() || normal.back() == '/' ? "" : "/") + part;
        begin = end + 1;
    }
    return normal.empty() ? "." : normal;
}

std::vector<std::string> PathComponents(const std::string& iPath)
{
    std::vector<std::string> components;
    for (const std::filesystem::path& component : std::filesystem::path(iPath))
        if (!component.empty() && component != ".")
            components.push_back(component.string());
    return components;
}

std::string Resolved(const std::string& iPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(iPath, error);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)  // a folder on the way that cannot be looked at
        resolved = absolute.lexically_normal();
    if (!resolved.has_filename())
        resolved = resolved.parent_path();
    return resolved.string();
}

bool LiesInside(const std::string& iInner, const std::string& iOuter)
{
    if (iOuter == "/")
        return true;
    return iInner == iOuter ||
           (iInner.size() > iOuter.size() && iInner.compare(0, iOuter.size(), iOuter) == 0 &&
            iInner[iOuter.size()] == '/');
}

std::string PathBeneath(const std::string& iPath, const std::string& iFolder)
{
    if (iFolder == "/")
        return iPath.substr(1);
    if (iPath != iFolder && LiesInside(iPath, iFolder))
        return iPath.substr(iFolder.size() + 1);
    return "";
}

bool LeavesFolder(const std::string& iRelativePath)
{
    // Nearly every path holds neither a leading slash nor "..".
    if (!iRelativePath.empty() && iRelativePath[0] != '/' && iRelativePath.find("..") == std::string::npos)
        return false;
    const std::filesystem::path path(iRelativePath);
    return path.empty() || path.is_absolute() || std::find(path.begin(), path.end(), "..") != path.end();
}

}  // namespace zorkrn_migrate
