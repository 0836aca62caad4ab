// Thread.cpp - threads on stacks that are mapped once and kept.
#include "Thread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace zorkrn_migrate {

namespace {

// The stacks of ended threads, ready for the next ones. Each has the size
// and the guard that the C library gives its own threads (from ulimit -s).
class StackPool {
public:
    static StackPool& Shared()
    {
        // Never destroyed: a thread may still end while exit runs destructors.
        static StackPool* const pool = new StackPool;
        return *pool;
    }

    // A stack's lowest usable byte, or null with errno set.
    void* Take()
    {
        {
            std::lock_guard<std::mutex> lock(_Mutex);
            if (!_Free.empty()) {
                void* const stack = _Free.back();
                _Free.pop_back();
                return stack;
            }
        }
        void* const block = mmap(nullptr, _Guard + _Size, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        // The guard below the stack (stacks grow down) stops an overflow.
        if (mprotect(block, _Guard, PROT_NONE) != 0) {
            const int failure = errno;
            munmap(block, _Guard + _Size);
            errno = failure;
            return nullptr;
        }
        return static_cast<char*>(block) + _Guard;
    }

    void Give(void* iStack)
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        _Free.push_back(iStack);
    }

    std::size_t Size() const { return _Size; }

private:
    StackPool()
    {
        pthread_attr_t defaults;
        if (pthread_getattr_default_np(&defaults) == 0) {
            pthread_attr_getstacksize(&defaults, &_Size);
            pthread_attr_getguardsize(&defaults, &_Guard);
            pthread_attr_destroy(&defaults);
        }
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        _Size = (_Size + page - 1) / page * page;
        _Guard = std::max(page, (_Guard + page - 1) / page * page);
    }

    std::size_t _Size = std::size_t{8} << 20;
    std::size_t _Guard = 0;
    std::mutex _Mutex;
    std::vector<void*> _Free;
};

}  // namespace

struct Thread::Start {
    // As with std::thread, an exception that leaves the work ends the program.
    static void* Run(void* iWork) noexcept
    {
        const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(iWork));
        (*work)();
        return nullptr;
    }
};

Thread::Thread(std::function<void()> iWork)
{
    StackPool& pool = StackPool::Shared();
    void* const stack = pool.Take();
    if (!stack)
        throw std::system_error(errno, std::generic_category(), "cannot map a thread's stack");
    auto work = std::make_unique<std::function<void()>>(std::move(iWork));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, pool.Size());
    const int failure = pthread_create(&_Handle, &attributes, &Start::Run, work.get());
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        pool.Give(stack);
        throw std::system_error(failure, std::generic_category(), "cannot start a thread");
    }
    work.release();  // the thread's own now
    _pStack = stack;
}

Thread::Thread(Thread&& ioOther) noexcept : _Handle(ioOther._Handle), _pStack(ioOther._pStack)
{
    ioOther._pStack = nullptr;
}

Thread::~Thread()
{
    if (_pStack)
        std::terminate();  // as with std::thread: joined before it is destroyed
}

void Thread::Join()
{
    pthread_join(_Handle, nullptr);
    StackPool::Shared().Give(_pStack);
    _pStack = nullptr;
}

}  // namespace zorkrn_migrate
