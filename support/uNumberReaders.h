#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {
// Readers that turn number texts back into numbers. Thread safe as long as nobody changes
// RegionalSettings() meanwhile.

// A whole float text with "." decimals (ARegional: the regional separators, grouping allowed);
// false and AValue untouched when the text is not one.
bool ReadFloat(const std::string& AText, double& AValue, bool ARegional = false);

// Skips blanks and tabs, reads a run of "+"/"-" (each "-" flips the sign) and decimal digits;
// APosition moves past what was read; no digits give 0. A number beyond the 64-bit range gives
// the nearest end of the range.
std::int64_t ReadInteger(const std::string& AText, std::size_t& APosition);
// The same for an unsigned number, up to the largest 64-bit value; a "-" gives the two's
// complement.
std::uint64_t ReadUnsignedInteger(const std::string& AText, std::size_t& APosition);
}  // namespace app
