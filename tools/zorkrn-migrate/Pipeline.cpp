// Pipeline.cpp - migration threads that read their files (or a reader ahead
// of one), writer threads, reports in order.
#include "Pipeline.h"

#include "DiffColour.h"
#include "DiffNames.h"
#include "DiffStat.h"
#include "FileMigration.h"
#include "HunkReview.h"
#include "Messages.h"
#include "OutputTree.h"
#include "PathNames.h"
#include "RunAudit.h"
#include "SafeWrite.h"
#include "Thread.h"
#include "UnifiedDiff.h"
#include "WorkQueue.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace zorkrn_migrate {

namespace {

struct FileJob {
    const SelectedFile* _pFile = nullptr;
    std::size_t _Index = 0;
    FileText _Text;
    std::string _Migrated;
    MigrationOutcome _Outcome = MigrationOutcome::Unchanged;
    bool _Failed = false;
    bool _Skipped = false;  // found not to be a regular file when opened
    bool _Read = false;
    FileId _Id{};  // of the file read
    std::size_t _Bytes = 0;
    std::string _Output;                        // for standard output
    FileStat _Stat;                             // --stat: the file's line
    std::string _Messages;                      // for standard error
    std::size_t _HitsAt = 0;                    // where in _Messages the hits' lines go
    mutable FileAudit _Audit;                   // moved into the report by the reporting thread
    mutable UnnamedText _Prepared;              // -o: the output's text, made by the migration thread
    bool _CountedPrepared = false;              // among the run's prepared texts
    ReturnedItems<FileJob>* _pMaker = nullptr;  // of the migration thread that made it
    FileJob* _pNextReturned = nullptr;          // once given back, in its maker's list
};

using JobPointer = std::unique_ptr<FileJob>;

// What is written for a file: its migrated text if it changed, else its own.
std::string_view WrittenText(const FileJob& iJob)
{
    if (iJob._Outcome == MigrationOutcome::Changed)
        return iJob._Migrated;
    return std::string_view(iJob._Text._Bytes.get(), iJob._Text._Size);
}

// The reporting thread is woken once this many files can be reported (or
// all are finished), not for every file: a wake-up costs more than a report.
// It looks by itself every 100 ms for the progress line anyway.
constexpr std::size_t kReportBatch = 16;

}  // namespace

namespace {

class Run {
public:
    Run(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles, RunAudit& ioAudit)
        : _Options(iOptions),
          _Audit(ioAudit),
          _Files(ioFiles),
          _Budget(iBudget),
          _Writers(iBudget._Writers),
          _ReadsAhead(iBudget._ReadsAhead),
          _ReadFiles(_ReadsAhead ? 1 : 0),
          _Buffers(iBudget._Buffers),
          _Window(iBudget._Window),
          _ToWrite(iOptions._Jobs),
          _DiffStyle{UsesColour(iOptions._Colour, STDOUT_FILENO), iOptions._WordDiff},
          _Output(iOptions._OutputDir, iBudget._StepsKeptOpen),
          _WalkIdentifies(WalkIdentifiesFiles(iOptions)),
          _Review(iOptions._ReviewTerminal,
                  DiffStyle{UsesColour(iOptions._Colour, iOptions._ReviewTerminal), false})
    {
    }

