// PipelineMigration.cpp - the migration threads: each reads (or takes from
// the reader ahead of it) and migrates the files it takes.
#include "PipelineRun.h"

#include "Messages.h"
#include "diff/DiffNames.h"
#include "diff/UnifiedDiff.h"

#include <pthread.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace zorkrn_migrate {

void PipelineRun::MigrateFiles()
{
    pthread_setname_np(pthread_self(), "zorkrn-migrate");
    JobPointer read;
    while (_ReadFiles.Pop(read))
        Migrate(std::move(read));
    ReturnedItems<FileJob>& reportedJobs = _ReportedJobs[_MigratorsStarted++];
    while (JobPointer job = TakeAndRead(reportedJobs))
        Migrate(std::move(job));
    _ToWrite.ProducerDone();
    FreeLastJobs(reportedJobs);
}

// The reader: reads the files ahead of the one migration thread, as far
// as the buffers go.
void PipelineRun::ReadFiles()
{
    pthread_setname_np(pthread_self(), "zorkrn-read");
    ReturnedItems<FileJob>& reportedJobs = _ReportedJobs[_Options._Jobs];
    while (JobPointer job = TakeAndRead(reportedJobs))
        _ReadFiles.Push(std::move(job));
    _ReadFiles.ProducerDone();
    FreeLastJobs(reportedJobs);
}

// The next file, read, as a job made by this thread (ioMadeJobs lists
// the ones given back); null once every file is taken. A file that
// cannot be read is finished here.
JobPointer PipelineRun::TakeAndRead(ReturnedItems<FileJob>& ioMadeJobs)
{
    for (;;) {
        _Held.AwaitRoom();
        _Window.Acquire();
        std::size_t index = 0;
        const SelectedFile* file = _Files.TakeNext(index);
        if (!file) {
            _Window.Release();
            return nullptr;
        }
        _Buffers.Acquire();
        ioMadeJobs.FreeAll();
        JobPointer job(new FileJob);
        job->_pMaker = &ioMadeJobs;
        job->_Index = index;
        job->_pFile = file;
        if (file->_Kind != OutputKind::Migrated)  // written as they are
            return job;
        if (const SettledFile* settled = _Audit.SettledAt(index)) {
            job->_Settled = job->_Read = true;
            job->_Bytes = settled->_Bytes;
            job->_Id = settled->_Id;
            return job;
        }
        if (Read(*job))
            return job;
        Finish(std::move(job));
    }
}

// The jobs reported after a thread's last file are its to free too.
void PipelineRun::FreeLastJobs(ReturnedItems<FileJob>& ioMadeJobs)
{
    std::unique_lock<std::mutex> lock(_FinishedMutex);
    _ReportsEnded.wait(lock, [this] { return _NoMoreReports; });
    lock.unlock();
    ioMadeJobs.FreeAll();
}

bool PipelineRun::Read(FileJob& ioJob) const
{
    const int failure = ReadFileText(ioJob._pFile->_Path.c_str(), ioJob._Text);
    if (failure != 0) {
        ioJob._Skipped = IsSkippedFile(failure);
        ioJob._Failed = !ioJob._Skipped;
        if (ioJob._Failed || TellsSkippedFiles(_Options))
            ioJob._Messages = ReadProblemMessage(ioJob._pFile->_Path, failure);
        return false;
    }
    ioJob._Bytes = ioJob._Text._Size;
    ioJob._Read = true;
    ioJob._Id = {ioJob._Text._Status.st_dev, ioJob._Text._Status.st_ino};
    return true;
}

