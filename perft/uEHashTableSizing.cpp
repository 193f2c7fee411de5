#include "perft/uEHashTableSizing.h"

#include <algorithm>

namespace app {
namespace uEHashTable {

THashTableSizing HashTableSizing(std::uint64_t AMemory, std::uint64_t AItemSize)
{
    THashTableSizing result;
    result.MaxItemCount     = AMemory / AItemSize;
    result.DefaultItemCount = std::min(result.MaxItemCount, AMemory / (3 * AItemSize));
    result.MaxSizeInMB      = static_cast<std::int64_t>((result.MaxItemCount * AItemSize) >> 20);
    result.DefaultSizeInMB  = static_cast<std::int64_t>((result.DefaultItemCount * AItemSize) >> 20);
    return result;
}

std::uint64_t BucketCount(std::int64_t ASizeInMB, std::uint64_t ABucketSize)
{
    return static_cast<std::uint64_t>(std::max<std::int64_t>(ASizeInMB, 0)) * 1048576 / ABucketSize;
}

std::uint64_t ActiveBucketCount(std::uint64_t AItems, std::uint64_t ASlots, std::uint64_t AAllocatedBuckets)
{
    // Divided before rounding: a count near the type's end (a tree beyond any table) must not
    // wrap around to a single bucket.
    const std::uint64_t buckets = AItems / ASlots + (AItems % ASlots != 0 ? 1 : 0);
    return std::clamp<std::uint64_t>(buckets, 1, AAllocatedBuckets);
}
}  // namespace uEHashTable
}  // namespace app
