// DiffColour.cpp - whether the preview's diff is coloured.
#include "diff/DiffColour.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// Settles colour by the caller's choice first, then by the descriptor and the environment, where
// an empty variable counts as unset.
bool IsSet(const char* iVariable)
{
    const char* value = std::getenv(iVariable);
    return value && *value;
}

}  // namespace

bool UsesColour(ColourChoice iChoice, int iFd)
{
    if (iChoice != ColourChoice::Auto)
        return iChoice == ColourChoice::Always;
    if (!isatty(iFd) || IsSet("NO_COLOR"))
        return false;
    const char* term = std::getenv("TERM");
    // A missing TERM does not rule colour out.
    return !term || std::strcmp(term, "dumb") != 0;
}

}  // namespace zorkrn_migrate
