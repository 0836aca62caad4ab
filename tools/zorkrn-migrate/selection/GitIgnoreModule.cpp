// GitIgnoreModule.cpp - the module zorkrn-migrate-git: the work trees of a
// walk, found and opened with libgit2.
#include "selection/GitIgnoreModule.h"

#include "selection/GitDiscovery.h"
#include "selection/GitWorkTree.h"

#include <git2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace zorkrn_migrate {

namespace {

bool IsWithin(const std::string& iFolder, const std::string& iTop)
{
    return iFolder.compare(0, iTop.size(), iTop) == 0;
}

// The work trees met so far, each opened once, by their top folder, and the
// one that git's variables name.
class LibGit2IgnoreRules final : public GitIgnoreRules {
public:
    LibGit2IgnoreRules()
    {
        git_libgit2_init();
        // Only ignore rules and the index are read, never hooks or filters,
        // so a work tree of another owner is read as well.
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
        FoundRepository named = EnvironmentRepository();
        _EnvironmentProblem = named._Problem;
        if (named._pOpened)
            _pEnvironment = GitWorkTree::Open(std::move(named._Origin), named._pOpened, _EnvironmentProblem);
    }

    ~LibGit2IgnoreRules() override
    {
        _WorkTrees.clear();
        _pEnvironment.reset();
        git_libgit2_shutdown();
    }

    IgnoreScope ScopeAt(const std::string& iFolder, std::string& oProblem) override
    {
        GitWorkTree* workTree = WorkTreeAround(iFolder, oProblem);
        if (!workTree)
            return {};
        const std::string& top = workTree->Top();
        if (!IsWithin(iFolder, top))
            return {};
        IgnoreScope scope{workTree, iFolder.substr(top.size())};
        if (!scope._Prefix.empty() && workTree->Matches(scope._Prefix))
            return {};
        return scope;
    }

    bool Ignores(GitWorkTree& ioWorkTree, const std::string& iPath) override
    {
        return ioWorkTree.Ignores(iPath);
    }

private:
    // Within the work tree that git's variables name, a folder belongs to
    // it, or to a repository nested in it; elsewhere, to the repository that
    // git would find from there.
    GitWorkTree* WorkTreeAround(const std::string& iFolder, std::string& oProblem)
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        if (!_EnvironmentProblem.empty()) {
            oProblem = _EnvironmentProblem;
            return nullptr;
        }
        const bool inEnvironment = _pEnvironment && IsWithin(iFolder, _pEnvironment->Top());
        FoundRepository found = FindRepository(iFolder, inEnvironment ? _pEnvironment->Top() : "");
        if (!found._Problem.empty()) {
            oProblem = found._Problem;
            return nullptr;
        }
        if (!found._pOpened)
            return inEnvironment ? _pEnvironment.get() : nullptr;
        auto known = _WorkTrees.find(found._Origin._Top);
        if (known != _WorkTrees.end()) {
            git_repository_free(found._pOpened);
            return known->second.get();
        }
        const std::string top = found._Origin._Top;
        std::unique_ptr<GitWorkTree> opened =
            GitWorkTree::Open(std::move(found._Origin), found._pOpened, oProblem);
        if (!opened)
            return nullptr;
        return _WorkTrees.emplace(top, std::move(opened)).first->second.get();
    }

    std::mutex _Mutex;  // guards _WorkTrees
    std::map<std::string, std::unique_ptr<GitWorkTree>> _WorkTrees;
    std::unique_ptr<GitWorkTree> _pEnvironment;
    std::string _EnvironmentProblem;  // what stands for every folder when git's variables fail
};

}  // namespace

}  // namespace zorkrn_migrate

extern "C" __attribute__((visibility("default"))) zorkrn_migrate::GitIgnoreRules*
ZorkrnMigrateCreateGitIgnoreRules()
{
    return new zorkrn_migrate::LibGit2IgnoreRules();
}
