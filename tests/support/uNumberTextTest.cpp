/*
 * Checks how numbers become text for display: grouped integers, byte sizes, decimal units and
 * floating-point values. Separators, sign form and leading zero come from the shared
 * RegionalSettings, which some tests change before calling the functions, so the same call can
 * give another text in another test. The fixed mode ignores these settings, and the plain
 * floating-point form keeps its point, so it can be read back.
 */
#include "support/uNumberText.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/uNumberReaders.h"
#include "support/uRegionalSettings.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
using TNumberText = TFallbackRegionalTest;
}  // namespace

TEST_F(TNumberText, DisplayNumber)
{
    struct TCase {
        std::int64_t   Value;
        int            Decimals;
        TSeparatorMode Mode;
        int            Base;
        const char*    Text;
    };
    // The value is a whole number scaled by the decimals: 123456 with 2 is 1234.56. Negative
    // decimals mean at most that many, with trailing zeros cut, so 150 with -2 gives 1.5 and 100
    // gives 1. The smallest 64-bit value is here because its magnitude does not fit the signed
    // type and plain negation would overflow.
    const TCase cases[] = {
        {1234567, 0, smFixed, 10, "1,234,567"},
        {150, -2, smFixed, 10, "1.5"},
        {100, -2, smFixed, 10, "1"},
        {0, 2, smFixed, 10, "0.00"},
        {5, 2, smFixed, 10, "0.05"},
        {-1234, 0, smFixed, 10, "-1,234"},
        {-1234, 0, smRegional, 10, "-1,234"},
        {1234, 0, smNone, 10, "1234"},
        {123456, 2, smNone, 10, "1234.56"},
        {255, 0, smNone, 16, "FF"},
        {12345678, 4, smFixed, 10, "1,234.567,8"},  // fixed mode groups decimals too
        {999, 0, smFixed, 10, "999"},
        {std::numeric_limits<std::int64_t>::min(), 0, smFixed, 10, "-9,223,372,036,854,775,808"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DisplayNumber(c.Value, c.Decimals, c.Mode, c.Base), c.Text);
    }
    EXPECT_EQ(DisplayNumber(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatDisplayNumber(5), "5");
    EXPECT_EQ(FormatDisplayNumber(-1234), "-1,234");
    EXPECT_EQ(FormatDisplayNumber(1000u), "1,000");
    EXPECT_EQ(FormatDisplayNumber(std::uint64_t {1234567}), "1,234,567");
    EXPECT_EQ(FormatDisplayNumber(3.14159, 2), "3.14");
    // Halves go away from zero on both sides, unlike a printf rounding to even, which would give 2
    // and -2.
    EXPECT_EQ(FormatDisplayNumber(2.5, 0), "3");
    EXPECT_EQ(FormatDisplayNumber(-2.5, 0), "-3");
    EXPECT_EQ(FormatDisplayNumber(0.5, -2), "0.5");
    EXPECT_EQ(FormatDisplayNumber(1234.5, 2), "1,234.50");
    // The width is exact: a longer number loses its leading digits.
    EXPECT_EQ(ZeroPadded(12345, 4), "2345");
    EXPECT_EQ(ZeroPadded(7, 3), "007");
}

TEST_F(TNumberText, RegionalSeparatorsAndSigns)
{
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = ".";
    EXPECT_EQ(DisplayNumber(std::int64_t {1234567}, 2), "12.345,67");
    EXPECT_EQ(FormatGeneral(0.25), "0,25");
    // The index is the NegativeNumberFormat that gives the text, so the order of the entries
    // matters.
    const char* signs[] = {"(1.234)", "-1.234", "- 1.234", "1.234-", "1.234 -"};
    for (int format = 0; format <= 4; ++format) {
        RegionalSettings().NegativeNumberFormat = format;
        EXPECT_EQ(FormatDisplayNumber(-1234), signs[format]);
    }
    // Without the leading zero the regional text starts at the separator, but the padding zero
    // after it stays: 5 with two decimals is ,05 and not ,5.
    RegionalSettings().LeadingZero = 0;
    EXPECT_EQ(DisplayNumber(std::int64_t {5}, 2), ",05");
    EXPECT_EQ(DisplayNumber(std::int64_t {5}, 2, smFixed), "0.05");
}

TEST_F(TNumberText, ByteSizes)
{
    struct TCase {
        std::uint64_t Bytes;
        const char*   Text;
    };
    // The unit is chosen before rounding: 1048575 bytes are still below 1 MiB, and 1023.999 KiB
    // rounds to 1,024 KiB. At most two decimals are kept and trailing zeros are cut, so 1100 /
    // 1024 = 1.074 shows as 1.07.
    const TCase cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1,023 bytes"},
        {1024, "1 KiB"},
        {1536, "1.5 KiB"},
        {1100, "1.07 KiB"},
        {10240, "10 KiB"},
        {1048575, "1,024 KiB"},
        {1048576, "1 MiB"},
        {1342177280, "1.25 GiB"},
        {std::numeric_limits<std::uint64_t>::max(), "16 EiB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatByteSize(c.Bytes), c.Text);
    }
    EXPECT_EQ(ByteSizeText(1023, smNone), "1023 bytes");
}

TEST_F(TNumberText, DecimalUnits)
{
    EXPECT_EQ(DecimalUnitText(999999, smFixed), "999,999");
    // A unit is taken once at least 1,000 of it are there, so 999999 stays in ones and a million
    // is 1,000 k. The count is rounded to a whole number: 1499.5 k becomes 1,500 k.
    EXPECT_EQ(DecimalUnitText(1000000, smFixed), "1,000 k");
    EXPECT_EQ(DecimalUnitText(1499500, smFixed), "1,500 k");
    EXPECT_EQ(DecimalUnitText(2500000000ULL, smFixed), "2,500 M");
    EXPECT_EQ(DecimalUnitText(3000000000000ULL, smFixed), "3,000 G");
    EXPECT_EQ(DecimalUnitText(4000000000000000ULL, smFixed), "4,000 T");
}

TEST_F(TNumberText, FloatTexts)
{
    // The second argument limits the significant digits and the third the decimals. The exponent
    // form has a whole mantissa: 12345e-9 is 0.000012345.
    EXPECT_EQ(FloatText(0.000012345, 5, 20, emAlways), "12345e-9");
    EXPECT_EQ(FloatText(0.000012345, 5, 20), "0.000012345");
    EXPECT_EQ(FloatText(0.000012345, 5, 5), "0.00001");
    EXPECT_EQ(FloatText(1.5e12, 16, 3), "15e11");
    EXPECT_EQ(FloatText(1.5e9, 16, 3), "1500000000");
    // 2.25 is an exact half in binary and goes to the even digit here, whereas FormatDisplayNumber
    // rounds halves away from zero.
    EXPECT_EQ(FloatText(-2.25, 16, 1), "-2.2");
    EXPECT_EQ(FloatText(2.0 / 3.0, 3, 10), "0.667");
    EXPECT_EQ(FloatText(std::numeric_limits<double>::quiet_NaN(), 5, 5), "NAN");
    EXPECT_EQ(FloatText(-std::numeric_limits<double>::infinity(), 5, 5), "-INF");
    EXPECT_EQ(FormatGeneral(0.25), "0.25");
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral(1e-7), "1e-07");
    EXPECT_EQ(FormatGeneral(1234567.0), "1234567");
}

