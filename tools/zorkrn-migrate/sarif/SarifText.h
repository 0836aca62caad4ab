// SarifText.h - the pieces of a SARIF log that are not plain JSON: paths as
// URIs, places in characters, bytes in base64.
//
// A path becomes a URI byte for byte: the unreserved characters of a URI
// (letters, digits, - . _ ~) and '/' stand for themselves, every other byte
// is %XX, so that the name comes back whole, whatever its bytes. A relative
// path (without its leading "./") is a reference from the run's folder, the
// base %SRCROOT%; an absolute one is a file: URI.
//
// SARIF counts columns in characters (columnKind unicodeCodePoints): a UTF-8
// sequence is one character, and so is each byte that belongs to none.
#ifndef ZORKRN_MIGRATE_SARIFTEXT_H
#define ZORKRN_MIGRATE_SARIFTEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace zorkrn_migrate {

// The base of the relative URIs.
constexpr const char* kSourceRootBase = "%SRCROOT%";

// iPath as a URI (see above); oRelative: whether it is relative to %SRCROOT%.
std::string PathUri(const std::string& iPath, bool& oRelative);
// The file: URI of the absolute folder iFolder, ending in '/'.
std::string FolderUri(const std::string& iFolder);

// The characters of iText.
std::size_t CharacterCount(std::string_view iText);

// A stretch of a text file, in lines and characters; the end is the column
// after the last character.
struct TextRegion {
    std::size_t _StartLine = 1;
    std::size_t _StartColumn = 1;
    std::size_t _EndLine = 1;
    std::size_t _EndColumn = 1;
};

// Finds the lines of a text, forwards from the last one asked for, so that
// places asked for in text order cost one pass.
class LineFinder {
public:
    explicit LineFinder(std::string_view iText) : _Text(iText) {}
    // The byte offset of iByteColumn (1-based) of iLine, clipped to the text.
    std::size_t OffsetOf(std::size_t iLine, std::size_t iByteColumn);
    // The region of the iLength bytes at iOffset.
    TextRegion RegionOfBytes(std::size_t iOffset, std::size_t iLength);

private:
    std::string_view _Text;
    std::size_t _Line = 1;
    std::size_t _LineBegin = 0;
};

std::string Base64(std::string_view iBytes);

}  // namespace zorkrn_migrate

#endif
