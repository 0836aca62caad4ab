// TreeIndex.cpp - the files under the PATHs, and #include lines.
#include "audit/TreeIndex.h"

#include "PathNames.h"
#include "audit/CodeChars.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// Collects the files below given folders so that one can be found by the end of its path, and
// picks #include lines out of raw text. AddFolder hands each regular file it meets to AddFile,
// which stores the path and maps its base name to its index. FindPathEnding narrows by base name
// before it compares endings, so it finds only files added before the call. IncludeLines and
// IncludedNameAt both rely on ReadInclude, which looks at one line and knows nothing of comments
// or string literals around it.
bool IsBlank(char iChar) { return iChar == ' ' || iChar == '\t'; }

// The ending must be the whole path or follow a slash, so "x.inc" does not match "src/ax.inc".
bool EndsAtSlash(const std::string& iPath, std::string_view iName)
{
    if (iPath.size() < iName.size() || iPath.compare(iPath.size() - iName.size(), iName.size(), iName) != 0)
        return false;
    return iPath.size() == iName.size() || iPath[iPath.size() - iName.size() - 1] == '/';
}

// At iAt, the start of a line: the name of an #include there and its
// column, or false.
bool ReadInclude(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oNameAt,
                 std::string& oName)
{
    std::size_t at = iAt;
    while (at < iSize && IsBlank(iText[at]))
        ++at;
    if (at >= iSize || iText[at] != '#')
        return false;
    ++at;
    while (at < iSize && IsBlank(iText[at]))
        ++at;
    std::size_t word = at;
    while (word < iSize && (std::isalpha(static_cast<unsigned char>(iText[word])) || iText[word] == '_'))
        ++word;
    // The word is taken whole before it is compared, so "#includes" is no match.
    const std::string_view directive(iText + at, word - at);
    if (directive != "include" && directive != "include_next" && directive != "import")
        return false;
    while (word < iSize && IsBlank(iText[word]))
        ++word;
    if (word >= iSize || (iText[word] != '"' && iText[word] != '<'))
        return false;
    const char close = iText[word] == '"' ? '"' : '>';
    std::size_t end = word + 1;
    // The search for the closing mark stops at the newline, so an unclosed name is refused instead
    // of running into the next line.
    while (end < iSize && iText[end] != close && iText[end] != '\n')
        ++end;
    if (end >= iSize || iText[end] != close)
        return false;
    oNameAt = word + 1;
    oName.assign(iText + word + 1, end - word - 1);
    return true;
}

}  // namespace

void TreeIndex::AddFile(const std::string& iPath)
{
    // The index is taken before push_back, when the size is still the position the new path will
    // get.
    _ByBaseName.emplace(BaseNameOf(iPath), _Paths.size());
    _Paths.push_back(NormalPath(iPath));
}

void TreeIndex::AddFolder(const std::string& iFolder)
{
    std::vector<std::string> folders{iFolder};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        DIR* const listing = opendir(folder.c_str());
        if (listing == nullptr)
            continue;
        while (const dirent* entry = readdir(listing)) {
            const char* const name = entry->d_name;
            // Following "." or ".." would keep the walk from ending.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strcmp(name, ".git") == 0)
                continue;
            const std::string path = Joined(folder, name);
            unsigned char type = entry->d_type;
            struct stat status;
            // Some file systems do not tell the type: lstat does, without following a link.
            if (type == DT_UNKNOWN && lstat(path.c_str(), &status) == 0)
                type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
            // A symbolic link is neither DT_DIR nor DT_REG, so it is dropped here and cannot lead
            // the walk into a cycle.
            if (type == DT_DIR)
                folders.push_back(path);
            else if (type == DT_REG)
                AddFile(path);
        }
        closedir(listing);
    }
}

const std::string* TreeIndex::FindPathEnding(std::string_view iName, const std::string& iNear) const
{
    const std::string baseName = BaseNameOf(iName);
    if (baseName.empty())
        return nullptr;
    const auto range = _ByBaseName.equal_range(baseName);
    if (range.first == range.second)
        return nullptr;  // most names of system headers: no path to make
    // The stored paths went through NormalPath, so this one must too for the equality test below
    // to hold.
    const std::string near = iNear.empty() ? "" : NormalPath(Joined(iNear, std::string(iName)));
    const std::string* found = nullptr;
    // The first match is only remembered, since the file at iNear may come later in the range. The
    // result points into _Paths, so a later AddFile may invalidate it.
    for (auto named = range.first; named != range.second; ++named) {
        const std::string& path = _Paths[named->second];
        if (!near.empty() && path == near)
            return &path;
        if (found == nullptr && EndsAtSlash(path, iName))
            found = &path;
    }
    return found;
}

std::vector<IncludeLine> IncludeLines(const char* iText, std::size_t iSize)
{
    std::vector<IncludeLine> includes;
    std::size_t line = 1;
    std::size_t counted = 0;  // the newlines before it are counted in line
    for (const char* hash = static_cast<const char*>(std::memchr(iText, '#', iSize)); hash != nullptr;) {
        const std::size_t at = static_cast<std::size_t>(hash - iText);
        std::size_t lineStart = at;
        while (lineStart > 0 && IsBlank(iText[lineStart - 1]))
            --lineStart;
        std::size_t nameAt = 0;
        std::string name;
        if ((lineStart == 0 || iText[lineStart - 1] == '\n') &&
            ReadInclude(iText, iSize, lineStart, nameAt, name)) {
            // Newlines are counted only from the last #include found, so no stretch of text is
            // counted twice.
            line += CountNewlines(iText + counted, iText + lineStart);
            counted = lineStart;
            // Columns are 1-based: with two blanks before #include "x", the name is at offset 12
            // and its column is 13.
            includes.push_back(IncludeLine{line, nameAt - lineStart + 1, name});
        }
        const std::size_t next = at + 1;
        hash =
            next < iSize ? static_cast<const char*>(std::memchr(iText + next, '#', iSize - next)) : nullptr;
    }
    return includes;
}

bool IncludedNameAt(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oNameAt,
                    std::string& oName)
{
    std::size_t lineStart = iAt;
    while (lineStart > 0 && iText[lineStart - 1] != '\n')
        --lineStart;
    // The closing quote lies outside the name, and an empty name holds no position. The outputs
    // may be set even when the result is false.
    return ReadInclude(iText, iSize, lineStart, oNameAt, oName) && iAt >= oNameAt &&
           iAt < oNameAt + oName.size();
}

}  // namespace zorkrn_migrate
