// Utf8Sequence.h - where a text's bytes form UTF-8 characters.
#ifndef ZORKRN_MIGRATE_UTF8SEQUENCE_H
#define ZORKRN_MIGRATE_UTF8SEQUENCE_H

#include <cstddef>
#include <string_view>

namespace zorkrn_migrate {

// The length of the UTF-8 sequence at iText[iAt], or 0 when it is none (a
// byte of ASCII, an overlong form, a surrogate, a sequence cut short...).
inline std::size_t Utf8SequenceLength(std::string_view iText, std::size_t iAt)
{
    const unsigned char lead = static_cast<unsigned char>(iText[iAt]);
    std::size_t length = 0;
    unsigned int least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (iAt + length > iText.size())
        return 0;
    unsigned int code = lead & (0xFF >> (length + 1));
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char next = static_cast<unsigned char>(iText[iAt + index]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return (code < least || code > 0x10FFFF || surrogate) ? 0 : length;
}

// Whether every byte of iText belongs to a UTF-8 character.
inline bool IsUtf8(std::string_view iText)
{
    for (std::size_t at = 0; at < iText.size(); ++at) {
        if (static_cast<unsigned char>(iText[at]) < 0x80)
            continue;
        const std::size_t length = Utf8SequenceLength(iText, at);
        if (length == 0)
            return false;
        at += length - 1;
    }
    return true;
}

}  // namespace zorkrn_migrate

#endif
