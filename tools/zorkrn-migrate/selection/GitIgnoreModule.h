// GitIgnoreModule.h - what the tool asks of its git module.
//
// The module zorkrn-migrate-git reads and matches git's ignore rules with
// libgit2. libgit2 and the libraries it pulls in (TLS, ssh, Kerberos...)
// cost every run their loading and relocation, so the tool loads the module
// only when a walk meets a work tree (GitIgnore.cpp).
#ifndef ZORKRN_MIGRATE_GITIGNOREMODULE_H
#define ZORKRN_MIGRATE_GITIGNOREMODULE_H

#include "selection/GitIgnore.h"

#include <string>

namespace zorkrn_migrate {

class GitIgnoreRules {
public:
    virtual ~GitIgnoreRules() = default;

    // The scope of iFolder (absolute, with a trailing slash): none outside a
    // work tree, in a folder that a pattern matches, or when the repository
    // cannot be read (then with the reason in oProblem). Safe to call from
    // several threads.
    virtual IgnoreScope ScopeAt(const std::string& iFolder, std::string& oProblem) = 0;
    // Whether git ignores iPath in iWorkTree ("a/b/" for a folder): a pattern
    // matches it and the index holds neither it nor anything in it. Safe to
    // call from several threads, which then run their checks side by side.
    virtual bool Ignores(GitWorkTree& ioWorkTree, const std::string& iPath) = 0;
};

// The module's one exported function: the rules, to be deleted by the caller.
using CreateGitIgnoreRulesFunction = GitIgnoreRules*();
constexpr const char kCreateGitIgnoreRules[] = "ZorkrnMigrateCreateGitIgnoreRules";

}  // namespace zorkrn_migrate

#endif
