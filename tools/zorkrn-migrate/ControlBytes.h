// ControlBytes.h - the bytes of a message that would not show as themselves.
#ifndef ZORKRN_MIGRATE_CONTROLBYTES_H
#define ZORKRN_MIGRATE_CONTROLBYTES_H

#include <string>

namespace zorkrn_migrate {

// The bytes below 0x20 and 0x7f as \n, \t, \r or \xNN, the C1 controls
// (bytes 0x80-0x9f outside a UTF-8 character, and the characters U+0080 to
// U+009F) as \xNN, and a backslash as two, so that a message shows every
// byte and stays on its line.
std::string EscapeControlBytes(const std::string& iText);

}  // namespace zorkrn_migrate

#endif