    RunCounts Execute(const std::function<void()>& iWalk, Progress& ioProgress)
    {
        std::vector<Thread> threads;
        std::string threadProblem;
        const bool started = StartThreads(threads, threadProblem);
        iWalk();
        const std::size_t total = WalkEnded();
        if (!_WalkIdentifies)
            _Reported.reserve(total);
        ioProgress.SetTotalFiles(total);
        std::fputs(threadProblem.c_str(), stderr);
        RunCounts counts;
        if (!started) {
            EndReports(threads);
            counts._Failed = total;
            return counts;
        }
        for (std::size_t index = 0; index < total; ++index) {
            JobPointer job = AwaitFinished(index, counts, ioProgress);
            if (IsLaterName(*job)) {
                GiveBack(std::move(job));
                _Window.Release();
                continue;
            }
            if (!job->_Messages.empty() || !job->_Audit._Hits.empty())
                ioProgress.Erase();
            Report(*job, counts);
            GiveBack(std::move(job));
            _Window.Release();
            ioProgress.Update(counts);
        }
        EndReports(threads);
        for (const std::string& folder : _RenamedInto)
            SyncFolder(folder);
        if (_Options._Stat)
            std::fputs(StatText(_Stats, StatWidth(STDOUT_FILENO), _DiffStyle._Coloured).c_str(), stdout);
        return counts;
    }

private:
    // --- starting the threads ------------------------------------------------
    // Consumers before producers, and one thread of each stage before the
    // others, so that with only a few threads to be had (ulimit -u) the run
    // still goes with them. A thread that cannot be started closes its side
    // of the queue it would have filled. False when some stage got no
    // thread: the threads started then end once the walk has. oProblem is the
    // message, printed after the walk's own.
    bool StartThreads(std::vector<Thread>& ioThreads, std::string& oProblem)
    {
        unsigned migrators = 0, writers = 0;
        std::string failure;
        const auto start = [&](unsigned& ioStarted, unsigned iWanted, void (Run::*iWork)()) {
            while (failure.empty() && ioStarted < iWanted) {
                try {
                    ioThreads.emplace_back([this, iWork] { (this->*iWork)(); });
                    ++ioStarted;
                } catch (const std::system_error& error) {
                    failure = error.code().message();
                }
            }
        };
        start(writers, std::min(1u, _Writers), &Run::WriteFiles);
        start(migrators, 1, &Run::MigrateFiles);
        if (_ReadsAhead) {
            // Without it, the migration thread reads the files itself.
            unsigned readers = 0;
            start(readers, 1, &Run::ReadFiles);
            if (readers == 0)
                _ReadFiles.ProducerDone();
        }
        start(writers, _Writers, &Run::WriteFiles);
        start(migrators, _Options._Jobs, &Run::MigrateFiles);
        for (unsigned missing = migrators; missing < _Options._Jobs; ++missing)
            _ToWrite.ProducerDone();
        if (failure.empty())
            return true;
        if (migrators == 0 || writers < std::min(1u, _Writers)) {
            oProblem = MessageLine("cannot start a thread: " + failure + "; nothing was migrated");
            return false;
        }
        if (!_Options._Quiet)
            oProblem = MessageLine("could start only " + std::to_string(ioThreads.size()) + " of " +
                                   std::to_string(_Options._Jobs + _Writers + (_ReadsAhead ? 1 : 0)) +
                                   " threads (" + failure + "); going on with them");
        return true;
    }

    // --- migration threads: each reads and migrates the files it takes, in
    // selection order (those the reader has read first, when it reads ahead)
    // ------------------------------------------------------------------------
    void MigrateFiles()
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
    void ReadFiles()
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
    JobPointer TakeAndRead(ReturnedItems<FileJob>& ioMadeJobs)
    {
        for (;;) {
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
            if (file->_Kind != OutputKind::Migrated || Read(*job))  // the others are written as they are
                return job;
            Finish(std::move(job));
        }
    }

    // The jobs reported after a thread's last file are its to free too.
    void FreeLastJobs(ReturnedItems<FileJob>& ioMadeJobs)
    {
        std::unique_lock<std::mutex> lock(_FinishedMutex);
        _ReportsEnded.wait(lock, [this] { return _NoMoreReports; });
        lock.unlock();
        ioMadeJobs.FreeAll();
    }

    bool Read(FileJob& ioJob) const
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

