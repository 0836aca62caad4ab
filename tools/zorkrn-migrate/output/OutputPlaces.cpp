// OutputPlaces.cpp - each folder on the way to the outputs looked at once.
#include "output/OutputPlaces.h"

#include "PathNames.h"
#include "output/PlaceRules.h"

#include <sys/stat.h>

#include <cerrno>

namespace zorkrn_migrate {

// Judges whether an output can stand at its place, first by the folders on the way and then by
// what is at the place itself. The three public methods differ only in the judge they hand to
// PlaceProblem for that last step. What is learnt about folders is kept for the object's lifetime,
// so a folder changed on disk later is still judged as first seen, while the place itself is
// looked at on each call.
std::string OutputPlaces::ProblemOf(const std::string& iRelativePath)
{
    return PlaceProblem(iRelativePath, TargetProblem);
}

std::string OutputPlaces::LinkProblemOf(const std::string& iRelativePath)
{
    return PlaceProblem(iRelativePath, LinkPlaceProblem);
}

std::string OutputPlaces::FolderProblemOf(const std::string& iRelativePath)
{
    return PlaceProblem(iRelativePath, FolderProblem);
}

std::string OutputPlaces::PlaceProblem(const std::string& iRelativePath, PlaceJudge iJudge)
{
    // The outputs of one folder share the way to it, and mostly follow one
    // another.
    const std::size_t slash = iRelativePath.find_last_of('/');
    // A name without a slash lies directly in the output folder and has no way to check. It leaves
    // the last way as it was, so "a/x", "b", "a/y" looks up the way "a" once.
    if (slash != std::string::npos) {
        const std::string_view relativeFolder(iRelativePath.data(), slash);
        // The null test matters for a folder part that is empty, which would otherwise equal the
        // initial _LastWayFolder before any way is known.
        if (_pLastWay == nullptr || relativeFolder != _LastWayFolder) {
            _LastWayFolder.assign(relativeFolder);
            auto way = _Ways.find(_LastWayFolder);
            if (way == _Ways.end())
                way = _Ways.emplace(_LastWayFolder, WayTo(_LastWayFolder)).first;
            _pLastWay = &way->second;  // elements stay where they are as the map grows
        }
        if (_pLastWay->_Missing)
            return "";  // made when written
        if (!_pLastWay->_Problem.empty())
            return _pLastWay->_Problem;
    }
    const std::vector<std::string> components = PathComponents(iRelativePath);
    if (components.empty())
        return "";
    std::string shown = _OutputDir;
    for (const std::string& component : components)
        shown = Joined(shown, component);
    struct stat status;
    if (lstat(shown.c_str(), &status) != 0)
        return "";  // made when written
    return iJudge(shown, status);
}

// Folders are cached by their path from the output folder down, so "a/b" and "a/c" share one look
// at "a". If "a" is missing, the walk ends there and neither "b" nor "c" is looked at.
OutputPlaces::Folder OutputPlaces::WayTo(const std::string& iRelativeFolder)
{
    std::string shown = _OutputDir;
    for (const std::string& component : PathComponents(iRelativeFolder)) {
        shown = Joined(shown, component);
        auto known = _Folders.find(shown);
        if (known == _Folders.end())
            known = _Folders.emplace(shown, LookAtFolder(shown)).first;
        if (known->second._Missing || !known->second._Problem.empty())
            return known->second;
    }
    return {false, ""};
}

OutputPlaces::Folder OutputPlaces::LookAtFolder(const std::string& iShown)
{
    struct stat status;
    if (lstat(iShown.c_str(), &status) != 0)
        return {true, ""};
    // As lstat does not follow links, FolderProblem gets the status of a link itself, not that of
    // the folder it may point to.
    return {false, FolderProblem(iShown, status)};
}

bool FindFileOnTheWay(const std::vector<std::string_view>& iRelativePaths,
                      const std::unordered_map<std::string_view, std::size_t>& iIndexes, std::size_t& oFile,
                      std::size_t& oBeneath)
{
    // Paths of one folder, which mostly follow one another, have the same
    // folders on their way: the first of them was looked at.
    std::string_view lastFolder;
    for (std::size_t index = 0; index < iRelativePaths.size(); ++index) {
        const std::string_view path = iRelativePaths[index];
        const std::string_view folder = FolderPartOf(path);
        if (index > 0 && folder == lastFolder)
            continue;
        lastFolder = folder;
        // Looks up each proper prefix that ends before a slash: with "a" at index 0 and "a/b/c" at
        // index 1, the prefix "a" is found, giving oFile 0 and oBeneath 1. The order of the paths
        // does not matter, because iIndexes holds them all from the start.
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1)) {
            const auto file = iIndexes.find(path.substr(0, slash));
            if (file != iIndexes.end()) {
                oFile = file->second;
                oBeneath = index;
                return true;
            }
        }
    }
    return false;
}

}  // namespace zorkrn_migrate
