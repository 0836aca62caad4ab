// UnifiedDiff.h - a unified diff of one file, for git apply and patch -p1.
#ifndef ZORKRN_MIGRATE_UNIFIEDDIFF_H
#define ZORKRN_MIGRATE_UNIFIEDDIFF_H

#include <string>
#include <string_view>

namespace zorkrn_migrate {

// Lines of unchanged text shown around each change.
constexpr int kContextLines = 3;

// Appends to ioDiff the diff from iOld to iNew with the headers "--- a/PATH"
// and "+++ b/PATH" (PATH quoted where git would quote it). Lines are compared byte for byte, a carriage
// return included; a last line without newline is marked as such. The migration keeps the number of lines, so
// lines are paired by their index; texts whose line counts differ get one hunk that replaces every line.
// iColoured paints it in git's default colours: file headers bold, hunk headers cyan, removed lines red,
// added lines green; context lines and the "\ No newline" marker stay plain.
void AppendUnifiedDiff(const std::string& iPath, std::string_view iOld, std::string_view iNew, bool iColoured,
                       std::string& ioDiff);

}  // namespace zorkrn_migrate

#endif
