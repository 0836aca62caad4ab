// OutputTree.h - the places of -o's outputs beneath the output folder,
// reached without following any symbolic link: a link inside DIR, to a
// source folder or out of DIR, is refused, never written through.
#ifndef ZORKRN_MIGRATE_OUTPUTTREE_H
#define ZORKRN_MIGRATE_OUTPUTTREE_H

#include "OutputText.h"
#include "UnnamedFile.h"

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

// The places of outputs beneath one output folder as they are now on disk;
// each folder on the way is looked at once for all the outputs beneath it.
class OutputPlaces {
public:
    explicit OutputPlaces(std::string iOutputDir) : _OutputDir(std::move(iOutputDir)) {}

    // What is wrong with the place of iRelativePath (a symbolic link or a file
    // on the way, a folder or a link at the place itself), or an empty string
    // when the file can be written there. The checks are repeated when the
    // file is written.
    std::string ProblemOf(const std::string& iRelativePath);
    // The same for a symbolic link written there (which replaces a link).
    std::string LinkProblemOf(const std::string& iRelativePath);
    // The same for a folder made there (which may be there already).
    std::string FolderProblemOf(const std::string& iRelativePath);

private:
    struct Folder {
        bool _Missing;         // made when written
        std::string _Problem;  // empty: a folder
    };
    static Folder LookAtFolder(const std::string& iShown);
    // What is wrong with the way to iRelativePath, or else iJudge's verdict on
    // what stands there (its path shown, its status), if anything does.
    using PlaceJudge = std::string (*)(const std::string&, const struct stat&);
    std::string PlaceProblem(const std::string& iRelativePath, PlaceJudge iJudge);
    // The state of the folder iRelativeFolder as its outputs meet it: the
    // first folder on the way that is missing or wrong decides.
    Folder WayTo(const std::string& iRelativeFolder);

    const std::string _OutputDir;
    std::unordered_map<std::string, Folder> _Folders;  // by the path shown
    std::unordered_map<std::string, Folder> _Ways;     // by the relative folder as given
    std::string _LastWayFolder;                        // the folder of the last output looked at
    const Folder* _pLastWay = nullptr;                 // its way
};

// Whether one of iRelativePaths lies beneath another one (oBeneath beneath
// oFile), which would then have to be both a file and a folder. iIndexes
// gives each path's index in iRelativePaths.
bool FindFileOnTheWay(const std::vector<std::string_view>& iRelativePaths,
                      const std::unordered_map<std::string_view, std::size_t>& iIndexes, std::size_t& oFile,
                      std::size_t& oBeneath);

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
