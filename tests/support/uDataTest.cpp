/*
 * Exercises an untyped container in two uses: plain items of a set byte size, copied in and
 * reached through raw pointers, and objects it owns, deletes and prints through their ToString.
 */
#include "support/uData.h"

#include <cstring>

#include <gtest/gtest.h>

namespace app {
namespace {
class TNamed final : public TDataObject {
public:
    TNamed(const char* AName, int* ADestroyed) : FName(AName), FDestroyed(ADestroyed) { }
    ~TNamed() override { ++*FDestroyed; }
    std::string ToString() const override { return FName; }

private:
    std::string FName;
    // Not owned: the counter must outlive the container, because the destructor writes through it.
    int*        FDestroyed;
};
}  // namespace

TEST(TData, PlainItemsUsePowerOfTwoSlotsAndZeroFillOnInsert)
{
    TData data;
    data.SetItemSize(3);
    data.SetClearCreated(true);
    EXPECT_EQ(data.ItemMemSize(), 4);
    // Inserting at 10 into an empty container also creates items 0 to 9, hence the count of 11;
    // SetClearCreated makes them read as zero.
    auto* item = static_cast<std::uint8_t*>(data.Insert(10));
    EXPECT_EQ(data.Count(), 11);
    for (std::int64_t i = 0; i < data.Count(); ++i)
        EXPECT_EQ(std::memcmp(data.Get(i), "\0\0\0", 3), 0) << i;
    EXPECT_EQ(item, data.Get(10));
    EXPECT_EQ(data.Get(11), nullptr);
}

TEST(TData, InsertDeleteAndToStringOfIntegers)
{
    TData data;
    data.SetItemSize(4);
    for (std::int32_t value : {1, 2, 4})
        data.Add(&value);
    const std::int32_t three = 3;
    std::memcpy(data.Insert(2), &three, 4);
    EXPECT_EQ(data.ToString(), "ItemSize: 4, ItemCount: 4, Items: 1,2,3,4");
    data.Delete(0);
    data.Delete(17);  // beyond the end: nothing
    // Deleting index 0 left 2,3,4, so swapping the ends gives 4,3,2.
    data.Swap(0, 2);
    EXPECT_EQ(data.ToString(), "ItemSize: 4, ItemCount: 3, Items: 4,3,2");
    std::int32_t first = 0;
    ASSERT_TRUE(data.GetAndDeleteFirst(&first));
    EXPECT_EQ(first, 4);
    // The item no longer counts, but its bytes are still readable through the returned pointer.
    const auto* last = static_cast<const std::int32_t*>(data.GetAndDeleteLast());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(*last, 2);
    EXPECT_EQ(data.ToString(), "ItemSize: 4, ItemCount: 1, Items: 3");
    data.Clear();
    EXPECT_EQ(data.Capacity(), 0);
    EXPECT_EQ(data.GetAndDeleteLast(), nullptr);
}

TEST(TData, OwnsItsObjects)
{
    int destroyed = 0;
    {
        TData data;
        data.AddObject(new TNamed("a", &destroyed));
        data.AddObject(new TNamed("b", &destroyed));
        data.AddObject(new TNamed("c", &destroyed));
        EXPECT_EQ(data.ToString(), "ItemSize: 8, ItemCount: 3, Items: a,b,c");
        data.Delete(1);
        EXPECT_EQ(destroyed, 1);
        // Items after the deleted one move down, so "c" goes from index 2 to 1.
        EXPECT_EQ(data.GetObject(1)->ToString(), "c");
    }
    // One from Delete, two more when the container left its scope.
    EXPECT_EQ(destroyed, 3);
}

TEST(TData, WalksByAddressAndIterator)
{
    TData data;
    data.SetItemSize(8);
    for (std::int64_t value : {10, 20, 30})
        data.Add(&value);
    std::int64_t sum = 0;
    // Next takes no position, so the container keeps it and GetFirst must start each walk.
    for (void* item = data.GetFirst(); item != nullptr; item = data.Next())
        sum += *static_cast<std::int64_t*>(item);
    EXPECT_EQ(sum, 60);
    TDataInterator iterator(data);
    std::int64_t   count = 0;
    while (iterator.HasNext())
        count += *static_cast<std::int64_t*>(iterator.Next());
    EXPECT_EQ(count, 60);
    EXPECT_EQ(iterator.Next(), nullptr);
}
}  // namespace app
