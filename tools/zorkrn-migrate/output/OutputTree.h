// OutputTree.h - the places of -o's outputs beneath the output folder,
// reached without following any symbolic link: a link inside DIR, to a
// source folder or out of DIR, is refused, never written through.
#ifndef ZORKRN_MIGRATE_OUTPUTTREE_H
#define ZORKRN_MIGRATE_OUTPUTTREE_H

#include "output/OutputText.h"
#include "output/UnnamedFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

class OutputTree {
public:
    // iStepsKeptOpen: how many folders on the way to its last output each
    // writing thread keeps open (at least the folder itself).
    OutputTree(std::string iOutputDir, std::size_t iStepsKeptOpen);
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    // Writes iSize bytes to iRelativePath beneath the output folder, creating
    // the folders on the way. A free place gets an unnamed file, named once
    // whole; an existing output gets a temporary file in its folder, renamed
    // over it, so it is never cut and a hard link in DIR is replaced, not
    // written through, unless it already is the file this would make (the
    // same bytes, permission bits and owner, one name): that one is left as
    // it is. Returns an empty string or the message.
    // ioPrepared: the text already in an unnamed file (PrepareNewOutput), or
    // none; named if the place is still free, else the text is written again.
    std::string Write(const std::string& iRelativePath, mode_t iMode, const OutputText& iText,
                      UnnamedText* ioPrepared = nullptr) const;

    // Makes iRelativePath a symbolic link to iTarget: a link already there
    // with that target is left as it is, another link or a file is replaced
    // by a new link renamed over it, a folder is refused.
    std::string WriteLink(const std::string& iRelativePath, const std::string& iTarget) const;

    // Makes the folder iRelativePath, with the folders on the way, where it
    // is missing.
    std::string MakeFolder(const std::string& iRelativePath) const;

    // The first half of writing a new output, for another thread than the
    // writer's: the text in an unnamed file in the output's folder (made if
    // missing), when the place is free and such files can be made; else
    // none, and Write does it all. The thread keeps its way open as a
    // writer does.
    UnnamedText PrepareNewOutput(const std::string& iRelativePath, mode_t iMode,
                                 const OutputText& iText) const;

private:
    // The folder of the output iRelativePath, opened link by link and kept
    // open for this thread's next output there; -1 with the message in
    // oMessage when it cannot be reached. oMadeByTree tells whether this tree
    // made the folder.
    int FolderFdOf(const std::string& iRelativePath, const std::string& iTarget, bool& oMadeByTree,
                   std::string& oMessage) const;
    // Records iRelativeFolder as made by this tree when iMadeNow; whether it is.
    bool MadeByTree(const std::string& iRelativeFolder, bool iMadeNow) const;

    const std::string _OutputDir;
    // Tells this tree from any other of the process, also one of the same
    // name made later (the folder may have been renamed and made again).
    const unsigned long long _Id;
    const std::size_t _StepsKeptOpen;
    mode_t _Umask = 0;
    const bool _KnowsUmask;  // else every output there is written again
    mutable std::mutex _MadeMutex;
    mutable std::unordered_set<std::string> _MadeFolders;  // by relative folder
};

}  // namespace zorkrn_migrate

#endif
