// DiffNames.cpp - quoted names and names relative to the current folder.
#include "diff/DiffNames.h"

#include "PathNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zorkrn_migrate {

namespace {

// A byte that a quoted name shows as an escape.
bool NeedsEscape(char iChar)
{
    // The upper bound takes in DEL (0x7f) as well as each byte of a non-ASCII UTF-8 character.
    const unsigned char byte = static_cast<unsigned char>(iChar);
    return iChar == '"' || iChar == '\\' || byte < 0x20 || byte >= 0x7f;
}

bool NeedsQuotes(const std::string& iPath) { return std::any_of(iPath.begin(), iPath.end(), NeedsEscape); }

void AppendEscaped(unsigned char iByte, std::string& ioQuoted)
{
    // The two arrays run in parallel: a byte's place in kNamed picks its letter in kLetters. The
    // terminating zero ends the loop, so a zero byte falls through to the octal form.
    static const char kNamed[] = "\a\b\t\n\v\f\r";
    static const char kLetters[] = "abtnvfr";
    for (int i = 0; kNamed[i] != '\0'; ++i)
        if (iByte == static_cast<unsigned char>(kNamed[i])) {
            ioQuoted += '\\';
            ioQuoted += kLetters[i];
            return;
        }
    if (iByte == '"' || iByte == '\\') {
        ioQuoted += '\\';
        ioQuoted += static_cast<char>(iByte);
        return;
    }
    // Three digits are written even for small values, so a digit that follows in the name cannot
    // be read as part of the escape. Byte 0xC3 (195) gives 3, 0 and 3: \303.
    ioQuoted += '\\';
    ioQuoted += static_cast<char>('0' + (iByte >> 6));
    ioQuoted += static_cast<char>('0' + ((iByte >> 3) & 7));
    ioQuoted += static_cast<char>('0' + (iByte & 7));
}

}  // namespace

std::string QuotedPath(const std::string& iPath)
{
    if (!NeedsQuotes(iPath))
        return iPath;
    std::string shown = "\"";
    for (const char c : iPath) {
        if (NeedsEscape(c))
            AppendEscaped(static_cast<unsigned char>(c), shown);
        else
            shown += c;
    }
    return shown + '"';
}

std::string DiffHeaderName(const std::string& iPrefix, const std::string& iPath)
{
    // The prefix is joined before quoting so that it ends up inside the quotes.
    const std::string name = iPrefix + iPath;
    std::string shown = QuotedPath(name);
    if (name.find(' ') != std::string::npos)
        shown += '\t';
    return shown;
}

std::string DiffPathOf(const std::string& iPath, const std::string& iRelativePath)
{
    // A relative path without "..": it names a place in the current folder.
    if (!LeavesFolder(iPath))
        return iPath;
    std::error_code error;
    const std::string realFolder = CanonicalFolder(FolderOf(iPath), error);
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!realFolder.empty() && !error) {
        // Only the folder is resolved; the base name is added as given, so a file that is itself a
        // link keeps its own name.
        const std::string beneath = PathBeneath(realFolder + BaseNameOf(iPath), current.string());
        if (!beneath.empty())
            return beneath;
    }
    return !LeavesFolder(iRelativePath) ? iRelativePath : BaseNameOf(iPath);
}

}  // namespace zorkrn_migrate
