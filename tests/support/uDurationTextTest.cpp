/*
 * Checks that a span in milliseconds is written in the layout chosen by a format number, with
 * decimals, padding and separators as asked.
 */
#include "support/uDurationText.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "support/uRegionalSettings.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TDurationText = TFallbackRegionalTest;
}  // namespace

TEST_F(TDurationText, Durations)
{
    struct TCase {
        std::int64_t   Milliseconds;
        int            Format;
        int            Decimals;
        bool           Padding;
        TSeparatorMode Mode;
        const char*    Text;
    };
    // Decimals are cut, not rounded, so 4 ms at two places shows .00, and padding fills up to
    // eight characters. Format 4 splits off larger units and leaves out empty ones: 400 days are 1
    // year of 365 days and 5 weeks, with no days left. Format 2 stops at 999:59:59.999.
    const TCase cases[] = {
        {59999, 0, 3, false, smFixed, "59"},
        {60000, 0, 0, false, smFixed, "1:00"},
        {3723004, 1, 2, false, smFixed, "1:02:03.00"},
        {3723004, 3, 3, false, smFixed, "01:02:03.004"},
        {5000, 1, 0, true, smFixed, "    0:05"},
        {5000, 1, 1, false, smFixed, "0:05.0"},
        {5000, 2, 0, true, smFixed, " 0:00:05"},
        {360000000, 3, 0, false, smFixed, "100:00:00"},
        {-61000, 1, 0, false, smFixed, "-1:01"},
        {90061001, 4, 3, false, smFixed, "1 day; 1:01:01.001"},
        {90061001, 4, 3, false, smRegional, "1 day;1:01:01.001"},
        {(400LL * 24 + 2) * 3600000, 4, 0, false, smFixed, "1 year; 5 weeks; 2:00:00"},
        {2LL * 86400000, 4, 0, false, smFixed, "2 days; 0:00:00"},
        {4294967295LL * 1000, 2, 3, false, smFixed, "999:59:59.999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DurationText(c.Milliseconds, c.Format, c.Decimals, c.Padding, c.Mode), c.Text);
    }
    EXPECT_EQ(FormatDuration(90061001, true), "1 day;1:01:01.001");
    // Without milliseconds the half second is dropped.
    EXPECT_EQ(FormatDuration(1500, false), "0:00:01");
}
}  // namespace app