TEST_F(TNumberText, GeneralFloatTextAndGrouping)
{
    struct TCase {
        double      Value;
        const char* Plain;
        const char* Grouped;
    };
    // Plain text ignores the settings below, while grouped text takes its separators and the
    // missing leading zero from them. A text with an exponent is not grouped.
    const TCase cases[] = {
        {1234567.25, "1234567.25", "1 234 567,25"},
        {0.1 + 0.2, "0.30000000000000004", ",30000000000000004"},
        {-1234, "-1234", "-1 234"},
        {1e21, "1e+21", "1e+21"},
        {123, "123", "123"},
    };
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = " ";
    RegionalSettings().LeadingZero       = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(GeneralFloatText(c.Value, false), c.Plain);
        EXPECT_EQ(GeneralFloatText(c.Value, true), c.Grouped);
        double back = 0;
        // ReadFloat without its last argument expects a point, so the plain text is readable
        // although the decimal separator is now a comma.
        EXPECT_TRUE(ReadFloat(c.Plain, back));
        EXPECT_EQ(back, c.Value);  // the shortest text reads back exactly
    }
    RegionalSettings().FirstGroupSize = 1;  // a group of one digit is no grouping
    EXPECT_EQ(GeneralFloatText(1234.5, true), "1234,5");
}
}  // namespace app
