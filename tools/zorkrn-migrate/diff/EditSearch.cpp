// EditSearch.cpp - the middle of a shortest edit script, found from both
// ends, and the script made by splitting there again and again.
#include "diff/EditSearch.h"

#include <algorithm>

namespace zorkrn_migrate {

namespace {

// Past this cost, a long enough run of matches is taken as the split.
constexpr long kHeuristicMinCost = 256;
// A run must be longer than this to set the long-run flag, and GoodRunSplit checks this many
// matches.
constexpr long kSnakeLength = 20;
constexpr long kHeuristicFactor = 4;
// Marks a backward diagonal as not reached: being larger than any real index, it loses each
// comparison for the minimum.
constexpr long kFar = 1L << 40;

// Doubles the result for every two bits of iCount, which gives a power of two near the square
// root: 1000 takes five steps and gives 32.
long RoughRoot(long iCount)
{
    long root = 1;
    for (long rest = iCount; rest > 0; rest >>= 2)
        root <<= 1;
    return root;
}

// Where a box is split, and whether each half must be searched exactly.
struct SplitPoint {
    long _Old = 0, _New = 0;
    bool _ExactLow = true, _ExactHigh = true;
};

// A box: old items [_Off1, _Lim1) against new items [_Off2, _Lim2).
struct Box {
    long _Off1, _Lim1, _Off2, _Lim2;
};

// Finds edits by divide and conquer: Compare trims a box, Split picks a point on a path through
// it, and both parts are compared in turn. A diagonal is the old index minus the new one. F holds
// the furthest old index the search from the start reached on a diagonal, B the lowest one the
// search from the end reached. All boxes share these two arrays, which works because Split is done
// with them before Compare recurses.
class EditSearch {
public:
    EditSearch(const Kept& iOld, const Kept& iNew, std::vector<bool>& ioRemoved, std::vector<bool>& ioAdded)
        : _Old(iOld),
          _New(iNew),
          _A(iOld._Classes.data()),
          _B(iNew._Classes.data()),
          _Shift(static_cast<long>(iNew._Classes.size()) + 1),
          _Forward(iOld._Classes.size() + iNew._Classes.size() + 3),
          _Backward(_Forward.size()),
          _MostCost(std::max(256L, RoughRoot(static_cast<long>(_Forward.size())))),
          _Removed(ioRemoved),
          _Added(ioAdded)
    {
    }

    void Compare(Box iBox, bool iExact)
    {
        // Trimming both ends is also what Split relies on: the box it gets has items on both sides
        // and differs at its first and last items, so at least one edit is needed.
        while (iBox._Off1 < iBox._Lim1 && iBox._Off2 < iBox._Lim2 && _A[iBox._Off1] == _B[iBox._Off2])
            ++iBox._Off1, ++iBox._Off2;
        while (iBox._Off1 < iBox._Lim1 && iBox._Off2 < iBox._Lim2 && _A[iBox._Lim1 - 1] == _B[iBox._Lim2 - 1])
            --iBox._Lim1, --iBox._Lim2;
        // With one side used up, whatever is left on the other is purely added or removed. Marks
        // go through _Index, from positions among the kept items to positions in the flag vectors.
        if (iBox._Off1 == iBox._Lim1) {
            for (long i = iBox._Off2; i < iBox._Lim2; ++i)
                _Added[_New._Index.data()[i]] = true;
        } else if (iBox._Off2 == iBox._Lim2) {
            for (long i = iBox._Off1; i < iBox._Lim1; ++i)
                _Removed[_Old._Index.data()[i]] = true;
        } else {
            const SplitPoint split = Split(iBox, iExact);
            Compare({iBox._Off1, split._Old, iBox._Off2, split._New}, split._ExactLow);
            Compare({split._Old, iBox._Lim1, split._New, iBox._Lim2}, split._ExactHigh);
        }
    }

private:
    long& F(long iDiagonal) { return _Forward[static_cast<std::size_t>(iDiagonal + _Shift)]; }
    long& B(long iDiagonal) { return _Backward[static_cast<std::size_t>(iDiagonal + _Shift)]; }

