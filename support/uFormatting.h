#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {
// Numbers, byte sizes, durations and short texts for people, and the few readers that turn
// such texts back into numbers. Files and protocols use the fixed forms ("." decimals, no
// grouping); what a user sees uses the regional settings. All functions are thread safe as
// long as nobody changes RegionalSettings() meanwhile.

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

// "0 bytes", "1 byte", "1,023 bytes", "1.5 KiB", "10 KiB", "1,024 KiB", "1 MiB" … "EiB".
std::string ByteSizeText(std::uint64_t AByteCount, TSeparatorMode AMode);
std::string FormatByteSize(std::uint64_t AByteCount);  // regional
// "999,999", "1,000 k", "1,000 M", "1 G", "1 T" …
std::string DecimalUnitText(std::uint64_t AValue, TSeparatorMode AMode);

// Duration text of AMilliseconds. Formats: 0 seconds only below a minute, else as 1;
// 1 "[h:]m:ss"; 2 "h:mm:ss"; 3 "hh:mm:ss"; 4 "[N years; ][N weeks; ][N days; ]h:mm:ss".
// ADecimals 0 to 3 add tenths, hundredths or milliseconds.
std::string DurationText(std::int64_t AMilliseconds, int AFormat, int ADecimals, bool APadding,
                         TSeparatorMode AMode);
// The shell's duration: format 4, regional separators, milliseconds when asked:
// 90061001 → "1 day;1:01:01.001".
std::string FormatDuration(std::uint64_t AMilliseconds, bool AWithMilliseconds);

// "2024-01-31"
std::string DateText(int AYear, int AMonth, int ADay);

// A local date and time as days since 30 December 1899 with the time of day as the fraction,
// the form settings files and the readers below exchange; 0 stands for "no date". A negative
// value counts days before 1899 and keeps its time of day as a positive fraction.
using TDateTime                         = double;
constexpr std::int64_t cMillisecondsPerDay = 86400000;

// The day of a calendar date (year 1 … 9999); 0 when the date does not exist.
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
// The fraction of a day.
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond);
struct TDateTimeParts {
    int Year        = 1899;
    int Month       = 12;
    int Day         = 30;
    int Hour        = 0;
    int Minute      = 0;
    int Second      = 0;
    int Millisecond = 0;
};
// Rounded to the millisecond (a time that rounds up to midnight is the next day's).
TDateTimeParts DecodeDateTime(TDateTime AValue);
TDateTime      Now();  // the local time

// Time of day of AValue's fraction: "hh:mm:ss" with min(ADigits, 3) decimals and further
// digits of the fraction (cut) up to 6; regional mode: the locale's time form (strftime "%X").
std::string TimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode);
// "" for 0; "yyyy-mm-dd"; regional mode: the locale's date form (strftime "%x").
std::string DateText(TDateTime AValue, TSeparatorMode AMode);
// "" for 0; date, blank, time; regional mode: "%x %X". A regional text that cannot be made
// (a date beyond the calendar functions) is "unknown".
std::string DateTimeText(TDateTime AValue, int ADigits, TSeparatorMode AMode);

// Date reader. By the first separator: "/" month, day, year; "-" or ":" year, month, day;
// "." day, month, year; 6 digits yymmdd (the latest such year not after this one), 8 digits
// yyyymmdd. A month above 50 counts 50 less; month and day 0 mean 1 January; an impossible
// date gives 0. ARegional reads the locale's date form instead.
TDateTime ReadDate(const std::string& AText, bool ARegional = false);
// Milliseconds, read from the right: digits after the last "." or "," are tenths, hundredths
// and thousandths; then seconds, and each ":" moves on to minutes and hours. Reading stops once
// the value passes 100,000,000. ARegional reads the locale's time form instead.
std::int64_t ReadTime(const std::string& AText, bool ARegional = false);
// The text up to the first blank is the date, the rest the time; 0 when the date is impossible.
TDateTime ReadDateTime(const std::string& AText, bool ARegional = false);
// The same, false when the date is impossible: told apart from a time on day 0
// ("1899-12-30 12:00:00" is 0.5).
bool TryReadDateTime(const std::string& AText, TDateTime& AValue, bool ARegional = false);
// A whole float text with "." decimals (ARegional: the regional separators, grouping allowed);
// false and AValue untouched when the text is not one.
bool ReadFloat(const std::string& AText, double& AValue, bool ARegional = false);

// General floating-point text: the shortest text that reads back as AValue. With AGrouping the
// regional decimal separator, thousand separator (groups above 1 digit) and leading-zero rule.
std::string GeneralFloatText(double AValue, bool AGrouping);

