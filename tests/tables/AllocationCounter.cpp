// AllocationCounter.cpp - replaced global operators new and delete that
// count the deletions; they allocate with malloc and free with free.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gDeleteCount{0};

void* Allocate(std::size_t iSize)
{
    void* block = std::malloc(iSize == 0 ? 1 : iSize);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void Release(void* iBlock) noexcept
{
    if (iBlock == nullptr)
        return;
    gDeleteCount.fetch_add(1, std::memory_order_relaxed);
    std::free(iBlock);
}

}  // namespace

long zorkrn_test::DeleteCount() { return gDeleteCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t iSize) { return Allocate(iSize); }
void* operator new[](std::size_t iSize) { return Allocate(iSize); }
void operator delete(void* iBlock) noexcept { Release(iBlock); }
void operator delete[](void* iBlock) noexcept { Release(iBlock); }
void operator delete(void* iBlock, std::size_t) noexcept { Release(iBlock); }
void operator delete[](void* iBlock, std::size_t) noexcept { Release(iBlock); }
