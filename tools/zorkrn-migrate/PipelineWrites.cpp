// PipelineWrites.cpp - the writer threads: -i's replacements, -o's outputs.
#include "PipelineRun.h"

#include "Messages.h"
#include "PathNames.h"
#include "output/SafeWrite.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace zorkrn_migrate {

// Nothing is written before the whole selection is known: an in-place
// write gives its file a new inode, which a later name of the same file
// would then not be recognised by, and -o needs every name of a file.
void PipelineRun::WriteFiles()
{
    pthread_setname_np(pthread_self(), "zorkrn-write");
    _Files.AwaitClosed();
    JobPointer job;
    while (_ToWrite.Pop(job))
        WriteAndFinish(std::move(job));
}

void PipelineRun::WriteAndFinish(JobPointer ioJob)
{
    std::string failure;
    try {
        failure = Write(*ioJob);
    } catch (const std::bad_alloc&) {
        failure = SystemFailure("write", ioJob->_pFile->_Path, ENOMEM);
    }
    if (!failure.empty()) {
        ioJob->_Failed = true;
        ioJob->_Messages += failure;
    }
    Finish(std::move(ioJob));
}

std::string PipelineRun::Write(FileJob& ioJob)
{
    switch (ioJob._pFile->_Kind) {
        case OutputKind::Migrated:
            break;
        case OutputKind::Copied:
            return WriteCopy(ioJob);
        case OutputKind::Link:
            return _Output.WriteLink(ioJob._pFile->_RelativePath, ioJob._pFile->_LinkTarget);
        case OutputKind::Folder:
            return _Output.MakeFolder(ioJob._pFile->_RelativePath);
    }
    const std::string_view text = WrittenText(ioJob);
    const char* bytes = text.data();
    const std::size_t size = text.size();
    if (_Options._Mode == Mode::OutputDir) {
        const OutputText output = OutputText::InMemory(bytes, size);
        std::string failures =
            _Output.Write(ioJob._pFile->_RelativePath, ioJob._Text._Status.st_mode, output, &ioJob._Prepared);
        for (const std::string& other : ioJob._pFile->_OtherRelativePaths)
            failures += _Output.Write(other, ioJob._Text._Status.st_mode, output);
        return failures;
    }
    std::string failure = ReplaceFile(ioJob._pFile->_Path, ioJob._Text._Status, bytes, size);
    if (failure.empty()) {
        std::lock_guard<std::mutex> lock(_FinishedMutex);
        _RenamedInto.insert(FolderOf(ioJob._pFile->_Path));
    }
    return failure;
}

// A file of the tree that the selection leaves out, copied as it is, to
// each of its names, from one open file.
std::string PipelineRun::WriteCopy(FileJob& ioJob) const
{
    const SelectedFile& file = *ioJob._pFile;
    int fd = -1;
    struct stat status;
    const int failure = OpenRegularFile(file._Path.c_str(), fd, status);
    if (failure != 0) {
        ioJob._Skipped = IsSkippedFile(failure);
        if (!ioJob._Skipped)
            return ReadProblemMessage(file._Path, failure);
        if (!_Options._Quiet)
            ioJob._Messages = ReadProblemMessage(file._Path, failure);
        return "";
    }
    const OutputText text = OutputText::CopyOf(fd, static_cast<std::size_t>(status.st_size));
    std::string failures = _Output.Write(file._RelativePath, status.st_mode, text);
    for (const std::string& other : file._OtherRelativePaths)
        failures += _Output.Write(other, status.st_mode, text);
    close(fd);
    return failures;
}

}  // namespace zorkrn_migrate
