// WorkQueue.h - the hand-over between the stages of the pipeline.
#ifndef ZORKRN_MIGRATE_WORKQUEUE_H
#define ZORKRN_MIGRATE_WORKQUEUE_H

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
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

// The bytes that finished files hold until they are reported (their diff,
// messages and hits), kept near a limit: a thread waits for room before it
// takes its next file. The file reported next is always taken already or
// holds nothing up, so the wait always ends.
class HeldBytesLimit {
public:
    explicit HeldBytesLimit(std::size_t iLimit) : _Limit(iLimit) {}

    void AwaitRoom()
    {
        if (_Held.load(std::memory_order_relaxed) <= _Limit)
            return;
        std::unique_lock<std::mutex> lock(_Mutex);
        ++_Waiting;
        _Released.wait(lock, [this] { return _Held.load(std::memory_order_relaxed) <= _Limit; });
        --_Waiting;
    }

    void Hold(std::size_t iBytes) { _Held.fetch_add(iBytes, std::memory_order_relaxed); }

    // Waiters are woken once the bytes held are down to half the limit.
    void Release(std::size_t iBytes)
    {
        const std::size_t held = _Held.fetch_sub(iBytes, std::memory_order_relaxed) - iBytes;
        if (held > _Limit / 2)
            return;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            wake = _Waiting > 0;
        }
        if (wake)
            _Released.notify_all();
    }

private:
    std::mutex _Mutex;
    std::condition_variable _Released;
    const std::size_t _Limit;
    std::atomic<std::size_t> _Held{0};
    std::size_t _Waiting = 0;
};

// Items handed back to the thread that allocated them, for it to free: an
// item freed by another thread goes back to its maker's heap under that
// heap's lock, which the maker takes for each allocation of its own. Any
// thread gives; the maker frees them, and the list's end what is left.
// Item has an Item* _pNextReturned.
template <typename Item>
class ReturnedItems {
public:
    ReturnedItems() = default;
    ReturnedItems(const ReturnedItems&) = delete;
    ReturnedItems& operator=(const ReturnedItems&) = delete;
    ~ReturnedItems() { FreeAll(); }

    void Give(std::unique_ptr<Item> iItem)
    {
        Item* const item = iItem.release();
        item->_pNextReturned = _pFirst.load(std::memory_order_relaxed);
        while (!_pFirst.compare_exchange_weak(item->_pNextReturned, item, std::memory_order_release,
                                              std::memory_order_relaxed)) {
        }
    }

    void FreeAll()
    {
        for (Item* item = _pFirst.exchange(nullptr, std::memory_order_acquire); item != nullptr;) {
            Item* const next = item->_pNextReturned;
            delete item;
            item = next;
        }
    }

private:
    std::atomic<Item*> _pFirst{nullptr};
};

}  // namespace zorkrn_migrate

#endif
