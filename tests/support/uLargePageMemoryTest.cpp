#include "support/uLargePageMemory.h"

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

namespace app {
namespace {

// A block starts on a huge page, reads as zeros, takes written bytes, and reads as zeros again
// once discarded; a moved block leaves nothing behind to release twice.
TEST(TLargePageBlock, ZeroFilledAlignedDiscardableAndMovable)
{
    constexpr std::size_t cSize = TLargePageBlock::cHugePageSize + 100;
    TLargePageBlock       block(cSize);
    ASSERT_NE(block.Data(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % TLargePageBlock::cHugePageSize, 0U);
    EXPECT_EQ(block.MappedSize(), 2 * TLargePageBlock::cHugePageSize);
    EXPECT_EQ(block.Data()[0], 0);
    EXPECT_EQ(block.Data()[cSize - 1], 0);

    block.Data()[0]         = 7;
    block.Data()[cSize - 1] = 9;
    block.AdviseHugePages(1);  // advice only: the bytes stay
    EXPECT_EQ(block.Data()[0], 7);
    block.Discard();
    EXPECT_EQ(block.Data()[0], 0);
    EXPECT_EQ(block.Data()[cSize - 1], 0);

    TLargePageBlock moved(std::move(block));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(block.MappedSize(), 0U);
    ASSERT_NE(moved.Data(), nullptr);
    moved.Data()[1] = 1;
    moved.Release();
    EXPECT_EQ(moved.Data(), nullptr);
    moved.Discard();  // without a block: nothing to do
}
}  // namespace
}  // namespace app
