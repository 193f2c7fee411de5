#include "game/uHashKeySeed.h"

#include <gtest/gtest.h>

#include "support/uErrors.h"

namespace app {
// The default keys are drawn from seed 0; once drawn, only that seed may be set again, so the
// tables can never mix two sets of keys.
TEST(HashKeySeed, KeepsTheDrawnKeysSeed)
{
    EXPECT_EQ(DrawHashKeySeed(), 0u);
    EXPECT_NO_THROW(SetHashKeySeed(0));
    EXPECT_THROW(SetHashKeySeed(5), EInvalidOperation);
    EXPECT_EQ(DrawHashKeySeed(), 0u);
}
}  // namespace app
