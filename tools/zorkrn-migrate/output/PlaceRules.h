// PlaceRules.h - what may stand where -o writes: the same rules when the
// places are checked ahead (OutputPlaces) and when they are written (OutputTree).
#ifndef ZORKRN_MIGRATE_PLACERULES_H
#define ZORKRN_MIGRATE_PLACERULES_H

#include <sys/stat.h>

#include <string>

namespace zorkrn_migrate {

// Why the existing iStatus may not stand at iShown on the way to a file.
inline std::string FolderProblem(const std::string& iShown, const struct stat& iStatus)
{
    if (S_ISLNK(iStatus.st_mode))
        return iShown + " is a symbolic link";
    if (!S_ISDIR(iStatus.st_mode))
        return iShown + " is not a folder";
    return "";
}

// Why the existing iStatus may not stand at iShown where a file is written.
inline std::string TargetProblem(const std::string& iShown, const struct stat& iStatus)
{
    if (S_ISLNK(iStatus.st_mode))
        return iShown + " is a symbolic link";
    if (S_ISDIR(iStatus.st_mode))
        return iShown + " is a folder";
    return "";
}

// A link made replaces a file or a link, never a folder.
inline std::string LinkPlaceProblem(const std::string& iShown, const struct stat& iStatus)
{
    return S_ISDIR(iStatus.st_mode) ? iShown + " is a folder" : "";
}

}  // namespace zorkrn_migrate

#endif
