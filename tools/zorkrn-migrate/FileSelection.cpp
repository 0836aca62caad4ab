// FileSelection.cpp - walking the PATHs and the --files-from list.
#include "FileSelection.h"

#include "FileMigration.h"
#include "GitIgnore.h"
#include "Messages.h"
#include "OutputTree.h"
#include "PathNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string_view>
#include <set>
#include <unordered_map>
#include <utility>

namespace zorkrn_migrate {

namespace {

// "./src/" and "src" name the same folder; paths are kept in the short form.
std::string Normalised(std::string iPath) {
    // The size test leaves a lone "./" to the last loop, which makes it ".", so the folder itself
    // never turns into an empty path.
    while (iPath.size() > 2 && iPath.compare(0, 2, "./") == 0) {
        // Slashes left behind the prefix go too: ".//src" must give "src", not the absolute
        // "/src".
        iPath.erase(0, 2);
        while (iPath.size() > 1 && iPath[0] == '/') iPath.erase(0, 1);
    }
    while (iPath.size() > 1 && iPath.back() == '/') iPath.pop_back();
    return iPath;
}

// Gathers named paths and the contents of folders into one Selection. TakeNamed sorts a path by
// its type; folders go through WalkFolder, which calls itself for sub-folders with the ignore
// scope of each; what is taken ends in Add, which keeps one entry per device and inode. A failure
// is reported and counted, and the walk goes on with the next path.
class Walker {
public:
    Walker(const Options& iOptions, Selection& ioSelection)
        : _Options(iOptions), _Selection(ioSelection) {}

    // A path named on the command line (iFromList false) or in the list.
    void TakeNamed(const std::string& iGivenPath, bool iFromList) {
        const std::string path = Normalised(iGivenPath);
        struct stat status;
        // lstat, not stat: a symbolic link has to show up as a link here, or the branch that skips
        // it would never be reached.
        if (lstat(path.c_str(), &status) != 0) {
            Fail(SystemFailure("read", path, errno));
            return;
        }
        if (S_ISLNK(status.st_mode)) {
            Skip(path + " is a symbolic link; not followed");
        } else if (S_ISDIR(status.st_mode)) {
            // Noted before the ignore rules are read, so that CheckOutputTargets knows the folder
            // even when its walk is given up.
            _Selection.namedFolders.push_back(path);
            IgnoreScope scope;
            // The base goes in front of each relative path found below. A folder named on the
            // command line adds nothing (src/a.h becomes a.h), while one from the list keeps its
            // own path (src/a.h stays src/a.h).
            if (ScopeOf(IgnoreScope(), path, nullptr, scope))
                WalkFolder(path, iFromList ? Joined(path, "") : std::string(), scope);
        } else if (!S_ISREG(status.st_mode)) {
            Skip(path + " is not a regular file; skipped");
        } else if (!iFromList || IsWanted(path, BaseNameOf(path))) {
            // Reached by a command-line file whatever its extension or the excludes, since naming
            // it is enough; a listed file has passed IsWanted first. The former is kept under its
            // base name, the latter under its whole path.
            Add(path, iFromList ? path : BaseNameOf(path), status);
        }
    }

private:
    // The ignore rules of the folder iPath: where a walk starts (iName null)
    // or the sub-folder iName of a folder of scope iParent. False, after a
    // message, when its repository cannot be read.
    bool ScopeOf(const IgnoreScope& iParent, const std::string& iPath, const std::string* iName,
                 IgnoreScope& oScope) {
        oScope = IgnoreScope();
        // The empty scope has no repository, so Ignores answers false for it at once and libgit2
        // is never started.
        if (_Options.noIgnore) return true;
        std::string problem;
        // A sub-folder normally just lengthens its parent's prefix; only a walk's start, or a
        // folder with its own .git, looks for a repository.
        oScope = iName ? _GitIgnore.ScopeInside(iParent, iPath, *iName, problem)
                       : _GitIgnore.ScopeAt(iPath, problem);
        if (problem.empty()) return true;
        Fail(MessageLine("cannot read the git ignore rules of " + iPath + ": " + problem +
                         " (--no-ignore walks it without them)"));
        // The caller then leaves the folder out: walked without its rules, it could yield files
        // that git ignores.
        return false;
    }