// Skips blanks and tabs, reads a run of "+"/"-" (each "-" flips the sign) and decimal digits;
// APosition moves past what was read; no digits give 0. A number beyond the 64-bit range gives
// the nearest end of the range.
std::int64_t ReadInteger(const std::string& AText, std::size_t& APosition);
// The same for an unsigned number, up to the largest 64-bit value; a "-" gives the two's
// complement.
std::uint64_t ReadUnsignedInteger(const std::string& AText, std::size_t& APosition);

// "%1", "%2" … replaced by the argument of that number in single quotes, in one pass.
std::string FormatPlaceholders(const std::string& AFormat,
                               const std::vector<std::string>& AArguments);

// One-line escaping: control characters as "\a" "\b" "\t" "\n" "\v" "\f" "\r" "\e", "\\" for
// a backslash. Other characters stay when AKeepOther; otherwise a code point of 256 or more
// becomes "\uXXXX" and the rest "\ooo" (octal).
std::string EscapeText(const std::string& AText, bool AKeepOther = true);
std::string UnescapeText(const std::string& AText);

// Small text utilities
std::string Trim(const std::string& AText);  // blanks, no-break spaces, tabs, line breaks, NUL
std::string QuotedStr(const std::string& AText);        // 'text'
std::string DoubleQuotedStr(const std::string& AText);  // "text"
// An input token as an error message echoes it: whole up to cEchoedTokenLength characters (UTF-8
// code points), else its first cEchoedTokenLength characters and "…", so that a huge word typed or
// piped in never comes back in full. Control characters are escaped (EscapeControlCharacters).
constexpr std::size_t cEchoedTokenLength = 100;
std::string           EchoedToken(const std::string& AToken);
std::string Plural(std::int64_t ACount);                // "s" unless the count is 1
std::string FirstUpper(const std::string& AText);       // "fATAL" → "Fatal" (ASCII)
std::string PadLeft(const std::string& AText, std::size_t AWidth, char AFill = ' ');
std::string PadRight(const std::string& AText, std::size_t AWidth, char AFill = ' ');
std::string PadBoth(const std::string& AText, std::size_t AWidth, char AFill = ' ');
// "FileVersion" → "File Version", "EMail" → "E Mail", "a_b" → "a b".
std::string IdentifierToWords(const std::string& AIdentifier);
bool        SameText(const std::string& A, const std::string& B);  // ASCII case-insensitive
std::string LowerCase(const std::string& AText);                  // ASCII
std::string UpperCase(const std::string& AText);                  // ASCII
// One character in lower case (ASCII), for comparisons that must not allocate.
constexpr char LowerCaseChar(char AChar)
{
    return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar;
}
// The first position from APosition on that holds neither a blank nor a tab (the text's size
// when there is none).
std::size_t FirstNonBlank(const std::string& AText, std::size_t APosition);

// Prefixes of logged input and output lines.
inline const std::string cInputLogPrefix  = "<\u2013: ";
inline const std::string cOutputLogPrefix = "\u2013>: ";

// Name matching with "*" masks: an empty mask matches nothing, "*" everything, "*x*" names
// that contain x, "x*" names that begin with x, "*x" names that end with x, and any other mask
// only the same name (case-sensitive). A mask with a "." matches the parts before and after
// the last "." of mask and name separately ("*.ini" matches "a.ini", not "a.ini.bak").
bool MatchesMask(const std::string& AName, const std::string& AMask);
// Natural order of file names: runs of digits compared by value ("a2" before "a10"), other
// characters without regard to ASCII case; a total order (ties broken byte by byte).
int  CompareFileNamesNaturally(const std::string& A, const std::string& B);
// h := h × 31 + byte, 32-bit.
std::uint32_t TextHash(const std::string& AText);
// The part from APosition up to the next ASeparator (or the end); APosition moves past the
// separator, to AText.size() + 1 after the last part.
std::string NextPart(const std::string& AText, char ASeparator, std::size_t& APosition);
// Every part, empty ones included: "a,,b" → "a", "", "b"; "" → one empty part.
std::vector<std::string> SplitText(const std::string& AText, char ASeparator);
// The line from APosition up to CR, LF or CR LF; APosition moves past the break. False at the
// end of the text.
bool ReadLine(const std::string& AText, std::size_t& APosition, std::string& ALine);

// Small arithmetic
std::int64_t  RoundHalfAway(double AValue);
std::uint64_t RoundToUInt64(double AValue);  // clamped to 0 … 2^64 − 1
// (A + B div 2) div B without overflow. REQUIRES: B > 0.
std::uint64_t DivRound(std::uint64_t A, std::uint64_t B);
// The quotient rounded half away from zero. REQUIRES: B ≠ 0.
std::int64_t DivRound(std::int64_t A, std::int64_t B);
// AValue limited to ALow … AHigh; ALow wins when the bounds cross.
template <typename T>
constexpr T Clamp(T AValue, T ALow, T AHigh)
{
    return AValue > AHigh ? (ALow > AHigh ? ALow : AHigh) : AValue < ALow ? ALow : AValue;
}
}  // namespace app
