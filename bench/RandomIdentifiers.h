// RandomIdentifiers.h - deterministic identifier-like words for the lookup
// benchmarks, and the callbacks of a table of plain ZORStrings.
#ifndef ZORKRN_BENCH_RANDOMIDENTIFIERS_H
#define ZORKRN_BENCH_RANDOMIDENTIFIERS_H

#include "ZORString.h"

#include <random>
#include <string>
#include <vector>

namespace bench {

// iCount words of iShortest to iLongest keyword characters, the same for
// the same seed.
inline std::vector<std::string> RandomIdentifiers(int iCount, unsigned iSeed, unsigned iShortest,
                                                  unsigned iLongest)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::mt19937 random(iSeed);
    std::vector<std::string> words;
    while (static_cast<int>(words.size()) < iCount) {
        std::string word(iShortest + random() % (iLongest - iShortest + 1), ' ');
        for (char& c : word)
            c = kChars[random() % 63];
        words.push_back(word);
    }
    return words;
}

inline unsigned int HashString(void* iObj) { return static_cast<ZORString*>(iObj)->ComputeHashKey(); }

inline int CompareStrings(void* iObj1, void* iObj2)
{
    return *static_cast<ZORString*>(iObj1) == *static_cast<ZORString*>(iObj2);
}

}  // namespace bench

#endif