    // iRelativeBase is empty or ends with a slash, because names are appended to it directly. The
    // folder stays open while its sub-folders are walked, so each level of depth holds one
    // descriptor.
    void WalkFolder(const std::string& iFolder, const std::string& iRelativeBase, const IgnoreScope& iScope) {
        DIR* folder = opendir(iFolder.c_str());
        if (!folder) {
            Fail(SystemFailure("read", iFolder, errno));
            return;
        }
        std::vector<std::string> names;
        // Dropping names with a leading dot removes "." and "..", without which the recursion
        // would not end, and hidden entries such as .git as well.
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        // readdir gives names in no fixed order. Sorting makes the selection repeatable, including
        // which name of a hard-linked file comes first and becomes its main one.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = Joined(iFolder, name);
            struct stat status;
            // With links not followed, a link is neither a folder nor a regular file below and is
            // passed over without a message, so a link cycle cannot trap the walk.
            if (fstatat(dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                Fail(SystemFailure("read", path, errno));
                continue;
            }
            // Tested before the type, so an excluded folder is never entered and everything
            // beneath it goes too.
            if (IsExcluded(path, name)) continue;
            if (S_ISDIR(status.st_mode)) {
                IgnoreScope scope;
                // Ignores is asked first, so that no repository is opened for a folder that is
                // left out anyway.
                if (!_GitIgnore.Ignores(iScope, name, true) && ScopeOf(iScope, path, &name, scope))
                    WalkFolder(path, iRelativeBase + name + "/", scope);
            } else if (S_ISREG(status.st_mode) && HasWantedExtension(name) &&
                       !_GitIgnore.Ignores(iScope, name, false)) {
                Add(path, iRelativeBase + name, status);
            }
        }
        closedir(folder);
    }

    bool IsExcluded(const std::string& iPath, const std::string& iName) const {
        for (const std::string& glob : _Options.excludes)
            if (fnmatch(glob.c_str(), iPath.c_str(), 0) == 0 ||
                fnmatch(glob.c_str(), iName.c_str(), 0) == 0)
                return true;
        return false;
    }

    // The name must be longer than the extension, so a file called just ".h" does not count. The
    // comparison is case-sensitive.
    bool HasWantedExtension(const std::string& iName) const {
        for (const std::string& extension : _Options.extensions)
            if (iName.size() > extension.size() &&
                iName.compare(iName.size() - extension.size(), extension.size(), extension) == 0)
                return true;
        return false;
    }

    bool IsWanted(const std::string& iPath, const std::string& iName) const {
        return HasWantedExtension(iName) && !IsExcluded(iPath, iName);
    }

    void Add(const std::string& iPath, const std::string& iRelativePath, const struct stat& iStatus) {
        // The size before the push is the index the new entry will get. For a file already seen,
        // emplace changes nothing and returns the earlier index.
        const auto seen = _Seen.emplace(std::make_pair(iStatus.st_dev, iStatus.st_ino), _Selection.files.size());
        if (seen.second) {
            _Selection.files.push_back({iPath, iRelativePath, iStatus.st_dev, iStatus.st_ino, {}});
            return;
        }
        // A second name matters only where each name gets its own output; in the other modes one
        // migration of the file covers all its names.
        if (_Options.mode == Mode::OutputDir) KeepOtherName(_Selection.files[seen.first->second], iRelativePath);
    }

    // Repeats are dropped because CheckOutputTargets would otherwise find the file clashing with
    // itself.
    static void KeepOtherName(SelectedFile& ioFile, const std::string& iRelativePath) {
        std::vector<std::string>& others = ioFile.otherRelativePaths;
        if (iRelativePath != ioFile.relativePath &&
            std::find(others.begin(), others.end(), iRelativePath) == others.end())
            others.push_back(iRelativePath);
    }

