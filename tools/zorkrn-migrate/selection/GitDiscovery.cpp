// GitDiscovery.cpp - the search for a folder's repository, and the one that
// git's variables name.
#include "selection/GitDiscovery.h"

#include "PathNames.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zorkrn_migrate {

namespace {

// The folder above iFolder (both ending with a slash); "" above the root.
std::string ParentOf(const std::string& iFolder)
{
    if (iFolder.size() < 2)
        return "";
    return iFolder.substr(0, iFolder.rfind('/', iFolder.size() - 2) + 1);
}

bool IsRegularFile(const std::string& iPath)
{
    struct stat status;
    return stat(iPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// What a .git file that names no repository names, as its first line says.
std::string NamedGitDir(const std::string& iGitFile)
{
    std::ifstream file(iGitFile);
    std::string line;
    std::getline(file, line);
    const std::string key = "gitdir: ";
    return line.compare(0, key.size(), key) == 0 ? line.substr(key.size()) : line;
}

// Opens the repository of iFolder's .git; a problem for a .git file that
// names none, nothing for a .git folder that holds none.
FoundRepository OpenedAt(const std::string& iFolder)
{
    FoundRepository found;
    found._Origin._OpenFrom = iFolder;
    const int failure = OpenRepository(&found._pOpened, found._Origin);
    if (failure == 0) {
        const char* top = git_repository_workdir(found._pOpened);
        if (top) {
            found._Origin._Top = top;
        } else {  // a bare repository: no work tree
            git_repository_free(found._pOpened);
            found._pOpened = nullptr;
        }
    } else if (failure != GIT_ENOTFOUND) {
        found._Problem = LastGitError(failure);
    } else if (IsRegularFile(iFolder + ".git")) {
        found._Problem = "the `.git` file at '" + iFolder + ".git' names '" + NamedGitDir(iFolder + ".git") +
                         "', which is not a git repository";
    }
    return found;
}

// The canonical form of the folder that the variable iName names, with a
// trailing slash; "" with the reason in oProblem when there is none.
std::string FolderOfVariable(const char* iName, const char* iValue, std::string& oProblem)
{
    if (!*iValue) {
        oProblem = std::string(iName) + " is empty";
        return "";
    }
    std::error_code error;
    const std::string folder = CanonicalFolder(iValue, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        oProblem = std::string(iName) + "=" + iValue + ": " +
                   (error ? error : std::make_error_code(std::errc::not_a_directory)).message();
        return "";
    }
    return folder;
}

// The current folder, canonical, with a trailing slash; "" with the reason
// in oProblem when it cannot be resolved (it was removed).
std::string CurrentFolder(std::string& oProblem)
{
    std::error_code error;
    const std::string folder = CanonicalFolder(".", error);
    if (error)
        oProblem = "cannot find the current folder: " + error.message();
    return folder;
}

bool HasConfiguredWorkTree(git_repository* iRepository)
{
    git_config* config = nullptr;
    if (git_repository_config_snapshot(&config, iRepository) != 0)
        return false;
    const char* value = nullptr;
    const bool configured = git_config_get_string(&value, config, "core.worktree") == 0;
    git_config_free(config);
    return configured;
}

// GIT_DIR's repository, with its own work tree in _Origin._Top when it
// names one, else "".
FoundRepository RepositoryOfGitDir(const char* iGitDir)
{
    FoundRepository found;
    if (!*iGitDir) {
        found._Problem = "GIT_DIR is empty";
        return found;
    }
    std::error_code error;
    found._Origin._OpenFrom = std::filesystem::absolute(iGitDir, error).string();
    const int failure = OpenRepository(&found._pOpened, found._Origin);
    if (failure != 0) {
        found._Problem = std::string("GIT_DIR=") + iGitDir + ": " + LastGitError(failure);
    } else if (HasConfiguredWorkTree(found._pOpened) && git_repository_workdir(found._pOpened)) {
        found._Origin._Top = git_repository_workdir(found._pOpened);
    }
    return found;
}

}  // namespace

FoundRepository FindRepository(const std::string& iFolder, const std::string& iStop)
{
    struct stat start;
    if (stat(iFolder.c_str(), &start) != 0)
        return {};
    for (std::string folder = iFolder; folder != iStop;) {
        struct stat status;
        if (lstat((folder + ".git").c_str(), &status) == 0) {
            FoundRepository found = OpenedAt(folder);
            if (found._pOpened || !found._Problem.empty())
                return found;
        }
        folder = ParentOf(folder);
        if (folder.empty() || stat(folder.c_str(), &status) != 0 || status.st_dev != start.st_dev)
            break;
    }
    return {};
}

FoundRepository EnvironmentRepository()
{
    const char* gitDir = std::getenv("GIT_DIR");
    const char* workTree = std::getenv("GIT_WORK_TREE");
    const char* indexFile = std::getenv("GIT_INDEX_FILE");
    if (!gitDir && !workTree && !indexFile)
        return {};
    std::string problem;
    const std::string current = CurrentFolder(problem);
    std::string top = workTree ? FolderOfVariable("GIT_WORK_TREE", workTree, problem) : "";
    if (!problem.empty()) {
        FoundRepository failed;
        failed._Problem = problem;
        return failed;
    }
    FoundRepository found = gitDir ? RepositoryOfGitDir(gitDir) : FindRepository(current, "");
    if (!found._pOpened)
        return found;
    if (top.empty())
        top = found._Origin._Top;
    if (top.empty() && !git_repository_is_bare(found._pOpened))
        top = current;
    const int failure = top.empty() ? 0 : SetTop(found._pOpened, top);
    if (top.empty() || failure != 0) {
        git_repository_free(found._pOpened);
        FoundRepository none;
        if (failure != 0)
            none._Problem = LastGitError(failure);
        return none;
    }
    found._Origin._Top = top;
    found._Origin._SetsTop = true;
    if (indexFile) {  // a relative path is taken from the top, as git takes it
        found._Origin._HasIndexFile = true;
        found._Origin._IndexFile = !*indexFile || *indexFile == '/' ? indexFile : top + indexFile;
    }
    return found;
}

}  // namespace zorkrn_migrate
