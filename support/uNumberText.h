#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "support/uRegionalSettings.h"

namespace app {
// Numbers and byte sizes as people read them, in the fixed or the regional form. Thread safe as
// long as nobody changes RegionalSettings() meanwhile.

// Display number: AValue holds ADecimals decimal places; a negative ADecimals shows up to
// that many and drops trailing zeros. 1234567 → "1,234,567"; 150 with -2 → "1.5".
std::string DisplayNumber(std::int64_t AValue, int ADecimals = 0,
                          TSeparatorMode AMode = smRegional, int ABase = 10);
std::string DisplayNumber(std::uint64_t AValue, int ADecimals = 0,
                          TSeparatorMode AMode = smRegional, int ABase = 10);

// Regional display numbers for tables and messages.
std::string FormatDisplayNumber(std::int64_t AValue);
std::string FormatDisplayNumber(std::uint64_t AValue);
template <std::integral T>
std::string FormatDisplayNumber(T AValue)
{
    if constexpr (std::is_signed_v<T>)
        return FormatDisplayNumber(static_cast<std::int64_t>(AValue));
    else
        return FormatDisplayNumber(static_cast<std::uint64_t>(AValue));
}
// AValue rounded to ADecimals places (half away from zero) and shown with exactly that many
// decimals: (12.345, 2) → "12.35"; a negative ADecimals drops trailing zeros.
std::string FormatDisplayNumber(double AValue, int ADecimals);

// The last AWidth digits of AValue, padded with leading zeros.
std::string ZeroPadded(std::uint64_t AValue, int AWidth);

enum TExponentMode : std::uint8_t { emAutomatic, emAlways, emNever };
// AValue rounded to ASignificantDigits digits, at most AMaxDecimals decimals (cut, not
// rounded), no trailing zeros; the exponent form "12345e-9" always, never, or when the
// number of integer digits is below -10 or above 10. "NAN", "INF", "-INF".
std::string FloatText(double AValue, int ASignificantDigits, int AMaxDecimals,
                      TExponentMode AExponentMode = emAutomatic);
// Shortest general form with at most ASignificantDigits digits and the regional decimal
// separator: 0.25 → "0.25", 1e-7 → "1e-07".
std::string FormatGeneral(double AValue, int ASignificantDigits = 15);
// General floating-point text: the shortest text that reads back as AValue. With AGrouping the
// regional decimal separator, thousand separator (groups above 1 digit) and leading-zero rule.
std::string GeneralFloatText(double AValue, bool AGrouping);

// "0 bytes", "1 byte", "1,023 bytes", "1.5 KiB", "10 KiB", "1,024 KiB", "1 MiB" … "EiB".
std::string ByteSizeText(std::uint64_t AByteCount, TSeparatorMode AMode);
std::string FormatByteSize(std::uint64_t AByteCount);  // regional
// "999,999", "1,000 k", "1,000 M", "1 G", "1 T" …
std::string DecimalUnitText(std::uint64_t AValue, TSeparatorMode AMode);
}  // namespace app
