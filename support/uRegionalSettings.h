#pragma once

#include <cstdint>
#include <string>

namespace app {
// The separators of numbers, times and lists that texts for people use. Files and protocols use
// the fixed forms ("." decimals, no grouping); what a user sees uses the regional settings.
// Read once on first use; tests may assign them (before any other thread formats).

// Which separators a formatting operation uses.
enum TSeparatorMode : std::uint8_t {
    smNone,      // no grouping, "." decimals
    smFixed,     // "," thousands in groups of 3, "." decimals
    smRegional,  // the user's regional settings
};

struct TRegionalSettings {
    std::string DecimalSeparator     = ".";
    std::string ThousandSeparator    = ",";
    int         FirstGroupSize       = 3;
    int         SecondGroupSize      = 0;  // grouping of fractional digits; 0 = none
    std::string NegativeSign         = "-";
    std::string PositiveSign         = "+";
    int         NegativeNumberFormat = 1;  // 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -"
    int         LeadingZero          = 1;  // 1 = "0.5", otherwise ".5"
    std::string ListSeparator        = ";";
    std::string TimeSeparator        = ":";
};

// The settings used when the locale gives none (the C/POSIX locale does not group digits).
TRegionalSettings FallbackRegionalSettings();
// The numeric conventions of the environment's locale (LC_NUMERIC / LANG), read without
// touching the process's global locale; the fallback where the locale defines no grouping.
TRegionalSettings ReadRegionalSettings();
// The process-wide settings, read once on first use. Tests may assign them (before any
// other thread formats) to make results independent of the machine.
TRegionalSettings& RegionalSettings();
}  // namespace app
