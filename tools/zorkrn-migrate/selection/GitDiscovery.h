// GitDiscovery.h - the repository that a folder belongs to, found as git
// finds it: through the nearest .git above, or as git's variables name it.
#ifndef ZORKRN_MIGRATE_GITDISCOVERY_H
#define ZORKRN_MIGRATE_GITDISCOVERY_H

#include "selection/GitWorkTree.h"

#include <git2.h>

#include <string>

namespace zorkrn_migrate {

// A repository found and opened (the caller takes it), none (null, no
// problem), or a problem that stands for it.
struct FoundRepository {
    git_repository* _pOpened = nullptr;
    RepositoryOrigin _Origin;  // _Top is set only with the environment's
    std::string _Problem;
};

// The repository of the nearest folder from iFolder upward that holds a .git,
// never reaching iStop (a folder above iFolder, "" for none) nor crossing
// into another file system, as git searches. A .git folder that holds no
// repository is passed over, as git does; a .git file that names none
// (empty, or naming a missing folder), like a repository that cannot be
// opened, is a problem, for git refuses to run there. Folders are absolute
// and end with a slash.
FoundRepository FindRepository(const std::string& iFolder, const std::string& iStop);

// The repository that GIT_DIR and GIT_WORK_TREE name, as git takes them:
// GIT_DIR's repository, its work tree GIT_WORK_TREE, else its core.worktree,
// else the current folder (none for a bare repository); GIT_WORK_TREE alone
// sets the work tree of the repository found from the current folder (none
// where none is found). Relative paths are taken from the current folder.
// GIT_INDEX_FILE names its index (a relative path taken from the top; set
// alone, of the repository found from the current folder). None when none is
// set; a problem when what they name cannot be opened.
FoundRepository EnvironmentRepository();

}  // namespace zorkrn_migrate

#endif
