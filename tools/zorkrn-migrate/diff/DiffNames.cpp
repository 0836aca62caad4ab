// DiffNames.cpp - quoted names and names relative to the current folder.
#include "DiffNames.h"

#include "PathNames.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zorkrn_migrate {

namespace {

// A byte that a quoted name shows as an escape.
bool NeedsEscape(char iChar)
{
    const unsigned char byte = static_cast<unsigned char>(iChar);
    return iChar == '"' || iChar == '\\' || byte < 0x20 || byte >= 0x7f;
}

bool NeedsQuotes(const std::string& iPath) { return std::any_of(iPath.begin(), iPath.end(), NeedsEscape); }

void AppendEscaped(unsigned char iByte, std::string& ioQuoted)
{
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
    ioQuoted += '\\';
    ioQuoted += static_cast<char>('0' + (iByte >> 6));
    ioQuoted += static_cast<char>('0' + ((iByte >> 3) & 7));
    ioQuoted += static_cast<char>('0' + (iByte & 7));
}

// Relative, and no ".." component: the path names a place in the current folder.
bool StaysInCurrentFolder(const std::string& iPath)
{
    if (iPath.empty() || iPath[0] == '/')
        return false;
    const std::string slashed = "/" + iPath + "/";
    return slashed.find("/../") == std::string::npos;
}

// The real path of iPath's folder joined with its name; empty if unknown.
std::string RealPath(const std::string& iPath)
{
    char buffer[PATH_MAX];
    if (!realpath(FolderOf(iPath).c_str(), buffer))
        return "";
    return Joined(buffer, BaseNameOf(iPath));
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
    const std::string name = iPrefix + iPath;
    std::string shown = QuotedPath(name);
    if (name.find(' ') != std::string::npos)
        shown += '\t';
    return shown;
}

std::string DiffPathOf(const std::string& iPath, const std::string& iRelativePath)
{
    if (StaysInCurrentFolder(iPath))
        return iPath;
    char current[PATH_MAX];
    const std::string real = RealPath(iPath);
    if (!real.empty() && getcwd(current, sizeof current)) {
        const std::string folder = current;
        if (folder == "/")
            return real.substr(1);
        if (real.compare(0, folder.size(), folder) == 0 && real.size() > folder.size() &&
            real[folder.size()] == '/')
            return real.substr(folder.size() + 1);
    }
    return StaysInCurrentFolder(iRelativePath) ? iRelativePath : BaseNameOf(iPath);
}

}  // namespace zorkrn_migrate
