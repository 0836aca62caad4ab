// SequenceDiff.h - which items of two sequences are changed, found the way
// git's diff finds changed lines: common ends trimmed, items with no match
// (and lone items matched too often) set aside, a divide-and-conquer
// shortest edit script, then each group of changes slid down as far as it
// goes, or back up to line up with a change on the other side.
#ifndef ZORKRN_MIGRATE_SEQUENCEDIFF_H
#define ZORKRN_MIGRATE_SEQUENCEDIFF_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorkrn_migrate {

// Equal items have equal numbers (each distinct item its own).
using ItemClasses = std::vector<std::uint32_t>;

struct SequenceChanges {
    std::vector<bool> _Removed;  // for each item of the old sequence
    std::vector<bool> _Added;    // for each item of the new sequence
};

SequenceChanges DiffSequences(const ItemClasses& iOld, const ItemClasses& iNew);

// A change: iOld's items [_OldStart, _OldStart + _OldCount) replaced by
// iNew's [_NewStart, _NewStart + _NewCount); either count may be 0.
struct SequenceHunk {
    std::size_t _OldStart, _OldCount, _NewStart, _NewCount;
};

// The changes in order: each run of changed items, with what stands at the
// same place on the other side.
std::vector<SequenceHunk> HunksOf(const SequenceChanges& iChanges);

}  // namespace zorkrn_migrate

#endif