    // Each round widens both searches by one edit; they meet in the middle.
    SplitPoint Split(const Box& iBox, bool iExact)
    {
        const long dmin = iBox._Off1 - iBox._Lim2, dmax = iBox._Lim1 - iBox._Off2;
        const long fmid = iBox._Off1 - iBox._Off2, bmid = iBox._Lim1 - iBox._Lim2;
        // The parity of the edit count is that of the distance between the two starting diagonals.
        // An odd count means the searches meet in a forward round, when forward is one edit ahead;
        // an even one, in a backward round.
        const bool odd = ((fmid - bmid) & 1) != 0;
        _Fmin = _Fmax = fmid;
        _Bmin = _Bmax = bmid;
        F(fmid) = iBox._Off1;
        B(bmid) = iBox._Lim1;
        SplitPoint split;
        for (long cost = 1;; ++cost) {
            bool longRun = false;
            if (ForwardRound(iBox, dmin, dmax, odd, longRun, split) ||
                BackwardRound(iBox, dmin, dmax, odd, longRun, split))
                return split;
            // An exact search goes on until the two paths meet, whatever the cost.
            if (iExact)
                continue;
            if (longRun && cost > kHeuristicMinCost && GoodRunSplit(iBox, fmid, bmid, cost, split))
                return split;
            if (cost >= _MostCost)
                return FurthestSplit(iBox);
        }
    }

    bool ForwardRound(const Box& iBox, long iDmin, long iDmax, bool iOdd, bool& ioLongRun, SplitPoint& oSplit)
    {
        // The range grows by one diagonal, and the -1 set just outside it keeps that unreached
        // neighbour from being chosen. At the edge of the box the range shrinks instead, which
        // keeps the alternation of diagonals intact.
        if (_Fmin > iDmin)
            F(--_Fmin - 1) = -1;
        else
            ++_Fmin;
        if (_Fmax < iDmax)
            F(++_Fmax + 1) = -1;
        else
            --_Fmax;
        // Only every second diagonal is visited, so the neighbours d - 1 and d + 1 still hold the
        // values of the previous round.
        for (long d = _Fmax; d >= _Fmin; d -= 2) {
            // Coming from d - 1 removes an old item and moves i1 on; coming from d + 1 adds a new
            // item and leaves i1. On a tie the removal wins, as it gets one further.
            long i1 = F(d - 1) >= F(d + 1) ? F(d - 1) + 1 : F(d + 1);
            const long start = i1;
            long i2 = i1 - d;
            while (i1 < iBox._Lim1 && i2 < iBox._Lim2 && _A[i1] == _B[i2])
                ++i1, ++i2;
            ioLongRun = ioLongRun || i1 - start > kSnakeLength;
            F(d) = i1;
            // The paths meet once the forward one reaches or passes the backward one on the same
            // diagonal.
            if (iOdd && _Bmin <= d && d <= _Bmax && B(d) <= i1) {
                oSplit = {i1, i2, true, true};
                return true;
            }
        }
        return false;
    }

    bool BackwardRound(const Box& iBox, long iDmin, long iDmax, bool iOdd, bool& ioLongRun,
                       SplitPoint& oSplit)
    {
        if (_Bmin > iDmin)
            B(--_Bmin - 1) = kFar;
        else
            ++_Bmin;
        if (_Bmax < iDmax)
            B(++_Bmax + 1) = kFar;
        else
            --_Bmax;
        for (long d = _Bmax; d >= _Bmin; d -= 2) {
            // Mirrors the forward step: from d - 1 a new item is stepped back over, from d + 1 an
            // old one, and the lower old index wins.
            long i1 = B(d - 1) < B(d + 1) ? B(d - 1) : B(d + 1) - 1;
            const long start = i1;
            long i2 = i1 - d;
            while (i1 > iBox._Off1 && i2 > iBox._Off2 && _A[i1 - 1] == _B[i2 - 1])
                --i1, --i2;
            ioLongRun = ioLongRun || start - i1 > kSnakeLength;
            B(d) = i1;
            if (!iOdd && _Fmin <= d && d <= _Fmax && i1 <= F(d)) {
                oSplit = {i1, i2, true, true};
                return true;
            }
        }
        return false;
    }

