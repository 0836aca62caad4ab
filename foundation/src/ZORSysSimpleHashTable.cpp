// ZORSysSimpleHashTable.cpp - open-addressing set of untyped pointers.
#include "ZORSysSimpleHashTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Keeps element pointers in a slot array probed linearly, beside a tag array that tells used slots
// from empty ones. Insert looks for an equal element, grows the arrays if needed and puts the
// pointer into the first free slot from its hash position; a lookup walks the same way and stops
// at the first empty tag. This relies on elements never being removed singly: a gap would hide
// those placed beyond it.
constexpr std::size_t kMinSlots = 16;
// A size hint never reserves more than this many slots up front.
constexpr std::size_t kMaxHintedSlots = std::size_t(1) << 22;

std::size_t SlotCountForHint(int iSize)
{
    std::size_t slots = kMinSlots;
    // Twice the hint, for a table at most half full: a hint of 100 wants 200 slots and gets 256.
    const std::size_t wanted = iSize > 0 ? static_cast<std::size_t>(iSize) * 2 : 0;
    while (slots < wanted && slots < kMaxHintedSlots)
        slots *= 2;
    return slots;
}

// A new value at every call, from any thread.
unsigned long long NewStamp()
{
    static std::atomic<unsigned long long> sLastStamp{0};
    // Relaxed order is enough, since only the uniqueness of the number matters, not the order of
    // other memory accesses.
    return sLastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <typename T>
T* AllocateZeroed(std::size_t iCount)
{
    void* block = std::calloc(iCount, sizeof(T));
    if (block == nullptr)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}

// What a used slot's tag byte holds: the top bits of its hash, which the
// slot index (the low bits) leaves out, and a set top bit; 0 marks an empty
// slot.
unsigned char TagOf(unsigned int iHash) { return static_cast<unsigned char>(0x80u | (iHash >> 25)); }

}  // namespace

ZORSysSimpleHashTable::ZORSysSimpleHashTable(int iSize, unsigned int (*iHash)(void*),
                                             int (*iCompare)(void*, void*))
    : _pSlots(nullptr),
      _pTags(nullptr),
      _Mask(SlotCountForHint(iSize) - 1),
      _Count(0),
      _Hash(iHash),
      _Compare(iCompare),
      _Stamp(NewStamp())
{
    _pTags = AllocateZeroed<unsigned char>(_Mask + 1);
    try {
        _pSlots = AllocateZeroed<Slot>(_Mask + 1);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the tags must be freed here.
        std::free(_pTags);
        throw;
    }
}

ZORSysSimpleHashTable::~ZORSysSimpleHashTable()
{
    std::free(_pSlots);
    std::free(_pTags);
}

int ZORSysSimpleHashTable::Insert(void* iElement)
{
    const unsigned int hash = _Hash(iElement);
    const std::size_t index = FindSlot(iElement, hash);
    if (_pTags[index] != 0)
        return 0;
    // Keep the table at most half full so that misses stay short; the empty
    // slot found is where the element goes as long as the table keeps its size.
    if ((_Count + 1) * 2 > _Mask + 1) {
        Grow();
        PlaceWithoutCheck(iElement, hash);
    } else {
        PlaceAt(index, iElement, hash);
    }
    ++_Count;
    _Stamp = NewStamp();
    return 1;
}

void* ZORSysSimpleHashTable::Locate(void* iKey) const { return LocateWithHash(iKey, _Hash(iKey)); }

void* ZORSysSimpleHashTable::LocateWithHash(void* iKey, unsigned int iHash) const
{
    const std::size_t index = FindSlot(iKey, iHash);
    return _pTags[index] != 0 ? _pSlots[index]._pElement : nullptr;
}

std::size_t ZORSysSimpleHashTable::FindSlot(void* iKey, unsigned int iHash) const
{
    const unsigned char tag = TagOf(iHash);
    for (std::size_t index = iHash & _Mask;; index = (index + 1) & _Mask) {
        const unsigned char slotTag = _pTags[index];
        if (slotTag == 0)
            return index;
        if (slotTag == tag && _pSlots[index]._Hash == iHash && _Compare(iKey, _pSlots[index]._pElement) != 0)
            return index;
    }
}

void ZORSysSimpleHashTable::RemoveAll()
{
    std::memset(_pTags, 0, _Mask + 1);
    for (std::size_t index = 0; index <= _Mask; ++index)
        _pSlots[index] = Slot{nullptr, 0};
    _Count = 0;
    _Stamp = NewStamp();
}

void ZORSysSimpleHashTable::ForEach(void (*iVisit)(void*, void*), void* ioContext) const
{
    for (std::size_t index = 0; index <= _Mask; ++index)
        if (_pTags[index] != 0)
            iVisit(_pSlots[index]._pElement, ioContext);
}

void ZORSysSimpleHashTable::Grow()
{
    Slot* const oldSlots = _pSlots;
    unsigned char* const oldTags = _pTags;
    const std::size_t oldCount = _Mask + 1;
    unsigned char* const newTags = AllocateZeroed<unsigned char>(oldCount * 2);
    try {
        // _pSlots changes only if this allocation succeeds, and _pTags and _Mask only afterwards,
        // so a failure leaves the table as it was.
        _pSlots = AllocateZeroed<Slot>(oldCount * 2);
    } catch (...) {
        std::free(newTags);
        throw;
    }
    _pTags = newTags;
    _Mask = oldCount * 2 - 1;
    // The cached hashes are reused without calling back, and no comparison is needed, as the
    // elements already differ. Each slot is found anew under the wider mask.
    for (std::size_t index = 0; index < oldCount; ++index)
        if (oldTags[index] != 0)
            PlaceWithoutCheck(oldSlots[index]._pElement, oldSlots[index]._Hash);
    std::free(oldSlots);
    std::free(oldTags);
}

void ZORSysSimpleHashTable::PlaceWithoutCheck(void* iElement, unsigned int iHash)
{
    std::size_t index = iHash & _Mask;
    while (_pTags[index] != 0)
        index = (index + 1) & _Mask;
    PlaceAt(index, iElement, iHash);
}

void ZORSysSimpleHashTable::PlaceAt(std::size_t iIndex, void* iElement, unsigned int iHash)
{
    _pTags[iIndex] = TagOf(iHash);
    _pSlots[iIndex] = Slot{iElement, iHash};
}
