// GitIgnore.h - what git ignores in the folders a walk passes through.
//
// A folder that lies in a git work tree is walked without what git would
// ignore there: the .gitignore files of every level, .git/info/exclude and
// the user's global excludes (core.excludesFile). libgit2 reads and matches
// the rules; each work tree's repository is opened once.
#ifndef ZORKRN_MIGRATE_GITIGNORE_H
#define ZORKRN_MIGRATE_GITIGNORE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

struct git_repository;

namespace zorkrn_migrate {

// The rules that hold in one folder of a walk: its work tree and its path in
// there. A folder outside any work tree has no rules.
struct IgnoreScope {
    git_repository* repository = nullptr;
    std::string prefix;  // the folder's path in the work tree: "" at its top, else "a/b/"
};

class GitIgnore {
public:
    GitIgnore();
    ~GitIgnore();
    GitIgnore(const GitIgnore&) = delete;
    GitIgnore& operator=(const GitIgnore&) = delete;

    // The scope of iFolder, where a walk starts. A folder outside a work tree,
    // and one that git ignores itself (it was asked for by name), get none;
    // so does one whose repository cannot be opened (a broken configuration),
    // with libgit2's reason in oProblem.
    IgnoreScope ScopeAt(const std::string& iFolder, std::string& oProblem);
    // The scope of the sub-folder iName of a folder of scope iParent, iPath
    // being its path; a folder with a .git of its own starts its work tree.
    IgnoreScope ScopeInside(const IgnoreScope& iParent, const std::string& iPath, const std::string& iName,
                            std::string& oProblem);
    // Whether git ignores the entry iName (a folder when iIsFolder) of a folder
    // of scope iScope. An ignore file that cannot be read holds no rules, as
    // in libgit2. Safe to call from several threads.
    bool Ignores(const IgnoreScope& iScope, const std::string& iName, bool iIsFolder);

private:
    void Initialise();
    bool IgnoresPath(git_repository* iRepository, const std::string& iPathInWorkTree);

    bool _Initialised = false;

    std::mutex _Mutex;  // a libgit2 repository is not to be used by two threads at once
    std::map<std::string, std::unique_ptr<git_repository, void (*)(git_repository*)>> _Repositories;
};

}  // namespace zorkrn_migrate

#endif
