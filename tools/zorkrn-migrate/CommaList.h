// CommaList.h - the names of an option's comma-separated list.
#ifndef ZORKRN_MIGRATE_COMMALIST_H
#define ZORKRN_MIGRATE_COMMALIST_H

#include <string>
#include <vector>

namespace zorkrn_migrate {

// "a,b" gives a and b; "" gives one empty name, "a," an empty name after a,
// so that the callers can name the empty one in their usage errors.
inline std::vector<std::string> CommaSeparated(const std::string& iList)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = iList.find(',', begin);
        names.push_back(iList.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return names;
        begin = end + 1;
    }
}

}  // namespace zorkrn_migrate

#endif
