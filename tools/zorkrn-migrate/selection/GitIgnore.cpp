// GitIgnore.cpp - which folders of a walk need git's rules, and the git
// module that reads them, loaded when the first of them is met.
#include "selection/GitIgnore.h"

#include "PathNames.h"
#include "selection/GitIgnoreModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace zorkrn_migrate {

namespace {

// Whether iFolder holds a .git entry of any kind; one that cannot be looked
// for counts as one.
bool HasOwnGitFolder(const std::filesystem::path& iFolder)
{
    std::error_code error;
    return std::filesystem::symlink_status(iFolder / ".git", error).type() !=
           std::filesystem::file_type::not_found;
}

// Whether libgit2 may find a work tree around iFolder (absolute): a .git in it
// or in a folder above it, or git's own variables in the environment. Most
// walks outside a work tree so never load the git module.
bool MayLieInWorkTree(const std::string& iFolder)
{
    if (std::getenv("GIT_DIR") || std::getenv("GIT_WORK_TREE"))
        return true;
    std::filesystem::path folder(iFolder);
    for (;;) {
        if (HasOwnGitFolder(folder))
            return true;
        std::filesystem::path parent = folder.parent_path();
        if (parent == folder)
            return false;
        folder = std::move(parent);
    }
}

// The git module's path: fixed relative to the running program's own file,
// as installed and in the build tree alike (never looked up in the current
// folder or through the environment).
std::string ModulePath(std::string& oProblem)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        oProblem = "cannot find the running program (/proc/self/exe): " + error.message();
        return "";
    }
    return (program.parent_path() / ZORKRN_GIT_MODULE_FROM_PROGRAM).lexically_normal().string();
}

// Loads the git module and makes its rules. The module stays loaded until the
// process ends: libgit2's TLS libraries register exit handlers of their own.
std::unique_ptr<GitIgnoreRules> LoadedRules(std::string& oProblem)
{
    const std::string path = ModulePath(oProblem);
    if (path.empty())
        return nullptr;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        oProblem = "cannot load the git module: " + std::string(reason ? reason : path);
        return nullptr;
    }
    auto* create = reinterpret_cast<CreateGitIgnoreRulesFunction*>(dlsym(module, kCreateGitIgnoreRules));
    if (!create) {
        oProblem = "cannot load the git module: " + path + " has no " + kCreateGitIgnoreRules;
        return nullptr;
    }
    return std::unique_ptr<GitIgnoreRules>(create());
}

}  // namespace

GitIgnore::GitIgnore() = default;

GitIgnore::~GitIgnore() = default;

GitIgnoreRules* GitIgnore::Rules(std::string& oProblem)
{
    std::lock_guard<std::mutex> lock(_Mutex);
    if (!_Loaded) {
        _pRules = LoadedRules(_LoadProblem);
        _Loaded = true;
    }
    if (!_pRules)
        oProblem = _LoadProblem;
    return _pRules.get();
}

IgnoreScope GitIgnore::ScopeAt(const std::string& iFolder, std::string& oProblem)
{
    std::error_code error;
    const std::string folder = CanonicalFolder(iFolder, error);
    if (folder.empty() || !MayLieInWorkTree(folder))
        return {};
    GitIgnoreRules* rules = Rules(oProblem);
    return rules ? rules->ScopeAt(folder, oProblem) : IgnoreScope();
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
    // A scope with a work tree was made by the loaded module.
    return _pRules->Ignores(*iScope._pWorkTree, iScope._Prefix + iName + (iIsFolder ? "/" : ""));
}

}  // namespace zorkrn_migrate
