// OutputPlaces.h - before -o writes anything: whether each output's place
// beneath the output folder can take it, as the folder is now on disk.
#ifndef ZORKRN_MIGRATE_OUTPUTPLACES_H
#define ZORKRN_MIGRATE_OUTPUTPLACES_H

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

}  // namespace zorkrn_migrate

#endif