    void Migrate(JobPointer ioJob)
    {
        if (ioJob->_pFile->_Kind != OutputKind::Migrated) {
            _ToWrite.Push(std::move(ioJob));
            return;
        }
        try {
            // --check without an audit needs only whether the text changes.
            if (_Options._Mode == Mode::Check && !_Audit.IsOn())
                ioJob->_Outcome = CheckText(ioJob->_Text, _Audit.Tables());
            else
                ioJob->_Outcome = _Audit.MigrateAndAudit(ioJob->_Text, ioJob->_Migrated, ioJob->_Audit);
            PrepareReport(*ioJob);
            _Audit.PrepareReportItems(ioJob->_pFile->_Path,
                                      std::string_view(ioJob->_Text._Bytes.get(), ioJob->_Text._Size),
                                      ioJob->_Audit);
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

    void PrepareReport(FileJob& ioJob) const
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
            AppendUnifiedDiff(DiffPathOf(path, ioJob._pFile->_RelativePath), text, ioJob._Migrated,
                              _DiffStyle, ioJob._Output);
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
    void PrepareOutputWhileWritersAreBehind(FileJob& ioJob)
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

    bool NeedsWriting(const FileJob& iJob) const
    {
        return _Options._Mode == Mode::OutputDir ||
               (_Options._Mode == Mode::InPlace && !_Options._Interactive &&
                iJob._Outcome == MigrationOutcome::Changed);
    }

    // --- writer threads ------------------------------------------------------
    // Nothing is written before the whole selection is known: an in-place
    // write gives its file a new inode, which a later name of the same file
    // would then not be recognised by, and -o needs every name of a file.
    void WriteFiles()
    {
        pthread_setname_np(pthread_self(), "zorkrn-write");
        _Files.AwaitClosed();
        JobPointer job;
        while (_ToWrite.Pop(job))
            WriteAndFinish(std::move(job));
    }

    void WriteAndFinish(JobPointer ioJob)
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

    std::string Write(FileJob& ioJob)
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
            std::string failures = _Output.Write(ioJob._pFile->_RelativePath, ioJob._Text._Status.st_mode,
                                                 output, &ioJob._Prepared);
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
    std::string WriteCopy(FileJob& ioJob) const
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

    // --- hand-over to the reporting thread -----------------------------------
    // The number of files, once the walk has ended.
    std::size_t WalkEnded()
    {
        const std::size_t total = _Files.Files().size();
        std::lock_guard<std::mutex> lock(_FinishedMutex);
        _Total = total;
        _Finished.resize(total);
        return total;
    }

    void Finish(JobPointer ioJob)
    {
        // The buffers are not needed for the report, but for the review.
        if (!_Options._Interactive || ioJob->_Outcome != MigrationOutcome::Changed || ioJob->_Failed) {
            ioJob->_Text = FileText();
            std::string().swap(ioJob->_Migrated);
        }
        ioJob->_Prepared = UnnamedText();
        if (ioJob->_CountedPrepared)
            --_PreparedTexts;
        _Buffers.Release();
        const std::size_t index = ioJob->_Index;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(_FinishedMutex);
            if (index >= _Finished.size())  // while the walk goes on
                _Finished.resize(index + 1);
            _Finished[index] = std::move(ioJob);
            ++_FinishedCount;
            wake = _Awaited < _Finished.size() && _Finished[_Awaited] &&
                   (_FinishedCount - _Awaited >= kReportBatch || _FinishedCount == _Total);
        }
        if (wake)
            _FinishedChanged.notify_one();
    }

    // Lets the migration threads free the last jobs given back to them, and
    // joins every thread.
    void EndReports(std::vector<Thread>& ioThreads)
    {
        {
            std::lock_guard<std::mutex> lock(_FinishedMutex);
            _NoMoreReports = true;
        }
        _ReportsEnded.notify_all();
        for (Thread& thread : ioThreads)
            thread.Join();
    }

    // A job reported goes back to the migration thread that made it, which
    // frees it before its next file: freed here, each job would wait for
    // the lock of that thread's heap, which the thread takes for its own
    // allocations all the time, and the reports would fall behind.
    static void GiveBack(JobPointer ioJob)
    {
        ReturnedItems<FileJob>* const maker = ioJob->_pMaker;
        maker->Give(std::move(ioJob));
    }

    JobPointer AwaitFinished(std::size_t iIndex, const RunCounts& iCounts, Progress& ioProgress)
    {
        std::unique_lock<std::mutex> lock(_FinishedMutex);
        _Awaited = iIndex;
        while (!_Finished[iIndex]) {
            _FinishedChanged.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            ioProgress.Update(iCounts);
            lock.lock();
        }
        return std::move(_Finished[iIndex]);
    }

    // A file the walk did not tell apart, reached again by another name or
    // path: only its first name is reported.
    bool IsLaterName(const FileJob& iJob)
    {
        return !_WalkIdentifies && iJob._Read && !_Reported.insert(iJob._Id).second;
    }

    // What the run wrote as it is, outside the migration and its audit.
    static void ReportCopy(const FileJob& iJob, RunCounts& ioCounts)
    {
        if (iJob._Failed)
            ++ioCounts._Failed;
        else if (iJob._Skipped)
            ++ioCounts._Skipped;
        else
            ++ioCounts._Copied;
        if (!iJob._Messages.empty()) {
            std::fflush(stdout);
            std::fputs(iJob._Messages.c_str(), stderr);
        }
    }

    // Each file has one outcome, the same in the summary, the report and -v's
    // listing: failed (not read, or not written), skipped (a NUL byte, or
    // found not to be a regular file), or scanned, changed or not.
    void Report(const FileJob& iJob, RunCounts& ioCounts)
    {
        if (iJob._pFile->_Kind != OutputKind::Migrated) {
            ReportCopy(iJob, ioCounts);
            return;
        }
        ioCounts._Bytes += iJob._Bytes;
        const bool scanned = !iJob._Failed && !iJob._Skipped && iJob._Outcome != MigrationOutcome::HoldsNul;
        bool changed = scanned && iJob._Outcome == MigrationOutcome::Changed;
        if (iJob._Failed)
            ++ioCounts._Failed;
        else if (!scanned)
            ++ioCounts._Skipped;
        else
            ++ioCounts._Scanned;
        if (changed && !_Options._Interactive)  // counted once written
            ++ioCounts._Changed;
        // The hits are counted and listed here, in file order, so that which
        // of them are listed is the same for any -j.
        const std::string hits = _Audit.ListHits(iJob._pFile->_Path, iJob._Audit);
        if (scanned)
            _Audit.AddFile(iJob._pFile->_Path, iJob._Outcome, iJob._Audit);
        // --interactive: the file's hits come before its questions.
        std::string reviewFailure;
        if (changed && _Options._Interactive) {
            PrintMessages(iJob, hits, "");
            changed = ReviewAndWrite(iJob, reviewFailure);
            if (!reviewFailure.empty()) {
                ++ioCounts._Failed;
                --ioCounts._Scanned;
            }
            if (changed && _Options._Verbose)
                PrintError("changed " + iJob._pFile->_Path);
            std::fputs(reviewFailure.c_str(), stderr);
            if (changed)
                ++ioCounts._Changed;
            return;
        }
        const std::string changedLine =
            changed && _Options._Verbose
                ? MessageLine((WritesNothing(_Options._Mode) ? "would change " : "changed ") +
                              iJob._pFile->_Path)
                : "";
        if (!iJob._Stat._Path.empty())
            _Stats.push_back(iJob._Stat);
        if (!iJob._Output.empty())
            std::fwrite(iJob._Output.data(), 1, iJob._Output.size(), stdout);
        PrintMessages(iJob, hits, changedLine);
    }

    void PrintMessages(const FileJob& iJob, const std::string& iHits, const std::string& iChangedLine) const
    {
        if (iChangedLine.empty() && iJob._Messages.empty() && iHits.empty())
            return;
        std::fflush(stdout);
        std::fputs(iChangedLine.c_str(), stderr);
        const std::size_t at = std::min(iJob._HitsAt, iJob._Messages.size());
        std::fwrite(iJob._Messages.data(), 1, at, stderr);
        std::fputs(iHits.c_str(), stderr);
        std::fputs(iJob._Messages.c_str() + at, stderr);
        std::fflush(stderr);
    }

    // --interactive: asks about the file's hunks and writes those accepted
    // as -i does; whether it wrote the file (oFailure: why it could not).
    bool ReviewAndWrite(const FileJob& iJob, std::string& oFailure)
    {
        const std::string& path = iJob._pFile->_Path;
        std::string accepted;
        const std::string_view text(iJob._Text._Bytes.get(), iJob._Text._Size);
        if (!_Review.Review(DiffPathOf(path, iJob._pFile->_RelativePath), text, iJob._Migrated, accepted))
            return false;
        oFailure = ReplaceFile(path, iJob._Text._Status, accepted.data(), accepted.size());
        if (!oFailure.empty())
            return false;
        _RenamedInto.insert(FolderOf(path));
        return true;
    }

    const Options& _Options;
    RunAudit& _Audit;
    FileFeed& _Files;
    const RunBudget _Budget;
    const unsigned _Writers;
    const bool _ReadsAhead;
    WorkQueue<JobPointer> _ReadFiles;  // from the reader to the migration thread
    // Files read and not yet finished: they hold their text.
    InFlightLimit _Buffers;
    // Files taken and not yet reported, so a slow file holds up the others
    // only once this many have finished behind it.
    InFlightLimit _Window;
    WorkQueue<JobPointer> _ToWrite;

    std::mutex _FinishedMutex;
    std::condition_variable _FinishedChanged;
    std::condition_variable _ReportsEnded;  // for the migration threads, at their end
    bool _NoMoreReports = false;
    // The jobs reported, one list for each migration thread and the reader
    // (GiveBack).
    const std::unique_ptr<ReturnedItems<FileJob>[]> _ReportedJobs {
        std::make_unique<ReturnedItems<FileJob>[]>(_Options._Jobs + 1)
    };
    std::atomic<unsigned> _MigratorsStarted{0};
    std::vector<JobPointer> _Finished;  // by index; it grows while the walk goes on
    std::size_t _Total = SIZE_MAX;      // the number of files, once the walk has ended
    std::size_t _Awaited = 0;           // the file the reporting thread waits for
    std::size_t _FinishedCount = 0;     // files finished, reported or not
    std::set<std::string> _RenamedInto;
    const DiffStyle _DiffStyle;
    std::vector<FileStat> _Stats;  // --stat: of the files reported
    const OutputTree _Output;
    const bool _WalkIdentifies;
    std::atomic<std::size_t> _PreparedTexts{0};        // jobs that may hold a prepared text
    std::unordered_set<FileId, FileIdHash> _Reported;  // by the reporting thread
    HunkReview _Review;                                // --interactive
};

}  // namespace

RunBudget BudgetOfRun(const Options& iOptions)
{
    RunShape shape;
    shape._Mode = iOptions._Mode;
    shape._Interactive = iOptions._Interactive;
    shape._Jobs = iOptions._Jobs;
    shape._Cores = CoresAllowed();
    shape._Descriptors = DescriptorLimit();
    return BudgetFor(shape);
}

void KeepHeapMarginForBuffers()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most the allocator takes
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
}

RunCounts RunPipeline(const Options& iOptions, const RunBudget& iBudget, FileFeed& ioFiles,
                      const std::function<void()>& iWalk, Progress& ioProgress, RunAudit& ioAudit)
{
    Run run(iOptions, iBudget, ioFiles, ioAudit);
    return run.Execute(iWalk, ioProgress);
}

}  // namespace zorkrn_migrate
