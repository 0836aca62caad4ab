// LineHighlight.h - the part of a changed line that differs from the line
// that replaces it, as git's diff-highlight finds it.
#ifndef ZORKRN_MIGRATE_LINEHIGHLIGHT_H
#define ZORKRN_MIGRATE_LINEHIGHLIGHT_H

#include <cstddef>
#include <string_view>

namespace zorkrn_migrate {

// A line less its first _Prefix and last _Suffix bytes (its newline not
// counted) is what differs.
struct HighlightedSpan {
    std::size_t _Prefix = 0;
    std::size_t _Suffix = 0;
};

struct LineHighlight {
    bool _Marks = false;  // false: the lines share nothing but blanks, nothing is marked
    HighlightedSpan _Old, _New;
};

// The common beginning and end of the two lines (whole UTF-8 characters)
// stay unmarked, the rest is marked.
LineHighlight HighlightOf(std::string_view iOld, std::string_view iNew);

}  // namespace zorkrn_migrate

#endif
