#include "perft/uEHashTableSizing.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace app {
namespace uEHashTable {
namespace {
constexpr std::uint64_t cMiB = 1048576;
constexpr std::uint64_t cGiB = 1024 * cMiB;

TEST(THashTableSizing, LimitsAreTheMemoryAndAThirdOfItInWholeMegabytes)
{
    struct TCase {
        std::uint64_t Memory;
        std::uint64_t ItemSize;
        THashTableSizing Expected;
    };
    const TCase cases[] = {
        // 24 GiB is not a whole number of 20-byte entries: 16 bytes are left over, so the
        // largest size falls just short of 24,576 MiB.
        {24 * cGiB, 20, {1288490188, 429496729, 24575, 8191}},
        {3 * cGiB, 64, {50331648, 16777216, 3072, 1024}},
        // Less than a megabyte of entries rounds down to no size at all.
        {cMiB, 20, {52428, 17476, 0, 0}},
        {0, 20, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Memory) + " bytes of " + std::to_string(c.ItemSize) + "-byte entries");
        const THashTableSizing sizing = HashTableSizing(c.Memory, c.ItemSize);
        EXPECT_EQ(sizing.MaxItemCount, c.Expected.MaxItemCount);
        EXPECT_EQ(sizing.DefaultItemCount, c.Expected.DefaultItemCount);
        EXPECT_EQ(sizing.MaxSizeInMB, c.Expected.MaxSizeInMB);
        EXPECT_EQ(sizing.DefaultSizeInMB, c.Expected.DefaultSizeInMB);
    }
}

TEST(THashTableSizing, BucketsOfASizeAndOfANumberOfEntries)
{
    EXPECT_EQ(BucketCount(16, 64), 16 * cMiB / 64);
    EXPECT_EQ(BucketCount(1, 96), 10922U);  // whole buckets only
    EXPECT_EQ(BucketCount(0, 64), 0U);
    EXPECT_EQ(BucketCount(-1, 64), 0U);

    struct TCase {
        std::uint64_t Items;
        std::uint64_t Allocated;
        std::uint64_t Expected;
    };
    const TCase cases[] = {
        {3, 100, 1},   {4, 100, 2},    {299, 100, 100}, {301, 100, 100}, {0, 100, 1},
        // A tree beyond any table asks for more entries than there are numbers: all buckets.
        {std::numeric_limits<std::uint64_t>::max(), 100, 100},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ActiveBucketCount(c.Items, 3, c.Allocated), c.Expected) << c.Items << " entries";
}
}  // namespace
}  // namespace uEHashTable
}  // namespace app
