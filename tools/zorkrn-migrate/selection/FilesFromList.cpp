// FilesFromList.cpp - reading the --files-from list whole, then cutting it.
#include "selection/FilesFromList.h"

#include "FileReading.h"
#include "Messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace zorkrn_migrate {

bool ReadList(const std::string& iListPath, char iEnd, std::vector<std::string>& oLines)
{
    const bool standardInput = iListPath == "-";
    const int fd = standardInput ? STDIN_FILENO : open(iListPath.c_str(), O_RDONLY | O_CLOEXEC);
    FileText text;
    // A folder opens, but reading it fails (EISDIR) like any unreadable list.
    const int failure = fd < 0 ? errno : ReadAll(fd, text);
    if (fd >= 0 && !standardInput)
        close(fd);
    const std::string listName = standardInput ? "standard input" : iListPath;
    if (failure != 0) {
        std::fputs(SystemFailure("read", listName, failure).c_str(), stderr);
        return false;
    }
    const std::string_view list(text._Bytes.get(), text._Size);
    // No name holds a NUL: such a list is one of names that end with it.
    if (iEnd != '\0' && list.find('\0') != std::string_view::npos) {
        PrintError("the list " + listName +
                   " holds a NUL byte: for names that end with NUL (git ls-files -z, "
                   "find -print0) give -0");
        return false;
    }
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(iEnd, start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            oLines.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

}  // namespace zorkrn_migrate
