// SequenceDiff.cpp - the shortest edit script of two sequences, and the
// placement of its changes.
#include "diff/SequenceDiff.h"

#include "diff/EditSearch.h"

#include <algorithm>
#include <unordered_map>

namespace zorkrn_migrate {

namespace {

// Items matched this many times or more on the other side (a root of the
// count, at most 1024) are set aside when they stand among unmatched ones.
std::size_t OftenMatchedLimit(std::size_t iCount)
{
    // Doubles once for each base-4 digit of the count, which gives a power of two above its square
    // root without floating point: 100 goes 100, 25, 6, 1 and yields 16. A count of 0 yields 1.
    std::size_t root = 1;
    for (std::size_t rest = iCount; rest > 0; rest >>= 2)
        root <<= 1;
    return std::min<std::size_t>(root, 1024);
}

enum Match : char { kNoMatch = 0, kMatched = 1, kOftenMatched = 2 };

// An often matched item is set aside when the runs of unmatched and often
// matched items around it hold mostly unmatched ones.
bool SetAsideAmongUnmatched(const std::vector<char>& iMatches, std::size_t iAt)
{
    // Looks at no more than this many items on either side, so a long run of unmatched items
    // doesn't make the cost grow with the square of its length.
    constexpr std::size_t kWindow = 100;
    const std::size_t first = iAt > kWindow ? iAt - kWindow : 0;
    const std::size_t last = std::min(iMatches.size() - 1, iAt + kWindow);
    std::size_t unmatched = 0, often = 1;
    std::size_t before = iAt;
    while (before > first && iMatches[before - 1] != kMatched) {
        --before;
        (iMatches[before] == kNoMatch ? unmatched : often)++;
    }
    // Unmatched items must stand on both sides. An often matched item that borders directly on a
    // matched one, or is parted from it by often matched ones alone, stays in the search.
    if (unmatched == 0)
        return false;
    std::size_t unmatchedAfter = 0;
    ++often;
    for (std::size_t after = iAt + 1; after <= last && iMatches[after] != kMatched; ++after)
        (iMatches[after] == kNoMatch ? unmatchedAfter : often)++;
    if (unmatchedAfter == 0)
        return false;
    unmatched += unmatchedAfter;
    // True when unmatched items are more than three times the often matched ones. The item itself
    // is counted once for each direction, so with no other often matched item around it, 7
    // unmatched ones are enough (8 < 9) and 6 are not (8 < 8).
    return often * 4 < often + unmatched;
}

// Splits the untrimmed middle of one side: what can help the search is returned with its
// whole-sequence index, and the rest is marked changed at once, as MarkEdits won't see it. The
// limit and iOtherCounts come from the whole sequences, so an item whose match lies in the other
// side's trimmed ends still counts as matched.
Kept KeptItems(const ItemClasses& iSide, std::size_t iBegin, std::size_t iEnd,
               const std::unordered_map<std::uint32_t, std::size_t>& iOtherCounts,
               std::vector<bool>& oChanged)
{
    const std::size_t limit = OftenMatchedLimit(iSide.size());
    // All items are classified before one is set aside, because SetAsideAmongUnmatched reads the
    // matches after an item as well as those before it.
    std::vector<char> matches(iEnd - iBegin);
    for (std::size_t i = iBegin; i < iEnd; ++i) {
        const auto found = iOtherCounts.find(iSide[i]);
        const std::size_t count = found == iOtherCounts.end() ? 0 : found->second;
        matches[i - iBegin] = count == 0 ? kNoMatch : count >= limit ? kOftenMatched : kMatched;
    }
    Kept kept;
    for (std::size_t i = iBegin; i < iEnd; ++i) {
        const char match = matches[i - iBegin];
        if (match == kMatched || (match == kOftenMatched && !SetAsideAmongUnmatched(matches, i - iBegin))) {
            kept._Classes.push_back(iSide[i]);
            kept._Index.push_back(i);
        } else {
            oChanged[i] = true;
        }
    }
    return kept;
}

// A run of changed items [_Start, _End) of one side; empty between two items.
struct Group {
    // Empty groups count too: a side with n unchanged items has n + 1 groups, so the groups of
    // both sides pair up by number.
    std::size_t _Start = 0, _End = 0;
};

class Side {
public:
    Side(const ItemClasses& iItems, std::vector<bool>& ioChanged) : _Items(iItems), _Changed(ioChanged) {}

    // An index past the end counts as unchanged, which stops the scans for a group's end without a
    // bounds check of their own.
    bool IsChanged(std::size_t iIndex) const { return iIndex < _Changed.size() && _Changed[iIndex]; }
    std::size_t Size() const { return _Items.size(); }

