// WorkQueue.h - the hand-over between the stages of the pipeline.
#ifndef ZORKRN_MIGRATE_WORKQUEUE_H
#define ZORKRN_MIGRATE_WORKQUEUE_H

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace zorkrn_migrate {

// A queue that its last producer closes; Pop then drains it and gives false.
template <typename Item>
class WorkQueue {
public:
    explicit WorkQueue(std::size_t iProducers) : _OpenProducers(iProducers) {}

    void Push(Item iItem)
    {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            _Items.push_back(std::move(iItem));
            wake = _Waiting > 0;
        }
        if (wake)
            _Ready.notify_one();
    }

    // Called once by each producer when it has pushed its last item.
    void ProducerDone()
    {
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            --_OpenProducers;
        }
        _Ready.notify_all();
    }

    // The items pushed and not yet popped.
    std::size_t Queued()
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        return _Items.size();
    }

    bool Pop(Item& oItem)
    {
        std::unique_lock<std::mutex> lock(_Mutex);
        ++_Waiting;
        _Ready.wait(lock, [this] { return !_Items.empty() || _OpenProducers == 0; });
        --_Waiting;
        if (_Items.empty())
            return false;
        oItem = std::move(_Items.front());
        _Items.pop_front();
        return true;
    }

private:
    std::mutex _Mutex;
    std::condition_variable _Ready;
    std::deque<Item> _Items;
    std::size_t _OpenProducers;
    std::size_t _Waiting = 0;  // wake-ups cost more than the check
};

// At most a fixed number of files at once in some span of the pipeline.
class InFlightLimit {
public:
    explicit InFlightLimit(std::size_t iLimit) : _Capacity(iLimit), _Free(iLimit) {}

    std::size_t Capacity() const { return _Capacity; }

    void Acquire()
    {
        std::unique_lock<std::mutex> lock(_Mutex);
        ++_Waiting;
        _Released.wait(lock, [this] { return _Free > 0; });
        --_Waiting;
        --_Free;
    }

    // Waiters are woken once half the places are free, not at each place
    // freed: a wake-up for every file costs the releasing thread (a writer
    // that keeps the pace of -o) and the waiter a switch each.
    void Release()
    {
        std::size_t wake = 0;
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            ++_Free;
            if (2 * _Free >= _Capacity)
                wake = std::min(_Waiting, _Free);
        }
        for (; wake > 0; --wake)
            _Released.notify_one();
    }

private:
    std::mutex _Mutex;
    std::condition_variable _Released;
    const std::size_t _Capacity;
    std::size_t _Free;
    std::size_t _Waiting = 0;
};

}  // namespace zorkrn_migrate

#endif
