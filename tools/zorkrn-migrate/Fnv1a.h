// Fnv1a.h - the 64-bit FNV-1a hash of bytes, for what must hash the same
// on every machine and in every build (shards, fingerprints).
#ifndef ZORKRN_MIGRATE_FNV1A_H
#define ZORKRN_MIGRATE_FNV1A_H

#include <cstdint>
#include <string_view>

namespace zorkrn_migrate {

constexpr std::uint64_t kFnv1aStart = 14695981039346656037ULL;

// The hash iHash goes on to after iBytes.
inline std::uint64_t Fnv1a(std::string_view iBytes, std::uint64_t iHash = kFnv1aStart)
{
    for (const char byte : iBytes) {
        iHash ^= static_cast<unsigned char>(byte);
        iHash *= 1099511628211ULL;
    }
    return iHash;
}

}  // namespace zorkrn_migrate

#endif
