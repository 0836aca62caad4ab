// GitWorkTree.cpp - a work tree's ignore checks, side by side on several
// threads, and the paths its index tracks.
#include "selection/GitWorkTree.h"

#include <utility>

namespace zorkrn_migrate {

std::string LastGitError(int iFailure)
{
    const git_error* error = git_error_last();
    return error && error->message ? error->message : "libgit2 error " + std::to_string(iFailure);
}

int SetTop(git_repository* ioRepository, const std::string& iTop)
{
    // libgit2 1.5 loses a little memory setting the work tree it has.
    const char* top = git_repository_workdir(ioRepository);
    return top && iTop == top ? 0 : git_repository_set_workdir(ioRepository, iTop.c_str(), 0);
}

int OpenRepository(git_repository** oRepository, const RepositoryOrigin& iOrigin)
{
    const int failure = git_repository_open_ext(oRepository, iOrigin._OpenFrom.c_str(),
                                                GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    if (failure != 0 || !iOrigin._SetsTop)
        return failure;
    const int unset = SetTop(*oRepository, iOrigin._Top);
    if (unset != 0) {
        git_repository_free(*oRepository);
        *oRepository = nullptr;
    }
    return unset;
}

std::unique_ptr<GitWorkTree> GitWorkTree::Open(RepositoryOrigin iOrigin, git_repository* iOpened,
                                               std::string& oProblem)
{
    std::unique_ptr<GitWorkTree> workTree(new GitWorkTree(std::move(iOrigin), iOpened));
    if (!workTree->ReadIndex(iOpened)) {
        oProblem = "cannot read the index: " + LastGitError(-1);
        return nullptr;
    }
    return workTree;
}

GitWorkTree::GitWorkTree(RepositoryOrigin iOrigin, git_repository* iOpened)
    : _Origin(std::move(iOrigin)), _Idle{iOpened}
{
}

GitWorkTree::~GitWorkTree()
{
    for (git_repository* repository : _Idle)
        git_repository_free(repository);
}

bool GitWorkTree::ReadIndex(git_repository* ioRepository)
{
    if (_Origin._HasIndexFile && _Origin._IndexFile.empty())
        return true;
    git_index* index = nullptr;
    const int failure = _Origin._HasIndexFile ? git_index_open(&index, _Origin._IndexFile.c_str())
                                              : git_repository_index(&index, ioRepository);
    if (failure != 0)
        return false;
    const std::size_t count = git_index_entrycount(index);
    _Tracked.reserve(count * 2);
    for (std::size_t position = 0; position < count; ++position) {
        const git_index_entry* entry = git_index_get_byindex(index, position);
        const std::string path = entry->path;  // a folder's ends with '/' in a sparse index
        _Tracked.insert(path);
        if (entry->mode == GIT_FILEMODE_COMMIT)
            _Tracked.insert(path + "/");
        // The folders above it, deepest first: one met before has its own.
        std::size_t slash = path.size() < 2 ? std::string::npos : path.rfind('/', path.size() - 2);
        while (slash != std::string::npos && _Tracked.insert(path.substr(0, slash + 1)).second)
            slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
    }
    git_index_free(index);
    return true;
}

bool GitWorkTree::Matches(const std::string& iPath)
{
    git_repository* const repository = Borrow();
    int ignored = 0;
    const bool failed = git_ignore_path_is_ignored(&ignored, repository, iPath.c_str()) != 0;
    GiveBack(repository);
    return !failed && ignored;
}

git_repository* GitWorkTree::Borrow()
{
    std::unique_lock<std::mutex> lock(_Mutex);
    if (_Idle.empty()) {
        lock.unlock();
        git_repository* opened = nullptr;
        if (OpenRepository(&opened, _Origin) == 0)
            return opened;
        // The first repository, opened with the work tree, is always given
        // back: a check that failed here took the file for one that git does
        // not ignore.
        lock.lock();
        _GivenBack.wait(lock, [this] { return !_Idle.empty(); });
    }
    git_repository* const repository = _Idle.back();
    _Idle.pop_back();
    return repository;
}

void GitWorkTree::GiveBack(git_repository* iRepository)
{
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Idle.push_back(iRepository);
    }
    _GivenBack.notify_one();
}

}  // namespace zorkrn_migrate