    // A path that got far for its cost and ends in a run of kSnakeLength
    // matches, forward first, then backward.
    bool GoodRunSplit(const Box& iBox, long iFmid, long iBmid, long iCost, SplitPoint& oSplit)
    {
        long best = 0;
        for (long d = _Fmax; d >= _Fmin; d -= 2) {
            const long i1 = F(d), i2 = i1 - d;
            // Progress is the items passed on both sides less the drift from the starting
            // diagonal. At cost 300, a path 700 old and 690 new items in scores 1390 - 10 = 1380,
            // above the 1200 required.
            const long value = (i1 - iBox._Off1) + (i2 - iBox._Off2) - std::abs(d - iFmid);
            // The bounds come before RunBefore because it reads kSnakeLength items back from the
            // point; they keep it inside the box.
            if (value > kHeuristicFactor * iCost && value > best && iBox._Off1 + kSnakeLength <= i1 &&
                i1 < iBox._Lim1 && iBox._Off2 + kSnakeLength <= i2 && i2 < iBox._Lim2 && RunBefore(i1, i2)) {
                best = value;
                // The low half is searched exactly, since a path of at most iCost edits through it
                // is already known; the other half may use the shortcuts again.
                oSplit = {i1, i2, true, false};
            }
        }
        if (best > 0)
            return true;
        for (long d = _Bmax; d >= _Bmin; d -= 2) {
            const long i1 = B(d), i2 = i1 - d;
            const long value = (iBox._Lim1 - i1) + (iBox._Lim2 - i2) - std::abs(d - iBmid);
            if (value > kHeuristicFactor * iCost && value > best && iBox._Off1 < i1 &&
                i1 <= iBox._Lim1 - kSnakeLength && iBox._Off2 < i2 && i2 <= iBox._Lim2 - kSnakeLength &&
                RunAfter(i1, i2)) {
                best = value;
                oSplit = {i1, i2, false, true};
            }
        }
        return best > 0;
    }

    bool RunBefore(long i1, long i2) const
    {
        for (long k = 1; k <= kSnakeLength; ++k)
            if (_A[i1 - k] != _B[i2 - k])
                return false;
        return true;
    }

    bool RunAfter(long i1, long i2) const
    {
        for (long k = 0; k < kSnakeLength; ++k)
            if (_A[i1 + k] != _B[i2 + k])
                return false;
        return true;
    }

    // Too costly: the path that reached furthest, from either end.
    SplitPoint FurthestSplit(const Box& iBox)
    {
        long forwardBest = -1, forwardOld = -1;
        for (long d = _Fmax; d >= _Fmin; d -= 2) {
            // A stored position may lie beyond the box, so it is pulled back along its diagonal:
            // on diagonal 2 with _Lim2 at 7, the point (10, 8) becomes (9, 7).
            long i1 = std::min(F(d), iBox._Lim1);
            long i2 = i1 - d;
            if (iBox._Lim2 < i2)
                i1 = iBox._Lim2 + d, i2 = iBox._Lim2;
            if (forwardBest < i1 + i2)
                forwardBest = i1 + i2, forwardOld = i1;
        }
        long backwardBest = kFar, backwardOld = kFar;
        for (long d = _Bmax; d >= _Bmin; d -= 2) {
            long i1 = std::max(iBox._Off1, B(d));
            long i2 = i1 - d;
            if (i2 < iBox._Off2)
                i1 = iBox._Off2 + d, i2 = iBox._Off2;
            if (i1 + i2 < backwardBest)
                backwardBest = i1 + i2, backwardOld = i1;
        }
        // Compares the items covered from each end; on a tie the backward path is taken.
        if ((iBox._Lim1 + iBox._Lim2) - backwardBest < forwardBest - (iBox._Off1 + iBox._Off2))
            return {forwardOld, forwardBest - forwardOld, true, false};
        return {backwardOld, backwardBest - backwardOld, false, true};
    }

    const Kept& _Old;
    const Kept& _New;
    const std::uint32_t* _A;
    const std::uint32_t* _B;
    // The lowest diagonal, less one for the outside neighbour, maps to index 0. With 5 old and 3
    // new items, diagonals -4 to 6 fill indexes 0 to 10, hence the array size of 5 + 3 + 3.
    const long _Shift;
    // Declared before _MostCost and in this order because the constructor sizes _Backward and
    // _MostCost from _Forward.
    std::vector<long> _Forward, _Backward;
    const long _MostCost;
    long _Fmin = 0, _Fmax = 0, _Bmin = 0, _Bmax = 0;
    std::vector<bool>& _Removed;
    std::vector<bool>& _Added;
};

}  // namespace

void MarkEdits(const Kept& iOld, const Kept& iNew, std::vector<bool>& ioRemoved, std::vector<bool>& ioAdded)
{
    // Flags are only ever set to true, so the caller's vectors must come in cleared and long
    // enough for the positions in _Index.
    EditSearch search(iOld, iNew, ioRemoved, ioAdded);
    search.Compare({0, static_cast<long>(iOld._Classes.size()), 0, static_cast<long>(iNew._Classes.size())},
                   false);
}

}  // namespace zorkrn_migrate
