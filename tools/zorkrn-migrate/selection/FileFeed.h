// FileFeed.h - the selected files, handed from the walk to the migration
// threads while the walk goes on.
#ifndef ZORKRN_MIGRATE_FILEFEED_H
#define ZORKRN_MIGRATE_FILEFEED_H

#include "selection/SelectedFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace zorkrn_migrate {

// The selected files in selection order, handed from the walk to the
// migration threads while the walk goes on. A file keeps its place and its
// address once added, until the feed is destroyed.
class FileFeed {
public:
    // --- the walk's side (one thread) ---
    void Add(SelectedFile iFile);
    // A file already added, to give it another name (-o; nothing takes files
    // then before the walk has ended).
    SelectedFile& Added(std::size_t iIndex) { return _Files[iIndex]; }
    std::size_t AddedCount() const { return _Files.size(); }
    // No file is taken from Hold() until Release() or Close().
    void Hold();
    void Release();
    // The walk has ended: no file is added any more.
    void Close();
    // Drops the files added, while held, before any is taken.
    void Abandon();

    // --- the migration's side ---
    // The next file not yet taken, with its index, once the walk has added
    // it; null once the walk has ended and every file is taken.
    const SelectedFile* TakeNext(std::size_t& oIndex);
    void AwaitClosed();

    // --- once closed ---
    const std::deque<SelectedFile>& Files() const { return _Files; }

private:
    const SelectedFile* Taken(std::size_t iIndex, std::size_t& oIndex);

    std::mutex _Mutex;                 // guards _Files' growth and the fields below
    std::condition_variable _Changed;  // for the files taken
    std::condition_variable _Ended;
    std::deque<SelectedFile> _Files;
    std::atomic<std::size_t> _Taken{0};  // written under the lock until closed
    std::size_t _Waiting = 0;            // takers waiting for a file
    std::size_t _Woken = 0;              // of them, woken and not yet running
    bool _Held = false;
    std::atomic<bool> _Closed{false};  // written under the lock
};

}  // namespace zorkrn_migrate

#endif
