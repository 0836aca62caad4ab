// AllocationCounter.h - counts the deletions of heap blocks in the test
// program, the module's included.
#ifndef ZORKRN_TESTS_ALLOCATIONCOUNTER_H
#define ZORKRN_TESTS_ALLOCATIONCOUNTER_H

namespace zorkrn_test {

// Blocks freed since the program started.
long DeleteCount();

}  // namespace zorkrn_test

#endif
