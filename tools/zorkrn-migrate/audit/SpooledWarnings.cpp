// SpooledWarnings.cpp - the shards' warnings parked in an unnamed temporary
// file, and read back in path order.
#include "audit/SpooledWarnings.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace zorkrn_migrate {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

int ErrnoOr(int iDefault) { return errno != 0 ? errno : iDefault; }

}  // namespace

SpooledWarnings::~SpooledWarnings()
{
    if (_pFile != nullptr)
        std::fclose(_pFile);
}

void SpooledWarnings::Add(const ReportWarning& iWarning)
{
    const auto number = static_cast<std::uint32_t>(_PathNumbers.size());
    const std::uint32_t path = _PathNumbers.emplace(iWarning._Path, number).first->second;
    const std::size_t start = _Buffer.size();
    AppendWarningJson(iWarning, _Buffer);
    const std::size_t size = _Buffer.size() - start;
    if (size > UINT32_MAX && _Failure == 0)
        _Failure = EFBIG;
    _Items.push_back(Item{_Spooled + start, static_cast<std::uint32_t>(size), path});
    if (_Buffer.size() >= kPieceSize)
        Spool();
}

void SpooledWarnings::Spool()
{
    if (!_Opened) {
        _Opened = true;
        _pFile = std::tmpfile();
    }
    if (_pFile == nullptr)
        return;  // kept in memory
    if (_Failure == 0 && std::fwrite(_Buffer.data(), 1, _Buffer.size(), _pFile) != _Buffer.size())
        _Failure = ErrnoOr(EIO);
    _Spooled += _Buffer.size();
    _Buffer.clear();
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

int SpooledWarnings::Read(std::uint64_t iOffset, std::size_t iSize, std::string& oBytes) const
{
    oBytes.resize(iSize);
    if (_pFile == nullptr) {
        std::memcpy(&oBytes[0], _Buffer.data() + iOffset, iSize);
        return 0;
    }
    for (std::size_t done = 0; done < iSize;) {
        const ssize_t read =
            pread(fileno(_pFile), &oBytes[done], iSize - done, static_cast<off_t>(iOffset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read < 0 ? ErrnoOr(EIO) : EIO;
        done += static_cast<std::size_t>(read);
    }
    return 0;
}

int SpooledWarnings::WriteInPathOrder(std::string& ioJson,
                                      const std::function<void(const std::string&)>& iWrite)
{
    if (!_Buffer.empty() && _Opened)
        Spool();
    if (_Failure == 0 && _pFile != nullptr && std::fflush(_pFile) != 0)
        _Failure = ErrnoOr(EIO);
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
        const int failure = Read(_Items[index]._Offset, runEnd - _Items[index]._Offset, run);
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
