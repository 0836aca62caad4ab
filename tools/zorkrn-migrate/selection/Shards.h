// Shards.h - which slice of the selection a file falls in, for --shard.
#ifndef ZORKRN_MIGRATE_SHARDS_H
#define ZORKRN_MIGRATE_SHARDS_H

#include <string>

namespace zorkrn_migrate {

// The slice (0-based, of iShardCount) that a file belongs to, by its path
// relative to the PATH that selected it (its relativePath), so that the
// spelling of the PATH does not matter.
unsigned ShardOf(const std::string& iKey, unsigned iShardCount);

}  // namespace zorkrn_migrate

#endif
