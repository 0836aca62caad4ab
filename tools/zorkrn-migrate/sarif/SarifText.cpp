// SarifText.cpp - URIs of paths, columns in characters, base64.
#include "sarif/SarifText.h"

#include "Utf8Sequence.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

namespace {

bool IsUnreserved(unsigned char iByte)
{
    return (iByte >= 'A' && iByte <= 'Z') || (iByte >= 'a' && iByte <= 'z') ||
           (iByte >= '0' && iByte <= '9') || iByte == '-' || iByte == '.' || iByte == '_' || iByte == '~';
}

std::string PercentEncoded(std::string_view iPath)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string uri;
    uri.reserve(iPath.size());
    for (const char c : iPath) {
        // As unsigned, a byte above 0x7F gives digits from 0 to 15 and not a negative index: 0xE9
        // becomes "%E9".
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || byte == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += kDigits[byte >> 4];
            uri += kDigits[byte & 0xF];
        }
    }
    return uri;
}

// The length of the character at iAt: its UTF-8 sequence, or one byte.
std::size_t CharacterLength(std::string_view iText, std::size_t iAt)
{
    if (static_cast<unsigned char>(iText[iAt]) < 0x80)
        return 1;
    // At least 1, or the loops that step by this length would never end.
    return std::max<std::size_t>(Utf8SequenceLength(iText, iAt), 1);
}

}  // namespace

std::string PathUri(const std::string& iPath, bool& oRelative)
{
    oRelative = iPath.empty() || iPath[0] != '/';
    if (!oRelative)
        return "file://" + PercentEncoded(iPath);
    std::string_view path = iPath;
    // Drops each leading "./" with all its slashes: ".//./a" becomes "a". Left in, a second slash
    // would start the rest and make it an absolute reference. A path of nothing but "./" stays as
    // it is.
    while (path.size() > 2 && path.compare(0, 2, "./") == 0 && path.find_first_not_of('/', 1) != path.npos)
        path.remove_prefix(path.find_first_not_of('/', 1));
    return PercentEncoded(path);
}

std::string FolderUri(const std::string& iFolder)
{
    std::string uri = "file://" + PercentEncoded(iFolder);
    // Without the last '/', a relative URI would replace the folder's own name instead of going
    // below it.
    if (uri.back() != '/')
        uri += '/';
    return uri;
}

std::size_t CharacterCount(std::string_view iText)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < iText.size(); at += CharacterLength(iText, at))
        ++count;
    return count;
}

std::size_t LineFinder::OffsetOf(std::size_t iLine, std::size_t iByteColumn)
{
    if (iLine < _Line) {
        _Line = 1;
        _LineBegin = 0;
    }
    while (_Line < iLine) {
        const void* newline = std::memchr(_Text.data() + _LineBegin, '\n', _Text.size() - _LineBegin);
        // A line past the end of the text stays at the last line there is.
        if (newline == nullptr)
            break;
        _LineBegin = static_cast<std::size_t>(static_cast<const char*>(newline) - _Text.data()) + 1;
        ++_Line;
    }
    return std::min(_LineBegin + (iByteColumn > 0 ? iByteColumn - 1 : 0), _Text.size());
}

TextRegion LineFinder::RegionOfBytes(std::size_t iOffset, std::size_t iLength)
{
    iOffset = std::min(iOffset, _Text.size());
    if (iOffset < _LineBegin) {
        _Line = 1;
        _LineBegin = 0;
    }
    // Looks at the bytes before iOffset alone, so a newline at iOffset still belongs to the line
    // it ends.
    while (const void* newline = std::memchr(_Text.data() + _LineBegin, '\n', iOffset - _LineBegin)) {
        _LineBegin = static_cast<std::size_t>(static_cast<const char*>(newline) - _Text.data()) + 1;
        ++_Line;
    }
    TextRegion region;
    region._StartLine = region._EndLine = _Line;
    region._StartColumn = CharacterCount(_Text.substr(_LineBegin, iOffset - _LineBegin)) + 1;
    region._EndColumn = region._StartColumn;
    const std::size_t end = std::min(iOffset + iLength, _Text.size());
    for (std::size_t at = iOffset; at < end; at += CharacterLength(_Text, at)) {
        if (_Text[at] == '\n') {
            ++region._EndLine;
            region._EndColumn = 1;
        } else {
            ++region._EndColumn;
        }
    }
    return region;
}

std::string Base64(std::string_view iBytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((iBytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < iBytes.size(); at += 3) {
        const std::size_t left = iBytes.size() - at;
        const auto byte = [&](std::size_t iIndex) {
            return iIndex < left ? static_cast<unsigned int>(static_cast<unsigned char>(iBytes[at + iIndex]))
                                 : 0u;
        };
        // Three bytes make four digits of 6 bits; missing bytes count as 0 and their digits become
        // '='. "M" gives "TQ==", "Ma" gives "TWE=".
        const unsigned int group = byte(0) << 16 | byte(1) << 8 | byte(2);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

}  // namespace zorkrn_migrate
