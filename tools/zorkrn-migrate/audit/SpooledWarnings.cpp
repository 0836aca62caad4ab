// SpooledWarnings.cpp - the shards' warnings parked in an unnamed temporary
// file, and read back in path order.
#include "audit/SpooledWarnings.h"

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace zorkrn_migrate {

namespace {

// The most bytes read back at once.
constexpr std::size_t kPieceSize = 1 << 20;

}  // namespace

void SpooledWarnings::Add(const ReportWarning& iWarning)
{
    const auto number = static_cast<std::uint32_t>(_PathNumbers.size());
    const std::uint32_t path = _PathNumbers.emplace(iWarning._Path, number).first->second;
    _Item.clear();
    AppendWarningJson(iWarning, _Item);
    if (_Item.size() > UINT32_MAX && _Failure == 0)
        _Failure = EFBIG;
    _Items.push_back(Item{_Text.Size(), static_cast<std::uint32_t>(_Item.size()), path});
    _Text.Append(_Item);
}
// Each item's path number becomes the rank of its path among all the paths.
void SpooledWarnings::RankByPath()
{
    std::vector<const std::string*> paths(_PathNumbers.size());
    for (const auto& path : _PathNumbers)
        paths[path.second] = &path.first;
    std::vector<std::uint32_t> byPath(paths.size());
    std::iota(byPath.begin(), byPath.end(), 0U);
    std::sort(byPath.begin(), byPath.end(),
              [&paths](std::uint32_t iOne, std::uint32_t iOther) { return *paths[iOne] < *paths[iOther]; });
    std::vector<std::uint32_t> rank(paths.size());
    for (std::size_t index = 0; index < byPath.size(); ++index)
        rank[byPath[index]] = static_cast<std::uint32_t>(index);
    for (Item& item : _Items)
        item._Path = rank[item._Path];
    _PathNumbers.clear();
}

int SpooledWarnings::WriteInPathOrder(std::string& ioJson,
                                      const std::function<void(const std::string&)>& iWrite)
{
    if (_Failure != 0)
        return _Failure;
    RankByPath();
    std::stable_sort(_Items.begin(), _Items.end(),
                     [](const Item& iOne, const Item& iOther) { return iOne._Path < iOther._Path; });
    std::string run;
    for (std::size_t index = 0; index < _Items.size();) {
        // The items that stand one after the other, read at once.
        std::size_t end = index + 1;
        std::uint64_t runEnd = _Items[index]._Offset + _Items[index]._Size;
        while (end < _Items.size() && _Items[end]._Offset == runEnd &&
               runEnd - _Items[index]._Offset < kPieceSize)
            runEnd += _Items[end++]._Size;
        const int failure = _Text.Read(_Items[index]._Offset, runEnd - _Items[index]._Offset, run);
        if (failure != 0)
            return failure;
        for (std::size_t at = 0; index < end; at += _Items[index++]._Size) {
            ioJson += WarningSeparator(index);
            ioJson.append(run, at, _Items[index]._Size);
        }
        WriteWhenFull(ioJson, iWrite);
    }
    return 0;
}

}  // namespace zorkrn_migrate
