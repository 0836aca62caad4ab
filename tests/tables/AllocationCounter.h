// AllocationCounter.h - counts the allocations and deletions of heap blocks
// in the test program, the module's included.
#ifndef ZORKRN_TESTS_ALLOCATIONCOUNTER_H
#define ZORKRN_TESTS_ALLOCATIONCOUNTER_H

namespace zorkrn_test {

// Blocks allocated since the program started.
long NewCount();

// Blocks freed since the program started.
long DeleteCount();

}  // namespace zorkrn_test

#endif
