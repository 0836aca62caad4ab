// GitIgnore.h - what git ignores in the folders a walk passes through.
//
// A folder that lies in a git work tree is walked without what git would
// ignore there: the untracked files that the .gitignore files of every level,
// .git/info/exclude and the user's global excludes (core.excludesFile)
// match. The work tree is the one git would take, GIT_DIR and GIT_WORK_TREE
// included (GitDiscovery.h). The git module
// (GitIgnoreModule.h) reads and matches the rules with libgit2; it is loaded
// by the first walk that meets a work tree, so that a run outside any work
// tree never loads libgit2.
#ifndef ZORKRN_MIGRATE_GITIGNORE_H
#define ZORKRN_MIGRATE_GITIGNORE_H

#include <memory>
#include <mutex>
#include <string>

namespace zorkrn_migrate {

class GitWorkTree;
class GitIgnoreRules;

// The rules that hold in one folder of a walk: its work tree and its path in
// there. A folder outside any work tree has no rules.
struct IgnoreScope {
    GitWorkTree* _pWorkTree = nullptr;
    std::string _Prefix;  // the folder's path in the work tree: "" at its top, else "a/b/"
};

class GitIgnore {
public:
    GitIgnore();
    ~GitIgnore();
    GitIgnore(const GitIgnore&) = delete;
    GitIgnore& operator=(const GitIgnore&) = delete;

    // The scope of iFolder, where a walk starts. A folder outside a work tree,
    // and one that a pattern matches (it was asked for by name), get none;
    // so does one whose repository cannot be read (a broken configuration or
    // index, a .git file that names no repository, git's variables naming
    // none), with the reason in oProblem, or when the git module cannot be
    // loaded, with the loader's reason.
    IgnoreScope ScopeAt(const std::string& iFolder, std::string& oProblem);
    // The scope of the sub-folder iName of a folder of scope iParent, iPath
    // being its path; a folder with a .git of its own starts its work tree.
    IgnoreScope ScopeInside(const IgnoreScope& iParent, const std::string& iPath, const std::string& iName,
                            std::string& oProblem);
    // Whether git ignores the entry iName (a folder when iIsFolder) of a folder
    // of scope iScope: a pattern matches it and it is not tracked, nor, for a
    // folder, anything in it. An ignore file that cannot be read holds no
    // rules, as in libgit2. Safe to call from several threads, which then run their
    // checks side by side.
    bool Ignores(const IgnoreScope& iScope, const std::string& iName, bool iIsFolder);

private:
    // The module's rules, loaded at the first call; null, with the reason in
    // oProblem, when the module cannot be loaded.
    GitIgnoreRules* Rules(std::string& oProblem);

    std::mutex _Mutex;  // guards the fields below
    bool _Loaded = false;
    std::unique_ptr<GitIgnoreRules> _pRules;
    std::string _LoadProblem;
};

}  // namespace zorkrn_migrate

#endif
