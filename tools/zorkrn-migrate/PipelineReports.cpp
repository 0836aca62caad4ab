// PipelineReports.cpp - the hand-over of finished files to the reporting
// thread, and their reports in selection order.
#include "PipelineRun.h"

#include "Messages.h"
#include "PathNames.h"
#include "diff/DiffNames.h"
#include "output/SafeWrite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace zorkrn_migrate {

// The number of files, once the walk has ended.
std::size_t PipelineRun::WalkEnded()
{
    const std::size_t total = _Files.Files().size();
    std::lock_guard<std::mutex> lock(_FinishedMutex);
    _Total = total;
    _Finished.resize(total);
    return total;
}

namespace {

std::size_t HeldBytesOf(const FileJob& iJob)
{
    return sizeof(FileJob) + iJob._Output.capacity() + iJob._Messages.capacity() +
           iJob._Stat._Path.capacity() + iJob._Text._Size + iJob._Migrated.capacity() +
           BytesHeld(iJob._Audit);
}

}  // namespace

void PipelineRun::Finish(JobPointer ioJob)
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
    ioJob->_HeldBytes = HeldBytesOf(*ioJob);
    _Held.Hold(ioJob->_HeldBytes);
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

// A job reported goes back to the migration thread that made it, which
// frees it before its next file: freed here, each job would wait for
// the lock of that thread's heap, which the thread takes for its own
// allocations all the time, and the reports would fall behind.
void PipelineRun::GiveBack(JobPointer ioJob)
{
    ReturnedItems<FileJob>* const maker = ioJob->_pMaker;
    maker->Give(std::move(ioJob));
}

JobPointer PipelineRun::AwaitFinished(std::size_t iIndex, const RunCounts& iCounts, Progress& ioProgress)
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
bool PipelineRun::IsLaterName(const FileJob& iJob)
{
    return !_WalkIdentifies && iJob._Read && !_Reported.insert(iJob._Id).second;
}

// What the run wrote as it is, outside the migration and its audit.
void PipelineRun::ReportCopy(const FileJob& iJob, RunCounts& ioCounts)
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
void PipelineRun::Report(const FileJob& iJob, RunCounts& ioCounts)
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
            ? MessageLine((WritesNothing(_Options._Mode) ? "would change " : "changed ") + iJob._pFile->_Path)
            : "";
    if (!iJob._Stat._Path.empty())
        _Stats.push_back(iJob._Stat);
    if (!iJob._Output.empty())
        std::fwrite(iJob._Output.data(), 1, iJob._Output.size(), stdout);
    PrintMessages(iJob, hits, changedLine);
}

void PipelineRun::PrintMessages(const FileJob& iJob, const std::string& iHits,
                                const std::string& iChangedLine) const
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
bool PipelineRun::ReviewAndWrite(const FileJob& iJob, std::string& oFailure)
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

}  // namespace zorkrn_migrate
