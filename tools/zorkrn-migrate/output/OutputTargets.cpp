// OutputTargets.cpp - the sources against the output folder, and the
// outputs' names against each other and what stands in the output folder.
#include "output/OutputTargets.h"

#include "PathNames.h"
#include "output/OutputPlaces.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorkrn_migrate {

namespace {

// The resolved paths of the sources' folders, each found once. A folder
// whose own name is a folder, not a link, resolves to its parent's resolved
// path and its name: one lstat where realpath looks at every component.
class ResolvedFolders {
public:
    const std::string& Of(const std::string& iFolder)
    {
        const auto known = _Resolved.find(iFolder);
        if (known != _Resolved.end())
            return known->second;
        std::string resolved;
        const std::size_t slash = iFolder.find_last_of('/');
        const std::string name = slash == std::string::npos ? "" : iFolder.substr(slash + 1);
        struct stat status;
        if (slash != std::string::npos && slash > 0 && !name.empty() && name != "." && name != ".." &&
            lstat(iFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            resolved = Joined(Of(iFolder.substr(0, slash)), name);
        else
            resolved = Resolved(iFolder);
        return _Resolved.emplace(iFolder, std::move(resolved)).first->second;
    }

private:
    std::unordered_map<std::string, std::string> _Resolved;  // references stay valid as it grows
};

// Whether a folder named as a source and the output folder iOutput
// (resolved) lie one inside the other.
std::string SourceFolderProblem(const Options& iOptions, const Selection& iSelection,
                                const std::string& iOutput)
{
    std::vector<std::string> folders = iSelection._NamedFolders;
    folders.insert(folders.end(), iOptions._Paths.begin(), iOptions._Paths.end());  // links too
    for (const std::string& path : folders) {
        struct stat status;
        if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        const std::string source = Resolved(path);
        if (LiesInside(iOutput, source))
            return "the output folder " + iOptions._OutputDir + " lies inside the source folder " + path;
        if (LiesInside(source, iOutput))
            return "the source folder " + path + " lies inside the output folder " + iOptions._OutputDir;
    }
    return "";
}

// The outputs' names beneath the output folder, each checked as it is added.
// The names are views of the selection's, which outlives them.
class OutputNames {
public:
    OutputNames(const std::string& iOutputDir, std::size_t iFileCount)
        : _OutputDir(iOutputDir), _Places(iOutputDir)
    {
        _Targets.reserve(iFileCount);
        _Names.reserve(iFileCount);
        _Files.reserve(iFileCount);
    }

    // Empty, or why iFile may not be written to iName.
    std::string Add(const SelectedFile& iFile, const std::string& iName)
    {
        if (LeavesFolder(iName))
            return "refusing to write " + iFile._Path + " outside the output folder " +
                   "(an absolute path or one with ..)";
        // A folder may be made where another output makes it too.
        if (iFile._Kind == OutputKind::Folder)
            return PlaceProblem(iFile, iName, _Places.FolderProblemOf(iName));
        const auto target = _Targets.emplace(iName, _Names.size());
        if (!target.second)
            return _Files[target.first->second]->_Path + " and " + iFile._Path +
                   " would both be written to " + Joined(_OutputDir, iName);
        _Names.push_back(iName);
        _Files.push_back(&iFile);
        return PlaceProblem(
            iFile, iName,
            iFile._Kind == OutputKind::Link ? _Places.LinkProblemOf(iName) : _Places.ProblemOf(iName));
    }

    // Empty, or which two outputs would need one place as a file and a folder.
    std::string FileOnTheWayProblem() const
    {
        std::size_t asFile = 0, beneath = 0;
        if (!FindFileOnTheWay(_Names, _Targets, asFile, beneath))
            return "";
        return _Files[asFile]->_Path + " and " + _Files[beneath]->_Path +
               " cannot both be written: " + Joined(_OutputDir, std::string(_Names[asFile])) +
               " would be both a file and a folder";
    }

private:
    std::string PlaceProblem(const SelectedFile& iFile, const std::string& iName,
                             const std::string& iProblem) const
    {
        if (iProblem.empty())
            return "";
        return "refusing to write " + iFile._Path + " to " + Joined(_OutputDir, iName) + ": " + iProblem;
    }

    const std::string& _OutputDir;
    OutputPlaces _Places;
    std::unordered_map<std::string_view, std::size_t> _Targets;  // each name's index in _Names
    std::vector<std::string_view> _Names;                        // in the order added
    std::vector<const SelectedFile*> _Files;                     // of each name
};

}  // namespace

std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection)
{
    const std::string output = Resolved(iOptions._OutputDir);
    std::string problem = SourceFolderProblem(iOptions, iSelection, output);
    if (!problem.empty())
        return problem;
    // No source lies inside an output folder that is not there yet: a fresh
    // output tree spares resolving every source folder.
    struct stat status;
    const bool outputExists = stat(output.c_str(), &status) == 0 || errno != ENOENT;
    ResolvedFolders resolvedFolders;
    OutputNames names(iOptions._OutputDir, iSelection._Files.Files().size());
    std::string folder;
    const std::string* resolvedFolder = nullptr;
    for (const SelectedFile& file : iSelection._Files.Files()) {
        if (outputExists) {
            // A folder's files follow one another.
            const std::size_t slash = file._Path.find_last_of('/');
            if (resolvedFolder == nullptr || slash != folder.size() ||
                file._Path.compare(0, slash, folder) != 0) {
                folder = FolderOf(file._Path);
                resolvedFolder = &resolvedFolders.Of(folder);
            }
            if (LiesInside(*resolvedFolder, output))
                return "the source " + file._Path + " lies inside the output folder " + iOptions._OutputDir;
        }
        problem = names.Add(file, file._RelativePath);
        for (std::size_t other = 0; problem.empty() && other < file._OtherRelativePaths.size(); ++other)
            problem = names.Add(file, file._OtherRelativePaths[other]);
        if (!problem.empty())
            return problem;
    }
    return names.FileOnTheWayProblem();
}

}  // namespace zorkrn_migrate
