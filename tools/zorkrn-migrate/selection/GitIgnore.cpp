// GitIgnore.cpp - the work trees of a walk, opened with libgit2.
#include "GitIgnore.h"

#include "PathNames.h"

#include <git2.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace zorkrn_migrate {

// One work tree and its opened repositories. A libgit2 repository is not to
// be used by two threads at once, so each check borrows one that no other
// thread holds, and a thread that finds none idle opens another.
class GitWorkTree {
public:
    GitWorkTree(std::string iTop, git_repository* iOpened) : _Top(std::move(iTop)), _Idle{iOpened} {}
    ~GitWorkTree()
    {
        for (git_repository* repository : _Idle)
            git_repository_free(repository);
    }
    GitWorkTree(const GitWorkTree&) = delete;
    GitWorkTree& operator=(const GitWorkTree&) = delete;

    const std::string& Top() const { return _Top; }

    // Whether git ignores iPath, a path in the work tree ("a/b/" for a folder).
    bool Ignores(const std::string& iPath)
    {
        git_repository* repository = Borrow();
        if (!repository)
            return false;
        int ignored = 0;
        const bool failed = git_ignore_path_is_ignored(&ignored, repository, iPath.c_str()) != 0;
        GiveBack(repository);
        return !failed && ignored;
    }

private:
    git_repository* Borrow()
    {
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            if (!_Idle.empty()) {
                git_repository* repository = _Idle.back();
                _Idle.pop_back();
                return repository;
            }
        }
        git_repository* opened = nullptr;
        if (git_repository_open_ext(&opened, _Top.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
            return nullptr;
        return opened;
    }

    void GiveBack(git_repository* iRepository)
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Idle.push_back(iRepository);
    }

    const std::string _Top;  // absolute, with a trailing slash
    std::mutex _Mutex;
    std::vector<git_repository*> _Idle;
};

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

// Whether libgit2 may find a work tree around iFolder (absolute): a .git in it
// or in a folder above it, or git's own variables in the environment. Most
// walks outside a work tree so never initialise libgit2. A .git that cannot
// be looked for counts as one.
bool MayLieInWorkTree(const std::string& iFolder)
{
    if (std::getenv("GIT_DIR") || std::getenv("GIT_WORK_TREE"))
        return true;
    std::filesystem::path folder(iFolder);
    for (;;) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(folder / ".git", error);
        if (status.type() != std::filesystem::file_type::not_found)
            return true;
        std::filesystem::path parent = folder.parent_path();
        if (parent == folder)
            return false;
        folder = std::move(parent);
    }
}

bool HasOwnGitFolder(const std::string& iFolder)
{
    struct stat status;
    return lstat(Joined(iFolder, ".git").c_str(), &status) == 0;
}

std::string LastError(int iFailure)
{
    const git_error* error = git_error_last();
    return error && error->message ? error->message : "libgit2 error " + std::to_string(iFailure);
}

}  // namespace

GitIgnore::GitIgnore() = default;

GitIgnore::~GitIgnore()
{
    _WorkTrees.clear();
    if (_Initialised)
        git_libgit2_shutdown();
}

// libgit2 loads its TLS certificates when initialised, which costs more than
// a short run's migration, so only a walk of a folder that may lie in a work
// tree pays for it.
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
    if (folder.empty() || !MayLieInWorkTree(folder))
        return {};
    GitWorkTree* workTree = nullptr;
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        Initialise();
        git_repository* opened = nullptr;
        const int failure = git_repository_open_ext(&opened, folder.c_str(), 0, nullptr);
        if (failure == GIT_ENOTFOUND)
            return {};
        if (failure != 0) {
            oProblem = LastError(failure);
            return {};
        }
        const char* top = git_repository_workdir(opened);
        if (!top) {  // a bare repository
            git_repository_free(opened);
            return {};
        }
        auto known = _WorkTrees.find(top);
        if (known == _WorkTrees.end()) {
            known = _WorkTrees.emplace(top, nullptr).first;
            known->second.reset(new GitWorkTree(top, opened));
        } else {
            git_repository_free(opened);
        }
        workTree = known->second.get();
    }
    const std::string& top = workTree->Top();
    if (folder.compare(0, top.size(), top) != 0)
        return {};
    IgnoreScope scope{workTree, folder.substr(top.size())};
    if (!scope._Prefix.empty() && workTree->Ignores(scope._Prefix))
        return {};
    return scope;
}

IgnoreScope GitIgnore::ScopeInside(const IgnoreScope& iParent, const std::string& iPath,
                                   const std::string& iName, std::string& oProblem)
{
    if (HasOwnGitFolder(iPath))
        return ScopeAt(iPath, oProblem);
    if (!iParent._pWorkTree)
        return {};
    return {iParent._pWorkTree, iParent._Prefix + iName + "/"};
}

bool GitIgnore::Ignores(const IgnoreScope& iScope, const std::string& iName, bool iIsFolder)
{
    if (!iScope._pWorkTree)
        return false;
    return iScope._pWorkTree->Ignores(iScope._Prefix + iName + (iIsFolder ? "/" : ""));
}

}  // namespace zorkrn_migrate
