// OutputTree.cpp - folder by folder beneath the output folder, links refused.
#include "output/OutputTree.h"

#include "Messages.h"
#include "PathNames.h"
#include "output/PlaceRules.h"
#include "output/SameOutput.h"
#include "output/TemporaryFile.h"
#include "output/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace zorkrn_migrate {

namespace {

// Makes the output folder itself (the user's path, links followed) and opens
// it; oMade tells whether this call made it.
int OpenOutputRoot(const std::string& iOutputDir, bool& oMade)
{
    oMade = false;
    int fd = open(iOutputDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    std::error_code failure;
    std::filesystem::create_directories(iOutputDir, failure);
    // Something already there (a dangling link) gets the failure of opening it.
    if (failure && failure != std::errc::file_exists) {
        errno = failure.value();
        return -1;
    }
    oMade = !failure;
    return open(iOutputDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens the folder iName in iParentFd, making it if it is missing, without
// following a link; -1 with oProblem (or errno) when it cannot. oMade tells
// whether this call made it.
int OpenSubfolder(int iParentFd, const std::string& iName, const std::string& iShown, std::string& oProblem,
                  bool& oMade)
{
    const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    oMade = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = openat(iParentFd, iName.c_str(), flags);
        if (fd >= 0)
            return fd;
        if (errno != ENOENT)
            break;
        // Another writer may make the same folder at the same time.
        if (mkdirat(iParentFd, iName.c_str(), 0777) == 0)
            oMade = true;
        else if (errno != EEXIST)
            return -1;
    }
    const int failure = errno;
    struct stat status;
    if (fstatat(iParentFd, iName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        oProblem = FolderProblem(iShown, status);
    errno = failure;
    return -1;
}

}  // namespace

namespace {

// The way a thread took to the folder of its last output: the output folder
// and the nearest steps down to it open, kept for the outputs that follow,
// so that the next folder opens only the steps where its way parts from this
// one (a thread's files mostly follow one another through the tree). Each
// step was reached without following a link, once. Only the last few steps
// stay open (OutputTree's _StepsKeptOpen), so that the writers' descriptors
// stay few whatever the depth. The way belongs to one tree: another tree of
// the same name need not lead to the same folders.
struct KeptWay {
    unsigned long long _TreeId = 0;
    std::vector<std::string> _Steps;  // the folders beneath the output folder, in order
    std::vector<int> _Fds;            // the output folder's, then one for each step (-1: closed)
    bool _LeadsToLast = false;        // to the folder of _LastRelativeFolder
    std::string _LastRelativeFolder;  // as the last output named it
    bool _MadeByTree = false;         // the last output's folder

    // Keeps the output folder and its first iSteps steps, as far as they are
    // open, and goes back to the deepest of them that is; how many are left.
    std::size_t KeepSteps(std::size_t iSteps)
    {
        while (!_Fds.empty() && (_Fds.size() > iSteps + 1 || (_Fds.size() > 1 && _Fds.back() < 0))) {
            if (_Fds.back() >= 0)
                close(_Fds.back());
            _Fds.pop_back();
        }
        _Steps.resize(_Fds.empty() ? 0 : _Fds.size() - 1);
        return _Steps.size();
    }
    // Closes the steps before the last iKept.
    void CloseFarSteps(std::size_t iKept)
    {
        for (std::size_t step = 1; step + iKept < _Fds.size(); ++step)
            if (_Fds[step] >= 0) {
                close(_Fds[step]);
                _Fds[step] = -1;
            }
    }
    void Leave()
    {
        for (const int fd : _Fds)
            if (fd >= 0)
                close(fd);
        _Fds.clear();
        _Steps.clear();
        _LeadsToLast = false;
    }
    ~KeptWay() { Leave(); }
};

thread_local KeptWay tKeptWay;

// The relative folder of the first iCount steps of iSteps, as the tree
// records the folders it made.
std::string StepsPath(const std::vector<std::string>& iSteps, std::size_t iCount)
{
    std::string path;
    for (std::size_t index = 0; index < iCount; ++index)
        path += (index == 0 ? "" : "/") + iSteps[index];
    return path;
}

unsigned long long NewTreeId()
{
    static std::atomic<unsigned long long> sLastId{0};
    return sLastId.fetch_add(1, std::memory_order_relaxed) + 1;
}

// 0 when something stands at the place iName of the folder iFolderFd (oStatus
// tells what), ENOENT when it is free, else the errno. In a folder this run
// made, the places are free but for what another process may have put there
// since, which the link of a new output then refuses.
int LookAtPlace(int iFolderFd, const std::string& iName, bool iFolderMadeByTree, struct stat& oStatus)
{
    if (iFolderMadeByTree)
        return ENOENT;
    return fstatat(iFolderFd, iName.c_str(), &oStatus, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Writes to a temporary file in the folder iFolderFd, renamed over iName:
// for a place that is taken, or where no unnamed file can be made.
std::string WriteOverPlace(int iFolderFd, const std::string& iName, const std::string& iTarget, mode_t iMode,
                           const OutputText& iText)
{
    TemporaryFile temporary(iFolderFd, iName, iMode);
    int failure = temporary.Failure();
    if (failure == 0)
        failure = WriteOutputText(temporary.Fd(), iText);
    if (failure == 0) {
        // A folder or a link put at the place since the check is not replaced.
        struct stat status;
        if (fstatat(iFolderFd, iName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            const std::string problem = TargetProblem(iTarget, status);
            if (!problem.empty())
                return MessageLine("cannot write " + iTarget + ": " + problem);
        }
        failure = temporary.RenameOverTarget();
    }
    return failure == 0 ? "" : SystemFailure("write", iTarget, failure);
}

// A temporary link renamed over iName, which is not a folder (a file, or a
// link to something else).
std::string LinkOverPlace(int iFolderFd, const std::string& iName, const std::string& iShown,
                          const std::string& iLinkTarget)
{
    TemporaryFile temporary(iFolderFd, iName, iLinkTarget);
    int failure = temporary.Failure();
    if (failure == 0) {
        struct stat status;
        if (fstatat(iFolderFd, iName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
            return MessageLine("cannot write " + iShown + ": " + iShown + " is a folder");
        failure = temporary.RenameOverTarget();
    }
    return failure == 0 ? "" : SystemFailure("write", iShown, failure);
}

// Whether iName in iFolderFd is a symbolic link to iLinkTarget.
bool IsLinkTo(int iFolderFd, const std::string& iName, const std::string& iLinkTarget)
{
    std::string target(iLinkTarget.size() + 1, '\0');
    const ssize_t length = readlinkat(iFolderFd, iName.c_str(), &target[0], target.size());
    return length >= 0 && static_cast<std::size_t>(length) == iLinkTarget.size() &&
           target.compare(0, iLinkTarget.size(), iLinkTarget) == 0;
}

}  // namespace

OutputTree::OutputTree(std::string iOutputDir, std::size_t iStepsKeptOpen)
    : _OutputDir(std::move(iOutputDir)),
      _Id(NewTreeId()),
      _StepsKeptOpen(std::max<std::size_t>(1, iStepsKeptOpen)),
      _KnowsUmask(ReadUmask(_Umask))
{
}

int OutputTree::FolderFdOf(const std::string& iRelativePath, const std::string& iTarget, bool& oMadeByTree,
                           std::string& oMessage) const
{
    const std::string relativeFolder(FolderPartOf(iRelativePath));
    KeptWay& way = tKeptWay;
    if (way._TreeId == _Id && way._LeadsToLast && way._LastRelativeFolder == relativeFolder) {
        oMadeByTree = way._MadeByTree;
        return way._Fds.back();
    }
    if (way._TreeId != _Id)
        way.Leave();
    way._TreeId = _Id;
    way._LeadsToLast = false;
    std::vector<std::string> steps = PathComponents(iRelativePath);
    if (!steps.empty())
        steps.pop_back();  // the file's own name
    std::size_t shared = 0;
    while (!way._Fds.empty() && shared < steps.size() && shared < way._Steps.size() &&
           steps[shared] == way._Steps[shared])
        ++shared;
    shared = way.KeepSteps(shared);
    bool made = false;
    if (way._Fds.empty()) {
        const int rootFd = OpenOutputRoot(_OutputDir, made);
        if (rootFd < 0) {
            oMessage = SystemFailure("write", iTarget, errno);
            return -1;
        }
        way._Fds.push_back(rootFd);
        if (made)
            MadeByTree("", true);
    }
    std::string shown = _OutputDir;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        shown = Joined(shown, steps[index]);
        if (index < shared)
            continue;
        std::string problem;
        const int fd = OpenSubfolder(way._Fds.back(), steps[index], shown, problem, made);
        const int failure = errno;
        if (fd < 0) {
            oMessage = problem.empty() ? SystemFailure("write", iTarget, failure)
                                       : MessageLine("cannot write " + iTarget + ": " + problem);
            return -1;
        }
        way._Fds.push_back(fd);
        way._Steps.push_back(steps[index]);
        if (made)
            MadeByTree(StepsPath(steps, index + 1), true);
    }
    way.CloseFarSteps(_StepsKeptOpen);
    way._LeadsToLast = true;
    way._LastRelativeFolder = relativeFolder;
    way._MadeByTree = MadeByTree(StepsPath(steps, steps.size()), false);
    oMadeByTree = way._MadeByTree;
    return way._Fds.back();
}

bool OutputTree::MadeByTree(const std::string& iRelativeFolder, bool iMadeNow) const
{
    std::lock_guard<std::mutex> lock(_MadeMutex);
    if (iMadeNow)
        _MadeFolders.insert(iRelativeFolder);
    return iMadeNow || _MadeFolders.count(iRelativeFolder) > 0;
}

UnnamedText OutputTree::PrepareNewOutput(const std::string& iRelativePath, mode_t iMode,
                                         const OutputText& iText) const
{
    std::string message;  // the writer finds the same problems and tells them
    bool folderMadeByTree = false;
    const int folderFd = FolderFdOf(iRelativePath, _OutputDir, folderMadeByTree, message);
    struct stat status;
    int failure = 0;
    if (folderFd < 0 || LookAtPlace(folderFd, BaseNameOf(iRelativePath), folderMadeByTree, status) != ENOENT)
        return UnnamedText();
    return UnnamedText::Write(folderFd, iMode, iText, failure);
}

std::string OutputTree::Write(const std::string& iRelativePath, mode_t iMode, const OutputText& iText,
                              UnnamedText* ioPrepared) const
{
    const std::string target = Joined(_OutputDir, iRelativePath);
    std::string message;
    bool folderMadeByTree = false;
    const int folderFd = FolderFdOf(iRelativePath, target, folderMadeByTree, message);
    if (folderFd < 0)
        return message;
    const std::string name = BaseNameOf(iRelativePath);
    if (ioPrepared != nullptr && ioPrepared->Holds()) {
        int failure = 0;
        switch (ioPrepared->Name(folderFd, name, failure)) {
            case NewFileOutcome::Written:
                return "";
            case NewFileOutcome::Failed:
                return SystemFailure("write", target, failure);
            case NewFileOutcome::NotPossible:
                // Taken meanwhile, or the text cannot be named here: the
                // checked way, rather than another unnamed file.
                return WriteOverPlace(folderFd, name, target, iMode, iText);
        }
    }
    // A place still free (the usual case of a new output tree) takes the text
    // without a temporary name; anything found there goes the checked way.
    struct stat status;
    const int looked = LookAtPlace(folderFd, name, folderMadeByTree, status);
    if (looked == ENOENT) {
        int failure = 0;
        switch (WriteNewFile(folderFd, name, iMode, iText, failure)) {
            case NewFileOutcome::Written:
                return "";
            case NewFileOutcome::Failed:
                return SystemFailure("write", target, failure);
            case NewFileOutcome::NotPossible:
                break;
        }
    } else if (looked == 0 && _KnowsUmask &&
               HoldsSameOutput(folderFd, name, status, iMode & 0777 & ~_Umask, iText)) {
        // An earlier run's output that is just what would be written: left
        // as it is, times and all.
        return "";
    }
    return WriteOverPlace(folderFd, name, target, iMode, iText);
}

std::string OutputTree::WriteLink(const std::string& iRelativePath, const std::string& iLinkTarget) const
{
    const std::string shown = Joined(_OutputDir, iRelativePath);
    std::string message;
    bool folderMadeByTree = false;
    const int folderFd = FolderFdOf(iRelativePath, shown, folderMadeByTree, message);
    if (folderFd < 0)
        return message;
    const std::string name = BaseNameOf(iRelativePath);
    if (symlinkat(iLinkTarget.c_str(), folderFd, name.c_str()) == 0)
        return "";
    if (errno != EEXIST)
        return SystemFailure("write", shown, errno);
    if (IsLinkTo(folderFd, name, iLinkTarget))
        return "";  // an earlier run's
    return LinkOverPlace(folderFd, name, shown, iLinkTarget);
}

std::string OutputTree::MakeFolder(const std::string& iRelativePath) const
{
    // The folder of a name inside it is made on the way to that name.
    std::string message;
    bool madeByTree = false;
    FolderFdOf(Joined(iRelativePath, "-"), Joined(_OutputDir, iRelativePath), madeByTree, message);
    return message;
}

}  // namespace zorkrn_migrate