    Group First() const
    {
        Group group;
        while (IsChanged(group._End))
            ++group._End;
        return group;
    }
    bool Next(Group& ioGroup) const
    {
        if (ioGroup._End == Size())
            return false;
        // _End stands on an unchanged item, as a group reaches as far as its run does. Stepping
        // over that one item gives the next group, which may be empty.
        ioGroup._Start = ioGroup._End = ioGroup._End + 1;
        while (IsChanged(ioGroup._End))
            ++ioGroup._End;
        return true;
    }
    bool Previous(Group& ioGroup) const
    {
        if (ioGroup._Start == 0)
            return false;
        ioGroup._Start = ioGroup._End = ioGroup._Start - 1;
        while (ioGroup._Start > 0 && IsChanged(ioGroup._Start - 1))
            --ioGroup._Start;
        return true;
    }
    // Moves a group that is not empty down by one item when its first item equals the one after
    // it: in x [a b] a the change becomes x a [b a], and the remaining items still read x a.
    // Changed items that it then touches join the group.
    bool SlideDown(Group& ioGroup)
    {
        if (ioGroup._End >= Size() || _Items[ioGroup._Start] != _Items[ioGroup._End])
            return false;
        _Changed[ioGroup._Start++] = false;
        _Changed[ioGroup._End++] = true;
        while (IsChanged(ioGroup._End))
            ++ioGroup._End;
        return true;
    }
    // The mirror of SlideDown: the item before the group must equal its last one, and the group
    // may join the changes above it.
    bool SlideUp(Group& ioGroup)
    {
        if (ioGroup._Start == 0 || _Items[ioGroup._Start - 1] != _Items[ioGroup._End - 1])
            return false;
        _Changed[--ioGroup._Start] = true;
        _Changed[--ioGroup._End] = false;
        while (ioGroup._Start > 0 && IsChanged(ioGroup._Start - 1))
            --ioGroup._Start;
        return true;
    }

private:
    const ItemClasses& _Items;
    std::vector<bool>& _Changed;
};

// Slides each group of iSide's changes as far down as it goes, then back
// up to the last place where it lines up with a change of iOther.
void Compact(Side& ioSide, Side& ioOther)
{
    // Both groups have the same number of unchanged items before them. A slide by one item changes
    // that number by one, so each slide or step of group needs the matching step of other, or the
    // two sides no longer line up.
    Group group = ioSide.First(), other = ioOther.First();
    for (;;) {
        if (group._End != group._Start) {
            std::size_t size = 0, earliestEnd = 0;
            bool matchesOther = false;
            // A slide can join the group to a neighbour, and the larger group may slide further up
            // or down than before, so both passes repeat until the size stays the same.
            do {
                size = group._End - group._Start;
                matchesOther = false;
                while (ioSide.SlideUp(group))
                    ioOther.Previous(other);
                earliestEnd = group._End;
                matchesOther = other._End > other._Start;
                while (ioSide.SlideDown(group)) {
                    ioOther.Next(other);
                    matchesOther = matchesOther || other._End > other._Start;
                }
            } while (size != group._End - group._Start);
            // matchesOther says that some place of the last pass faces a change on the other side,
            // so going back up from the lowest place reaches one and the loop ends. With _End
            // still at earliestEnd there is just one place to choose from.
            if (group._End != earliestEnd && matchesOther)
                while (other._End == other._Start) {
                    ioSide.SlideUp(group);
                    ioOther.Previous(other);
                }
        }
        if (!ioSide.Next(group))
            break;
        ioOther.Next(other);
    }
}

std::unordered_map<std::uint32_t, std::size_t> Counts(const ItemClasses& iItems)
{
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (const std::uint32_t item : iItems)
        ++counts[item];
    return counts;
}

}  // namespace

SequenceChanges DiffSequences(const ItemClasses& iOld, const ItemClasses& iNew)
{
    SequenceChanges changes;
    changes._Removed.assign(iOld.size(), false);
    changes._Added.assign(iNew.size(), false);
    std::size_t head = 0;
    while (head < iOld.size() && head < iNew.size() && iOld[head] == iNew[head])
        ++head;
    std::size_t tail = 0;
    // The tail may not reach into the head: for a a against a, the head takes 1 and the tail 0, so
    // the second a is removed and none is counted twice.
    while (tail < iOld.size() - head && tail < iNew.size() - head &&
           iOld[iOld.size() - 1 - tail] == iNew[iNew.size() - 1 - tail])
        ++tail;
    const Kept oldKept = KeptItems(iOld, head, iOld.size() - tail, Counts(iNew), changes._Removed);
    const Kept newKept = KeptItems(iNew, head, iNew.size() - tail, Counts(iOld), changes._Added);
    // Adds to the flags that KeptItems has set; together they leave the same items in the same
    // order unchanged on both sides, which Compact and HunksOf rely on.
    MarkEdits(oldKept, newKept, changes._Removed, changes._Added);
    Side oldSide(iOld, changes._Removed), newSide(iNew, changes._Added);
    // Each call moves flags of its first side and just reads the other's, so the second call lines
    // up with the old side's final places.
    Compact(oldSide, newSide);
    Compact(newSide, oldSide);
    return changes;
}

std::vector<SequenceHunk> HunksOf(const SequenceChanges& iChanges)
{
    std::vector<SequenceHunk> hunks;
    const std::size_t oldSize = iChanges._Removed.size(), newSize = iChanges._Added.size();
    std::size_t i = 0, j = 0;
    while (i < oldSize || j < newSize) {
        // At a change, both runs are taken into one hunk, so a removal and an addition at the same
        // place become a replacement: flags 0 1 0 and 0 1 1 0 give the hunk {1, 1, 1, 2}.
        if ((i < oldSize && iChanges._Removed[i]) || (j < newSize && iChanges._Added[j])) {
            SequenceHunk hunk{i, 0, j, 0};
            while (i < oldSize && iChanges._Removed[i])
                ++i, ++hunk._OldCount;
            while (j < newSize && iChanges._Added[j])
                ++j, ++hunk._NewCount;
            hunks.push_back(hunk);
            continue;
        }
        // Neither item is changed, so they are partners and both sides step together.
        ++i, ++j;
    }
    return hunks;
}

}  // namespace zorkrn_migrate
