// ZORSysSimpleHashTable.h - set of untyped element pointers.
//
// The table never owns, frees or destroys what its elements point to. The
// caller supplies a hash callback and a compare callback (nonzero = equal).
// Open addressing with linear probing over a power-of-two slot array, kept at
// most half full; each slot caches its element's hash, and a parallel byte
// array holds 7 bits of it per slot, so a miss normally costs one hash
// callback and one tag read, and the compare callback only runs on equal
// hashes.
//
// The hash callback is called on the single argument of Insert and Locate;
// the compare callback as Compare(argument, element). The argument of Locate
// need not be an element: it may be any key the callbacks understand.
//
// Locate never modifies the table, so any number of threads may Locate at
// once in a table that nobody changes meanwhile.
//
// Every table carries a stamp, unique in the process, renewed by each Insert
// that adds and by each RemoveAll: what a caller worked out from a table's
// contents stays valid as long as the stamp is the same.
#ifndef ZORSYSSIMPLEHASHTABLE_H
#define ZORSYSSIMPLEHASHTABLE_H

#include "MYXCOREExport.h"

#include <cstddef>

class MYXCORE_API ZORSysSimpleHashTable {
public:
    typedef unsigned int (*HashCallback)(void*);
    typedef int (*CompareCallback)(void*, void*);

    // iSize is a hint of the number of elements; any value, 0 and negative
    // included, is accepted, and the table grows as needed.
    ZORSysSimpleHashTable(int iSize, unsigned int (*iHash)(void*), int (*iCompare)(void*, void*));
    ~ZORSysSimpleHashTable();
    ZORSysSimpleHashTable(const ZORSysSimpleHashTable&) = delete;
    ZORSysSimpleHashTable& operator=(const ZORSysSimpleHashTable&) = delete;

    // Nonzero when added; 0 when an equal element is present (table unchanged).
    int Insert(void* iElement);
    // The element equal to iKey, or null.
    void* Locate(void* iKey) const;
    // As Locate, with the hash of iKey already computed by the caller; it
    // must be what the hash callback gives for iKey.
    void* LocateWithHash(void* iKey, unsigned int iHash) const;
    // Drops every element pointer; keeps the slot array.
    void RemoveAll();
    // Calls iVisit(element, ioContext) once for every element, in no
    // particular order. iVisit must not change the table.
    void ForEach(void (*iVisit)(void*, void*), void* ioContext) const;

    std::size_t GetCount() const { return _Count; }
    // Differs between any two tables, and before and after any change.
    unsigned long long GetStamp() const { return _Stamp; }

private:
    struct Slot {
        void* _pElement;  // null: empty
        unsigned int _Hash;
    };

    void Grow();
    // The slot of the element equal to iKey, or the empty slot where the
    // probe for it ends.
    std::size_t FindSlot(void* iKey, unsigned int iHash) const;
    void PlaceAt(std::size_t iIndex, void* iElement, unsigned int iHash);
    void PlaceWithoutCheck(void* iElement, unsigned int iHash);

    Slot* _pSlots;
    // One byte per slot, probed before the slot itself: a miss mostly reads
    // these alone, a sixteenth of the slots' memory.
    unsigned char* _pTags;
    std::size_t _Mask;  // slot count - 1
    std::size_t _Count;
    HashCallback _Hash;
    CompareCallback _Compare;
    unsigned long long _Stamp;
};

#endif
