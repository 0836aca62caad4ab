// Messages.h - the one format of the program's own messages on standard error:
// "zorkrn-migrate: <text>".
#ifndef ZORKRN_MIGRATE_MESSAGES_H
#define ZORKRN_MIGRATE_MESSAGES_H

#include "ControlBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zorkrn_migrate {

// Control bytes in iText (file names, arguments) are escaped, so that none
// reaches the terminal raw and the message stays on its line.
inline std::string MessageLine(const std::string& iText)
{
    return "zorkrn-migrate: " + EscapeControlBytes(iText) + "\n";
}

// "cannot <iWhat> <iPath>: <reason of iErrno>".
inline std::string SystemFailure(const char* iWhat, const std::string& iPath, int iErrno)
{
    return MessageLine(std::string("cannot ") + iWhat + " " + iPath + ": " + std::strerror(iErrno));
}

inline void PrintError(const std::string& iText) { std::fputs(MessageLine(iText).c_str(), stderr); }

}  // namespace zorkrn_migrate

#endif
