// SpooledWarnings.h - the warnings of --merge-reports' shards, out of the
// memory until they are written in path order: each warning's JSON item goes
// to a SpooledText (an unnamed temporary file), and only where it stands and
// the rank of its path stay in memory.
#ifndef ZORKRN_MIGRATE_SPOOLEDWARNINGS_H
#define ZORKRN_MIGRATE_SPOOLEDWARNINGS_H

#include "audit/RunReport.h"
#include "output/SpooledText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorkrn_migrate {

class SpooledWarnings {
public:
    SpooledWarnings() = default;
    SpooledWarnings(const SpooledWarnings&) = delete;
    SpooledWarnings& operator=(const SpooledWarnings&) = delete;

    std::size_t Count() const { return _Items.size(); }
    void Add(const ReportWarning& iWarning);
    // Appends the items to ioJson, each after its WarningSeparator, in the
    // order of their paths (those of one path in the order they were added),
    // giving ioJson to iWrite whenever it is full (WriteWhenFull). 0, or the
    // errno of the first failure to write or read the file. Once only.
    int WriteInPathOrder(std::string& ioJson, const std::function<void(const std::string&)>& iWrite);

private:
    struct Item {
        std::uint64_t _Offset;  // in _Text
        std::uint32_t _Size;
        std::uint32_t _Path;  // its path's number, then the path's rank
    };

    void RankByPath();

    std::unordered_map<std::string, std::uint32_t> _PathNumbers;
    std::vector<Item> _Items;
    SpooledText _Text;  // the items' JSON, one after the other
    std::string _Item;
    int _Failure = 0;
};

}  // namespace zorkrn_migrate

#endif
