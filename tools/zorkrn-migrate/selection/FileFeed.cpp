// FileFeed.cpp - the walk adds files, the migration threads take them.
#include "selection/FileFeed.h"

#include <utility>

namespace zorkrn_migrate {

void FileFeed::Add(SelectedFile iFile)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Files.push_back(std::move(iFile));
        // One wake-up at a time from the walk: the taker it wakes passes it on
        // while files are left (TakeNext), so that the walk, which is what the
        // takers wait for, does not spend itself on a wake-up for each file.
        if (!_Held && _Waiting > 0 && _Woken == 0) {
            ++_Woken;
            wake = true;
        }
    }
    if (wake)
        _Changed.notify_one();
}

void FileFeed::Hold()
{
    std::lock_guard<std::mutex> lock(_Mutex);
    _Held = true;
}

void FileFeed::Release()
{
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Held = false;
    }
    _Changed.notify_all();
}

void FileFeed::Abandon()
{
    std::lock_guard<std::mutex> lock(_Mutex);
    _Files.clear();
}

void FileFeed::Close()
{
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Held = false;
        _Closed = true;
    }
    _Changed.notify_all();
    _Ended.notify_all();
}

const SelectedFile* FileFeed::TakeNext(std::size_t& oIndex)
{
    // After the walk nothing adds files: they are read without the lock.
    if (_Closed.load(std::memory_order_acquire))
        return Taken(_Taken.fetch_add(1), oIndex);
    std::unique_lock<std::mutex> lock(_Mutex);
    const auto ready = [this] { return !_Held && (_Taken < _Files.size() || _Closed); };
    if (!ready()) {
        ++_Waiting;
        do {
            _Changed.wait(lock);
            if (_Woken > 0)
                --_Woken;
        } while (!ready());
        --_Waiting;
    }
    const SelectedFile* const file = Taken(_Taken.fetch_add(1), oIndex);
    const bool passOn = !_Held && _Taken < _Files.size() && _Waiting > _Woken;
    if (passOn)
        ++_Woken;
    lock.unlock();
    if (passOn)
        _Changed.notify_one();
    return file;
}

const SelectedFile* FileFeed::Taken(std::size_t iIndex, std::size_t& oIndex)
{
    if (iIndex >= _Files.size())  // the walk has ended: no file is added any more
        return nullptr;
    oIndex = iIndex;
    return &_Files[iIndex];
}

void FileFeed::AwaitClosed()
{
    std::unique_lock<std::mutex> lock(_Mutex);
    _Ended.wait(lock, [this] { return _Closed.load(); });
}

}  // namespace zorkrn_migrate
