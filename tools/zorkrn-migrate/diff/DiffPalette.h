// DiffPalette.h - the colours of the preview's diff: git's defaults, or
// none.
#ifndef ZORKRN_MIGRATE_DIFFPALETTE_H
#define ZORKRN_MIGRATE_DIFFPALETTE_H

#include <string_view>

namespace zorkrn_migrate {

struct DiffPalette {
    std::string_view _FileHeader, _HunkHeader, _Removed, _Added, _Reset;
    // The changed words inside a changed line, and the end of that.
    std::string_view _Highlight, _HighlightEnd;
};

constexpr DiffPalette kPlainDiff{};
constexpr DiffPalette kColouredDiff{"\033[1m", "\033[36m", "\033[31m", "\033[32m",
                                    "\033[m",  "\033[7m",  "\033[27m"};

}  // namespace zorkrn_migrate

#endif
