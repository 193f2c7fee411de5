#include "protocols/search/uDrawManager.h"

#include <gtest/gtest.h>

#include "engine/analysis/uETypes.h"

namespace app {
TEST(TDrawManager, OfferDivisorByDeficit)
{
    const std::pair<int, std::uint32_t> cases[] = {
        {-300, 5000}, {0, 5000},    {499, 5000},  {500, 300},  {749, 300},  {750, 50},
        {899, 50},    {900, 7},     {950, 7},     {1099, 7},   {1100, 13},  {1200, 13},
        {1249, 13},   {1250, 20},   {1749, 20},   {1750, 50},  {2499, 50},  {2500, 250},
        {4999, 250},  {5000, 1000}, {32767, 1000},
    };
    for (auto [deficit, divisor] : cases)
        EXPECT_EQ(TDrawManager::OfferDivisor(deficit), divisor) << deficit;
}

TEST(TDrawManager, ScoreAboveContemptRefuses)
{
    TDrawManager draws;
    draws.Update(-2000);
    EXPECT_TRUE(draws.AcceptDraw());
    draws.Update(1);  // contempt 0
    EXPECT_FALSE(draws.AcceptDraw());
    EXPECT_FALSE(draws.OfferDraw());
    draws.SetContemptValue(50);
    draws.Update(50);
    EXPECT_TRUE(draws.AcceptDraw());
    draws.Update(cNoScore);  // no score changes nothing
    EXPECT_TRUE(draws.AcceptDraw());
    draws.Clear();
    EXPECT_FALSE(draws.AcceptDraw());
    EXPECT_FALSE(draws.OfferDraw());
}

TEST(TDrawManager, OffersWhenTheDrawHitsZero)
{
    // The same seed in a second generator predicts every draw of the manager.
    TDrawManager draws;
    draws.RandomGenerator().SetSeed(12345);
    TVyRandomGenerator reference;
    reference.SetSeed(12345);
    int offers = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::int16_t score = i % 2 == 0 ? -950 : -1200;
        draws.Update(score);
        const bool expected = reference.RangeU4(score == -950 ? 6 : 12) == 0;
        ASSERT_EQ(draws.OfferDraw(), expected) << i;
        ASSERT_TRUE(draws.AcceptDraw());
        offers += expected;
    }
    // about 1000 / 7 + 1000 / 13 ≈ 220 offers in 2000 updates
    EXPECT_GT(offers, 150);
    EXPECT_LT(offers, 300);
}
}  // namespace app
