// ExtendedAttributes.cpp - listxattr, getxattr and setxattr.
#include "output/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Makes a new file's extended attributes match those of the original it replaces. Both sets of
// names are listed first, then names found on the new file alone are removed, and the original's
// values are read and set one by one. The original is reached by path with the l-calls, which look
// at a link itself and do not follow it; the new file is reached through its descriptor.
bool NotSupported(int iErrno) { return iErrno == ENOTSUP || iErrno == ENOSYS; }

// The names, or an errno; sizes are asked for first and may grow meanwhile.
int ListNames(const std::string& iPath, int iFd, std::set<std::string>& oNames)
{
    for (;;) {
        const ssize_t size = iFd >= 0 ? flistxattr(iFd, nullptr, 0) : llistxattr(iPath.c_str(), nullptr, 0);
        if (size < 0)
            return NotSupported(errno) ? 0 : errno;
        // The extra byte keeps the buffer from being empty, since a size of 0 would ask for the
        // length again: a name added after an answer of 0 gives ERANGE and another round.
        std::vector<char> names(static_cast<std::size_t>(size) + 1);
        const ssize_t got = iFd >= 0 ? flistxattr(iFd, names.data(), names.size())
                                     : llistxattr(iPath.c_str(), names.data(), names.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return errno;
        // The names lie end to end, each closed by a NUL: "user.a" and "user.bc" take 15 bytes, so
        // start goes 0, 7, 15.
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::string name(names.data() + start);
            start += name.size() + 1;
            if (!name.empty())
                oNames.insert(name);
        }
        return 0;
    }
}

int ReadValue(const std::string& iPath, const std::string& iName, std::vector<char>& oValue)
{
    for (;;) {
        const ssize_t size = lgetxattr(iPath.c_str(), iName.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        oValue.resize(static_cast<std::size_t>(size));
        const ssize_t got = lgetxattr(iPath.c_str(), iName.c_str(), oValue.data(), oValue.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return errno;
        oValue.resize(static_cast<std::size_t>(got));
        return 0;
    }
}

bool HoldsValue(int iFd, const std::string& iName, const std::vector<char>& iValue)
{
    // One byte more than iValue, so that a longer value cannot pass as equal: against 3 bytes, a
    // held value of 4 returns 4, and one of 5 fails with ERANGE.
    std::vector<char> held(iValue.size() + 1);
    const ssize_t size = fgetxattr(iFd, iName.c_str(), held.data(), held.size());
    return size >= 0 && static_cast<std::size_t>(size) == iValue.size() &&
           std::equal(iValue.begin(), iValue.end(), held.begin());
}

}  // namespace

int CopyExtendedAttributes(const std::string& iPath, int iFd, std::string& oName)
{
    std::set<std::string> original, inherited;
    int failure = ListNames(iPath, -1, original);
    if (failure == 0)
        failure = ListNames(iPath, iFd, inherited);
    if (failure != 0)
        return failure;
    for (const std::string& name : inherited) {
        // ENODATA means the attribute is already gone, which is the result wanted.
        if (original.count(name) == 0 && fremovexattr(iFd, name.c_str()) != 0 && errno != ENODATA) {
            oName = name;
            return errno;
        }
    }
    std::vector<char> value;
    for (const std::string& name : original) {
        oName = name;
        failure = ReadValue(iPath, name, value);
        if (failure == ENODATA)
            continue;  // removed meanwhile
        if (failure != 0)
            return failure;
        // An attribute the new file already holds (a label it inherited) is
        // left alone: setting it may need a privilege that keeping it does not.
        if (inherited.count(name) != 0 && HoldsValue(iFd, name, value))
            continue;
        if (fsetxattr(iFd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    oName.clear();
    return 0;
}

}  // namespace zorkrn_migrate