void PipelineRun::Migrate(JobPointer ioJob)
{
    if (ioJob->_pFile->_Kind != OutputKind::Migrated) {
        _ToWrite.Push(std::move(ioJob));
        return;
    }
    try {
        // --check without an audit needs only whether the text changes.
        if (ioJob->_Settled)
            ioJob->_Outcome = MigrationOutcome::Unchanged;
        else if (_Options._Mode == Mode::Check && !_Audit.IsOn())
            ioJob->_Outcome = CheckText(ioJob->_Text, _Audit.Tables());
        else
            ioJob->_Outcome = _Audit.MigrateAndAudit(ioJob->_Text, ioJob->_Migrated, ioJob->_Audit);
        PrepareReport(*ioJob);
        _Audit.PrepareReportItems(ioJob->_pFile->_Path,
                                  std::string_view(ioJob->_Text._Bytes.get(), ioJob->_Text._Size),
                                  ioJob->_Audit);
        _Audit.KeepListedHitsOnly(ioJob->_Audit);
        ioJob->_HitsAt = ioJob->_Messages.size();
    } catch (const std::bad_alloc&) {
        ioJob->_Failed = true;
        ioJob->_Messages = SystemFailure("migrate", ioJob->_pFile->_Path, ENOMEM);
        Finish(std::move(ioJob));
        return;
    }
    if (NeedsWriting(*ioJob)) {
        PrepareOutputWhileWritersAreBehind(*ioJob);
        _ToWrite.Push(std::move(ioJob));
    } else {
        Finish(std::move(ioJob));
    }
}

void PipelineRun::PrepareReport(FileJob& ioJob) const
{
    const std::string& path = ioJob._pFile->_Path;
    if (ioJob._Outcome == MigrationOutcome::HoldsNul) {
        if (TellsSkippedFiles(_Options))
            ioJob._Messages =
                MessageLine(path + " holds a NUL byte; " +
                            (_Options._Mode == Mode::OutputDir ? "copied unchanged" : "skipped"));
        return;
    }
    if (ioJob._Outcome != MigrationOutcome::Changed)
        return;
    const std::string_view text(ioJob._Text._Bytes.get(), ioJob._Text._Size);
    if (_Options._Mode == Mode::Preview && _Options._Stat)
        ioJob._Stat = StatOf(DiffPathOf(path, ioJob._pFile->_RelativePath), text, ioJob._Migrated);
    else if (_Options._Mode == Mode::Preview)
        AppendUnifiedDiff(DiffPathOf(path, ioJob._pFile->_RelativePath), text, ioJob._Migrated, _DiffStyle,
                          ioJob._Output);
    else if (_Options._Mode == Mode::Check)
        ioJob._Output = _Options._NulEndedNames ? path + '\0' : QuotedPath(path) + '\n';
}

// When half the file buffers wait for a writer, the writers are the
// bottleneck (many small files: making a file costs the file system more
// than migrating it), and the migration thread makes the file of a new
// output and writes it; the writer only names it. With fewer waiting,
// the migration threads are as slow as the writers, and keep to theirs.
// Each prepared text holds a descriptor until a writer names it: so
// many at most, whatever -j.
void PipelineRun::PrepareOutputWhileWritersAreBehind(FileJob& ioJob)
{
    if (_Options._Mode != Mode::OutputDir || !_Budget._MigratorsMakeOutputs ||
        2 * _ToWrite.Queued() < _Buffers.Capacity())
        return;
    if (_PreparedTexts.fetch_add(1) >= _Budget._MostPreparedTexts) {
        --_PreparedTexts;
        return;
    }
    ioJob._CountedPrepared = true;
    const std::string_view text = WrittenText(ioJob);
    ioJob._Prepared = _Output.PrepareNewOutput(ioJob._pFile->_RelativePath, ioJob._Text._Status.st_mode,
                                               OutputText::InMemory(text.data(), text.size()));
}

bool PipelineRun::NeedsWriting(const FileJob& iJob) const
{
    return _Options._Mode == Mode::OutputDir || (_Options._Mode == Mode::InPlace && !_Options._Interactive &&
                                                 iJob._Outcome == MigrationOutcome::Changed);
}

}  // namespace zorkrn_migrate
