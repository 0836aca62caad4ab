// AllocationCounter.h - counts the calls of the global operator delete in
// the test program (and in the module, which uses the program's operators).
#ifndef ZORKRN_TESTS_ALLOCATIONCOUNTER_H
#define ZORKRN_TESTS_ALLOCATIONCOUNTER_H

namespace zorkrn_test {

// Deletions of non-null pointers since the program started.
long DeleteCount();

}  // namespace zorkrn_test

#endif
