#pragma once

#include <cstdint>
#include <string>

#include "support/uRegionalSettings.h"

namespace app {
// Durations as people read them. Thread safe as long as nobody changes RegionalSettings()
// meanwhile.

// Duration text of AMilliseconds. Formats: 0 seconds only below a minute, else as 1;
// 1 "[h:]m:ss"; 2 "h:mm:ss"; 3 "hh:mm:ss"; 4 "[N years; ][N weeks; ][N days; ]h:mm:ss".
// ADecimals 0 to 3 add tenths, hundredths or milliseconds.
std::string DurationText(std::int64_t AMilliseconds, int AFormat, int ADecimals, bool APadding,
                         TSeparatorMode AMode);
// The shell's duration: format 4, regional separators, milliseconds when asked:
// 90061001 → "1 day;1:01:01.001".
std::string FormatDuration(std::uint64_t AMilliseconds, bool AWithMilliseconds);
}  // namespace app
