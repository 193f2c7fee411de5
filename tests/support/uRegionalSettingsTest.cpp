/*
 * Reads the regional settings under the C locale, which defines no grouping, and expects the
 * fallback separators and group size.
 */
#include "support/uRegionalSettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace app {
TEST(TRegionalSettings, LocaleWithoutGroupingGivesFallback)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer from getenv; the old value is needed
    // for restoring.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("LC_ALL", "C", 1);
    const TRegionalSettings settings = ReadRegionalSettings();
    if (saved != nullptr)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(settings.DecimalSeparator, ".");
    EXPECT_EQ(settings.ThousandSeparator, ",");
    EXPECT_EQ(settings.FirstGroupSize, 3);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");  // the process's own locale is untouched
}
}  // namespace app
