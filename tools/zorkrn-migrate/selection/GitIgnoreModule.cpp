// GitIgnoreModule.cpp - the module zorkrn-migrate-git: the work trees of a
// walk, opened with libgit2.
#include "GitIgnoreModule.h"

#include <git2.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorkrn_migrate {

// One work tree and its opened repositories. A libgit2 repository is not to
// be used by two threads at once, so each check borrows one that no other
// thread holds, and a thread that finds none idle opens another; one that
// cannot open another (no descriptor left) waits for one to be given back.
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
        git_repository* const repository = Borrow();
        int ignored = 0;
        const bool failed = git_ignore_path_is_ignored(&ignored, repository, iPath.c_str()) != 0;
        GiveBack(repository);
        return !failed && ignored;
    }

private:
    git_repository* Borrow()
    {
        std::unique_lock<std::mutex> lock(_Mutex);
        if (_Idle.empty()) {
            lock.unlock();
            git_repository* opened = nullptr;
            if (git_repository_open_ext(&opened, _Top.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) == 0)
                return opened;
            // The first repository, opened with the work tree, is always
            // given back: a check that failed here took the file for one
            // that git does not ignore.
            lock.lock();
            _GivenBack.wait(lock, [this] { return !_Idle.empty(); });
        }
        git_repository* const repository = _Idle.back();
        _Idle.pop_back();
        return repository;
    }

    void GiveBack(git_repository* iRepository)
    {
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            _Idle.push_back(iRepository);
        }
        _GivenBack.notify_one();
    }

    const std::string _Top;  // absolute, with a trailing slash
    std::mutex _Mutex;
    std::condition_variable _GivenBack;
    std::vector<git_repository*> _Idle;
};

namespace {

std::string LastError(int iFailure)
{
    const git_error* error = git_error_last();
    return error && error->message ? error->message : "libgit2 error " + std::to_string(iFailure);
}

// The work trees met so far, each opened once, by their top folder.
class LibGit2IgnoreRules final : public GitIgnoreRules {
public:
    LibGit2IgnoreRules()
    {
        git_libgit2_init();
        // Only ignore rules are read, never hooks or filters, so a work tree
        // of another owner is read as well.
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    }

    ~LibGit2IgnoreRules() override
    {
        _WorkTrees.clear();
        git_libgit2_shutdown();
    }

    IgnoreScope ScopeAt(const std::string& iFolder, std::string& oProblem) override
    {
        GitWorkTree* workTree = OpenWorkTreeAround(iFolder, oProblem);
        if (!workTree)
            return {};
        const std::string& top = workTree->Top();
        if (iFolder.compare(0, top.size(), top) != 0)
            return {};
        IgnoreScope scope{workTree, iFolder.substr(top.size())};
        if (!scope._Prefix.empty() && workTree->Ignores(scope._Prefix))
            return {};
        return scope;
    }

    bool Ignores(GitWorkTree& ioWorkTree, const std::string& iPath) override
    {
        return ioWorkTree.Ignores(iPath);
    }

private:
    GitWorkTree* OpenWorkTreeAround(const std::string& iFolder, std::string& oProblem)
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        git_repository* opened = nullptr;
        const int failure = git_repository_open_ext(&opened, iFolder.c_str(), 0, nullptr);
        if (failure == GIT_ENOTFOUND)
            return nullptr;
        if (failure != 0) {
            oProblem = LastError(failure);
            return nullptr;
        }
        const char* top = git_repository_workdir(opened);
        if (!top) {  // a bare repository
            git_repository_free(opened);
            return nullptr;
        }
        auto known = _WorkTrees.find(top);
        if (known != _WorkTrees.end()) {
            git_repository_free(opened);
            return known->second.get();
        }
        known = _WorkTrees.emplace(top, nullptr).first;
        known->second.reset(new GitWorkTree(top, opened));
        return known->second.get();
    }

    std::mutex _Mutex;  // guards _WorkTrees
    std::map<std::string, std::unique_ptr<GitWorkTree>> _WorkTrees;
};

}  // namespace

}  // namespace zorkrn_migrate

extern "C" __attribute__((visibility("default"))) zorkrn_migrate::GitIgnoreRules*
ZorkrnMigrateCreateGitIgnoreRules()
{
    return new zorkrn_migrate::LibGit2IgnoreRules();
}
