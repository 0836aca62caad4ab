// DiffColour.h - whether the preview's diff is coloured.
#ifndef ZORKRN_MIGRATE_DIFFCOLOUR_H
#define ZORKRN_MIGRATE_DIFFCOLOUR_H

#include "Options.h"

namespace zorkrn_migrate {

// Whether a diff written to iFd is coloured: always, never, or (auto) when
// iFd is a terminal, NO_COLOR is unset or empty and TERM is not "dumb".
bool UsesColour(ColourChoice iChoice, int iFd);

}  // namespace zorkrn_migrate

#endif
