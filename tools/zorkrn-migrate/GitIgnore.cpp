// GitIgnore.cpp - the work trees of a walk, opened with libgit2.
#include "GitIgnore.h"

#include "PathNames.h"

#include <git2.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace zorkrn_migrate {

namespace {

// The absolute path of an existing folder, with a trailing slash.
std::string ResolvedFolder(const std::string& iFolder)
{
    char buffer[PATH_MAX];
    if (!realpath(iFolder.c_str(), buffer))
        return "";
    std::string folder = buffer;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool HasOwnGitFolder(const std::string& iFolder)
{
    struct stat status;
    return lstat(Joined(iFolder, ".git").c_str(), &status) == 0;
}

}  // namespace

GitIgnore::GitIgnore() = default;

GitIgnore::~GitIgnore()
{
    _Repositories.clear();
    if (_Initialised)
        git_libgit2_shutdown();
}

// libgit2 loads its TLS certificates when initialised, which costs more than
// a short run's migration, so only a walk of a folder pays for it.
void GitIgnore::Initialise()
{
    if (_Initialised)
        return;
    git_libgit2_init();
    // Only ignore rules are read, never hooks or filters, so a work tree of
    // another owner is read as well.
    git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    _Initialised = true;
}

IgnoreScope GitIgnore::ScopeAt(const std::string& iFolder, std::string& oProblem)
{
    const std::string folder = ResolvedFolder(iFolder);
    if (folder.empty())
        return {};
    std::lock_guard<std::mutex> lock(_Mutex);
    Initialise();
    git_repository* opened = nullptr;
    const int failure = git_repository_open_ext(&opened, folder.c_str(), 0, nullptr);
    if (failure == GIT_ENOTFOUND)
        return {};
    if (failure != 0) {
        const git_error* error = git_error_last();
        oProblem = error && error->message ? error->message : "libgit2 error " + std::to_string(failure);
        return {};
    }
    const char* workTree = git_repository_workdir(opened);
    if (!workTree) {  // a bare repository
        git_repository_free(opened);
        return {};
    }
    auto known = _Repositories.find(workTree);
    if (known == _Repositories.end())
        known = _Repositories
                    .emplace(workTree, decltype(_Repositories)::mapped_type(opened, &git_repository_free))
                    .first;
    else
        git_repository_free(opened);
    const std::string& top = known->first;
    if (folder.compare(0, top.size(), top) != 0)
        return {};
    IgnoreScope scope{known->second.get(), folder.substr(top.size())};
    if (!scope.prefix.empty() && IgnoresPath(scope.repository, scope.prefix))
        return {};
    return scope;
}

IgnoreScope GitIgnore::ScopeInside(const IgnoreScope& iParent, const std::string& iPath,
                                   const std::string& iName, std::string& oProblem)
{
    if (HasOwnGitFolder(iPath))
        return ScopeAt(iPath, oProblem);
    if (!iParent.repository)
        return {};
    return {iParent.repository, iParent.prefix + iName + "/"};
}

bool GitIgnore::Ignores(const IgnoreScope& iScope, const std::string& iName, bool iIsFolder)
{
    if (!iScope.repository)
        return false;
    std::lock_guard<std::mutex> lock(_Mutex);
    return IgnoresPath(iScope.repository, iScope.prefix + iName + (iIsFolder ? "/" : ""));
}

bool GitIgnore::IgnoresPath(git_repository* iRepository, const std::string& iPathInWorkTree)
{
    int ignored = 0;
    return git_ignore_path_is_ignored(&ignored, iRepository, iPathInWorkTree.c_str()) == 0 && ignored;
}

}  // namespace zorkrn_migrate