    // Takes a finished line, as MessageLine and SystemFailure build it, and prints it even when
    // quiet; Skip takes bare text and obeys quiet, but still counts.
    void Fail(const std::string& iMessage) {
        std::fputs(iMessage.c_str(), stderr);
        ++_Selection.failed;
    }

    void Skip(const std::string& iText) {
        if (!_Options.quiet) PrintError(iText);
        ++_Selection.skipped;
    }

    const Options& _Options;
    Selection& _Selection;
    // An index rather than a pointer, since the vector of files moves its entries as it grows.
    std::map<std::pair<dev_t, ino_t>, std::size_t> _Seen;  // file -> its index
    // Owns the repositories that the scopes point into, so it has to outlive every walk.
    GitIgnore _GitIgnore;
};

// Reads the --files-from list, names ending with iEnd; false (after a
// message) when it cannot.
bool ReadList(const std::string& iListPath, char iEnd, std::vector<std::string>& oLines) {
    const bool standardInput = iListPath == "-";
    const int fd = standardInput ? STDIN_FILENO : open(iListPath.c_str(), O_RDONLY | O_CLOEXEC);
    FileText text;
    // A folder opens, but reading it fails (EISDIR) like any unreadable list.
    const int failure = fd < 0 ? errno : ReadAll(fd, text);
    // Standard input was not opened here and is left open.
    if (fd >= 0 && !standardInput) close(fd);
    if (failure != 0) {
        std::fputs(SystemFailure("read", standardInput ? "standard input" : iListPath, failure).c_str(),
                   stderr);
        return false;
    }
    const std::string_view list(text.bytes.get(), text.size);
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(iEnd, start);
        // The last name may lack its end byte. Empty names are dropped: "a\n\nb" gives a and b.
        if (end == std::string_view::npos) end = list.size();
        if (end > start) oLines.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// The path with symbolic links and dots resolved, also for a path whose last
// components do not exist yet.
std::string Resolved(const std::string& iPath) {
    const auto withRest = [](const std::string& iFolder, const std::string& iRest) {
        return iRest.empty() ? iFolder : Joined(iFolder, iRest);
    };
    std::string existing = iPath;
    std::string rest;
    // Takes components off the end until the remainder exists. If only /srv exists, /srv/out/new
    // goes to /srv/out with rest "new", then to /srv with rest "out/new", and the two are joined
    // again.
    for (;;) {
        char buffer[PATH_MAX];
        if (realpath(existing.c_str(), buffer)) return withRest(buffer, rest);
        // Nothing is left to take off here; without this stop a failing realpath would keep the
        // loop running.
        if (existing == "." || existing == "/") return withRest(existing, rest);
        rest = withRest(BaseNameOf(existing), rest);
        existing = FolderOf(existing);
    }
}

// Expects resolved paths. The slash test keeps to whole components: /a/src2 is not inside /a/src.
// A folder counts as inside itself.
bool LiesInside(const std::string& iInner, const std::string& iOuter) {
    if (iOuter == "/") return true;
    return iInner == iOuter ||
           (iInner.size() > iOuter.size() && iInner.compare(0, iOuter.size(), iOuter) == 0 &&
            iInner[iOuter.size()] == '/');
}

bool LeavesFolder(const std::string& iRelativePath) {
    if (iRelativePath.empty() || iRelativePath[0] == '/') return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = iRelativePath.find('/', start);
        // Without a further slash the count wraps to a huge value and substr takes the rest. Whole
        // components are compared, so "a..b" passes while "a/../b" is refused, although it would
        // stay inside.
        const std::string component = iRelativePath.substr(start, slash - start);
        if (component == "..") return true;
        if (slash == std::string::npos) return false;
        start = slash + 1;
    }
}

}  // namespace

Selection SelectFiles(const Options& iOptions) {
    Selection selection;
    Walker walker(iOptions, selection);
    // Command-line paths come before the list, so a file given both ways keeps its command-line
    // name as the main one.
    for (const std::string& path : iOptions.paths) walker.TakeNamed(path, false);
    if (!iOptions.filesFrom.empty()) {
        std::vector<std::string> lines;
        if (ReadList(iOptions.filesFrom, iOptions.nullSeparated ? '\0' : '\n', lines))
            for (const std::string& line : lines) walker.TakeNamed(line, true);
        else
            ++selection.failed;
    }
    // Slicing comes after duplicates are merged, so a file falls into one slice only, by its main
    // name. The slices fit together only if every shard gets the same paths. The failed and
    // skipped counts still cover the whole selection.
    if (iOptions.shardCount > 1) {
        std::vector<SelectedFile> slice;
        for (SelectedFile& file : selection.files)
            if (ShardOf(file.relativePath, iOptions.shardCount) == iOptions.shardIndex)
                slice.push_back(std::move(file));
        selection.files = std::move(slice);
    }
    return selection;
}

unsigned ShardOf(const std::string& iKey, unsigned iShardCount) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char character : iKey) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would give other shards on other platforms. iShardCount must not be 0.
        hash ^= static_cast<unsigned char>(character);
        hash *= 1099511628211ULL;
    }
    // FNV-1a's low bits are weak (its lowest is the parity of the odd bytes):
    // a finalising mix spreads every input bit over the whole word.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<unsigned>(hash % iShardCount);
}

