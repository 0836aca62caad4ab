// ControlBytes.cpp - escaping control bytes, whole UTF-8 characters kept.
#include "ControlBytes.h"

#include "Utf8Sequence.h"

#include <cstddef>
#include <cstdio>

namespace zorkrn_migrate {

// Goes through the text once, copying a UTF-8 character of several bytes whole and deciding on
// other bytes one at a time.
std::string EscapeControlBytes(const std::string& iText)
{
    std::string escaped;
    escaped.reserve(iText.size());
    for (std::size_t at = 0; at < iText.size(); ++at) {
        const char c = iText[at];
        const unsigned char byte = static_cast<unsigned char>(c);
        const std::size_t length = byte < 0x80 ? 0 : Utf8SequenceLength(iText, at);
        // U+0085 is the bytes C2 85: both are escaped, one per turn of the loop, as \xc2\x85. The
        // length is tested first, so that the second byte is known to exist.
        const bool c1Character =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(iText[at + 1]) <= 0x9F;
        if (length > 0 && !c1Character) {
            escaped.append(iText, at, length);
            // One less, as the loop itself adds one.
            at += length - 1;
        } else if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else if (byte < 0x20 || byte == 0x7f || c1Character || (byte >= 0x80 && byte <= 0x9f)) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        } else
            escaped += c;
    }
    return escaped;
}

}  // namespace zorkrn_migrate
