// DiffColour.h - the preview's diff in git's default colours.
#ifndef ZORKRN_MIGRATE_DIFFCOLOUR_H
#define ZORKRN_MIGRATE_DIFFCOLOUR_H

#include "Options.h"

#include <string>
#include <string_view>

namespace zorkrn_migrate {

// Whether a diff written to iFd is coloured: always, never, or (auto) when
// iFd is a terminal, NO_COLOR is unset or empty and TERM is not "dumb".
bool UsesColour(ColourChoice iChoice, int iFd);

// iDiff, a unified diff of whole lines, with git's default colours: file
// headers bold, hunk headers cyan, removed lines red, added lines green;
// context lines and the "\ No newline" marker stay plain.
std::string ColouredDiff(std::string_view iDiff);

}  // namespace zorkrn_migrate

#endif
