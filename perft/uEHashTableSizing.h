#pragma once

// The perft table's sizes as arithmetic on plain numbers: the size option's limits from the
// memory the program may use, and the buckets that a size in MiB or a number of entries takes.
// Pure functions, callable from any thread.

#include <cstdint>

namespace app {
namespace uEHashTable {

// What a table of entries of one size may take: at most all the memory the program may use,
// by default a third of it; as entries and as whole MiB (rounded down).
struct THashTableSizing {
    std::uint64_t MaxItemCount     = 0;
    std::uint64_t DefaultItemCount = 0;
    std::int64_t  MaxSizeInMB      = 0;
    std::int64_t  DefaultSizeInMB  = 0;
};
// REQUIRES: AItemSize > 0.
THashTableSizing HashTableSizing(std::uint64_t AMemory, std::uint64_t AItemSize);

// The whole buckets of ABucketSize bytes in ASizeInMB MiB; none for a size of 0 or less.
// REQUIRES: ABucketSize > 0.
std::uint64_t BucketCount(std::int64_t ASizeInMB, std::uint64_t ABucketSize);
// The buckets of ASlots entries that hold AItems entries: rounded up to whole buckets and
// kept within 1 … AAllocatedBuckets. REQUIRES: ASlots > 0, AAllocatedBuckets > 0.
std::uint64_t ActiveBucketCount(std::uint64_t AItems, std::uint64_t ASlots, std::uint64_t AAllocatedBuckets);
}  // namespace uEHashTable
}  // namespace app
