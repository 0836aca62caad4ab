// Thread.h - a thread of the run, on a stack kept for the threads after it.
//
// The run starts a thread for each job, writer and helper of the walk, and
// ends them close together. Left to the C library, each start maps a fresh
// stack and each end unmaps it (beyond a small cache) or gives its pages
// back, and every such change of the memory map interrupts all the other
// cores that run the program. Here a stack, once mapped, is kept: an ended
// thread's stack serves the next thread started.
#ifndef ZORKRN_MIGRATE_THREAD_H
#define ZORKRN_MIGRATE_THREAD_H

#include <pthread.h>

#include <functional>

namespace zorkrn_migrate {

// Like std::thread, as far as the run uses it: started on construction
// (std::system_error when it cannot be), joined before it is destroyed.
class Thread {
public:
    explicit Thread(std::function<void()> iWork);
    Thread(Thread&& ioOther) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread& operator=(Thread&&) = delete;
    ~Thread();

    void Join();

private:
    struct Start;
    pthread_t _Handle{};
    void* _pStack = nullptr;  // null once joined, or moved from
};

}  // namespace zorkrn_migrate

#endif
