// AllocationCounter.cpp - counts the allocations and deletions of the whole
// program.
//
// ThreadSanitizer defines the global operators new and delete itself, so
// there the counts come from its malloc and free hooks; elsewhere the operators are
// replaced here, allocating with malloc and freeing with free.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORKRN_TEST_UNDER_TSAN 1
#endif
#endif

namespace {

std::atomic<long> gNewCount{0};
std::atomic<long> gDeleteCount{0};

void CountAllocation() { gNewCount.fetch_add(1, std::memory_order_relaxed); }

void CountDeletion(const volatile void* iBlock)
{
    if (iBlock != nullptr)
        gDeleteCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

long zorkrn_test::NewCount() { return gNewCount.load(std::memory_order_relaxed); }

long zorkrn_test::DeleteCount() { return gDeleteCount.load(std::memory_order_relaxed); }

#ifdef ZORKRN_TEST_UNDER_TSAN

#include <sanitizer/allocator_interface.h>

namespace {

void NoteAllocation(const volatile void*, std::size_t) { CountAllocation(); }

const int gHooksInstalled = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, CountDeletion);

}  // namespace

#else

namespace {

void* Allocate(std::size_t iSize)
{
    void* block = std::malloc(iSize == 0 ? 1 : iSize);
    if (block == nullptr)
        throw std::bad_alloc();
    CountAllocation();
    return block;
}

void Release(void* iBlock) noexcept
{
    CountDeletion(iBlock);
    std::free(iBlock);
}

}  // namespace

void* operator new(std::size_t iSize) { return Allocate(iSize); }
void* operator new[](std::size_t iSize) { return Allocate(iSize); }
void operator delete(void* iBlock) noexcept { Release(iBlock); }
void operator delete[](void* iBlock) noexcept { Release(iBlock); }
void operator delete(void* iBlock, std::size_t) noexcept { Release(iBlock); }
void operator delete[](void* iBlock, std::size_t) noexcept { Release(iBlock); }

#endif
