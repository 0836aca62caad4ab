// DiffStat.h - the preview as git's diff --stat shows it: one line per
// changed file with its count of changed lines and a bar of + and -, then
// the totals.
#ifndef ZORKRN_MIGRATE_DIFFSTAT_H
#define ZORKRN_MIGRATE_DIFFSTAT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

struct FileStat {
    std::string _Path;  // as the preview names the file
    std::size_t _Insertions = 0;
    std::size_t _Deletions = 0;
};

// The lines that the preview's diff of the file (AppendUnifiedDiff) adds
// and removes.
FileStat StatOf(const std::string& iPath, std::string_view iOld, std::string_view iNew);

// The whole --stat text for iFiles, in the byte order of their paths (as
// git lists them), iWidth columns wide: the names quoted as git quotes them
// and cut from the front with "..." where they do not fit, the bars scaled
// to the room left; empty when no file changed. iColoured paints the bars'
// + green and - red.
std::string StatText(std::vector<FileStat> iFiles, int iWidth, bool iColoured);

// The width git takes for --stat: COLUMNS when it is a positive number,
// else the width of the terminal on iFd, else 80.
int StatWidth(int iFd);

}  // namespace zorkrn_migrate

#endif
