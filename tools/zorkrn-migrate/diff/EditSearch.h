// EditSearch.h - a short edit script between two sequences of item classes,
// by Myers' search from both ends, divided and conquered, with the cut-offs
// git's diff makes on costly inputs.
#ifndef ZORKRN_MIGRATE_EDITSEARCH_H
#define ZORKRN_MIGRATE_EDITSEARCH_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorkrn_migrate {

// The items of one side that take part in the search, and where each
// stands in its whole sequence.
struct Kept {
    std::vector<std::uint32_t> _Classes;
    std::vector<std::size_t> _Index;
};

// Sets ioRemoved (by whole-sequence index) for each kept old item that the
// script removes, and ioAdded for each kept new item that it adds.
void MarkEdits(const Kept& iOld, const Kept& iNew, std::vector<bool>& ioRemoved, std::vector<bool>& ioAdded);

}  // namespace zorkrn_migrate

#endif
