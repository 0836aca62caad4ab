// GitWorkTree.h - one work tree of the git module: which of its paths git
// ignores, and which it tracks.
#ifndef ZORKRN_MIGRATE_GITWORKTREE_H
#define ZORKRN_MIGRATE_GITWORKTREE_H

#include <git2.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

// How a repository is opened again: from the folder it was found in (its
// work tree's top, or the folder GIT_DIR names), with the work tree set
// explicitly when git's variables or its configuration put it elsewhere.
struct RepositoryOrigin {
    std::string _OpenFrom;
    std::string _Top;       // absolute, with a trailing slash
    bool _SetsTop = false;  // whether _Top is set on each repository opened
    // The index file that GIT_INDEX_FILE names, in place of the repository's
    // own ("" names none: nothing is tracked).
    bool _HasIndexFile = false;
    std::string _IndexFile;
};

// A work tree and its opened repositories. A libgit2 repository is not to be
// used by two threads at once, so each check borrows one that no other
// thread holds, and a thread that finds none idle opens another; one that
// cannot open another (no descriptor left) waits for one to be given back.
// The index is read once, when the work tree is opened.
class GitWorkTree {
public:
    // The work tree of iOpened (which it takes), with its index read; null,
    // with libgit2's reason in oProblem, when the index cannot be read.
    static std::unique_ptr<GitWorkTree> Open(RepositoryOrigin iOrigin, git_repository* iOpened,
                                             std::string& oProblem);
    ~GitWorkTree();
    GitWorkTree(const GitWorkTree&) = delete;
    GitWorkTree& operator=(const GitWorkTree&) = delete;

    const std::string& Top() const { return _Origin._Top; }

    // Whether an ignore pattern matches iPath, a path in the work tree ("a/b/"
    // for a folder), or a folder above it.
    bool Matches(const std::string& iPath);
    // Whether git ignores iPath: a pattern matches it and git tracks neither
    // it nor, for a folder, anything inside.
    bool Ignores(const std::string& iPath) { return _Tracked.count(iPath) == 0 && Matches(iPath); }

private:
    GitWorkTree(RepositoryOrigin iOrigin, git_repository* iOpened);

    // Reads the paths of the index into _Tracked; false when it cannot.
    bool ReadIndex(git_repository* ioRepository);
    git_repository* Borrow();
    void GiveBack(git_repository* iRepository);

    const RepositoryOrigin _Origin;
    // Every path of the index, and every folder above one ("a/", "a/b/"); a
    // submodule both ways.
    std::unordered_set<std::string> _Tracked;
    std::mutex _Mutex;  // guards _Idle
    std::condition_variable _GivenBack;
    std::vector<git_repository*> _Idle;
};

// Sets the top of iRepository's work tree (absolute, with a trailing slash);
// libgit2's failure code.
int SetTop(git_repository* ioRepository, const std::string& iTop);

// Opens the repository found in iOrigin._OpenFrom (never searching above),
// with its work tree set when the origin says so; libgit2's failure code.
int OpenRepository(git_repository** oRepository, const RepositoryOrigin& iOrigin);

// libgit2's message for its latest failure, iFailure.
std::string LastGitError(int iFailure);

}  // namespace zorkrn_migrate

#endif