// Returns the first problem found, or an empty string; it writes nothing itself.
std::string CheckOutputTargets(const Options& iOptions, const Selection& iSelection) {
    const std::string output = Resolved(iOptions.outputDir);
    std::vector<std::string> folders = iSelection.namedFolders;
    folders.insert(folders.end(), iOptions.paths.begin(), iOptions.paths.end());  // links too
    for (const std::string& path : folders) {
        struct stat status;
        // stat follows links, unlike the walk, so a link to a folder is compared by its target.
        // Files are left to the loop below.
        if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
        const std::string source = Resolved(path);
        if (LiesInside(output, source))
            return "the output folder " + iOptions.outputDir + " lies inside the source folder " + path;
        if (LiesInside(source, output))
            return "the source folder " + path + " lies inside the output folder " + iOptions.outputDir;
    }
    // Many files share a folder, so each folder is resolved once.
    std::map<std::string, std::string> resolvedFolders;
    std::unordered_map<std::string, const SelectedFile*> targets;
    std::vector<std::string> places;
    std::vector<const SelectedFile*> placed;
    for (const SelectedFile& file : iSelection.files) {
        const std::string folder = FolderOf(file.path);
        auto known = resolvedFolders.find(folder);
        if (known == resolvedFolders.end()) known = resolvedFolders.emplace(folder, Resolved(folder)).first;
        // Needed besides the folder checks above, for files that were named singly.
        if (LiesInside(known->second, output))
            return "the source " + file.path + " lies inside the output folder " + iOptions.outputDir;
        std::vector<std::string> names = file.otherRelativePaths;
        names.insert(names.begin(), file.relativePath);
        for (const std::string& name : names) {
            if (LeavesFolder(name))
                return "refusing to write " + file.path + " outside the output folder " +
                       "(an absolute path or one with ..)";
            // Command-line files a/x.h and b/x.h both become x.h; the second insertion fails and
            // the first file is named in the message.
            const auto target = targets.emplace(name, &file);
            if (!target.second)
                return target.first->second->path + " and " + file.path + " would both be written to " +
                       Joined(iOptions.outputDir, name);
            const std::string problem = OutputPlaceProblem(iOptions.outputDir, name);
            if (!problem.empty())
                return "refusing to write " + file.path + " to " + Joined(iOptions.outputDir, name) + ": " +
                       problem;
            // Both vectors grow together, so an index into places also finds the source file in
            // placed.
            places.push_back(name);
            placed.push_back(&file);
        }
    }
    // Catches one file going to "a" while another goes to "a/b.h": the names differ, so the map of
    // targets does not see it.
    std::size_t asFile = 0, beneath = 0;
    if (FindFileOnTheWay(places, asFile, beneath))
        return placed[asFile]->path + " and " + placed[beneath]->path + " cannot both be written: " +
               Joined(iOptions.outputDir, places[asFile]) + " would be both a file and a folder";
    return "";
}

}  // namespace zorkrn_migrate
