// Shards.cpp - a file's slice, from a hash of its relative path.
#include "selection/Shards.h"

#include "Fnv1a.h"

#include <cstdint>

namespace zorkrn_migrate {

unsigned ShardOf(const std::string& iKey, unsigned iShardCount)
{
    std::uint64_t hash = Fnv1a(iKey);
    // FNV-1a's low bits are weak (its lowest is the parity of the odd bytes):
    // a finalising mix spreads every input bit over the whole word.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<unsigned>(hash % iShardCount);
}

}  // namespace zorkrn_migrate
