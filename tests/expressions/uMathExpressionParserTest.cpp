/*
 * Checks the expression reader from the outside, with text going in and a number, a text or a list
 * of messages coming out. A table of expressions covers syntax, exact and rounded arithmetic, the
 * function library and error positions. Separate tests then cover the limits, the decimal numbers
 * beneath the reader, and the number and time readers with their ranges and defaults. The last
 * ones check the message list and the character reader, on which the reported levels and positions
 * depend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "expressions/uMathExpressionParser.h"
#include "support/uErrors.h"
#include "support/uRegionalSettings.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// What the calc command answers: the value, or the reader's messages.
std::string Calc(const std::string& AText)
{
    // Messages arrive as the text of an EError, so turning them into the return value lets one
    // table hold both values and failures. An exception of another type is not caught here and
    // fails the test.
    try {
        return CalculateText(AText);
    } catch (const EError& error) {
        return error.what();
    }
}

struct TCalcCase {
    const char* Text;
    const char* Expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TCalcCase. Without it a failing case would be shown as raw bytes instead of its expression.
void PrintTo(const TCalcCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Text;
}


// Some cases worked through: 2^3^2 groups from the right, 2^9 = 512. Max compares whole vectors by
// their sums, here 10, 11 and 10, and answers (5; 6). The four rounding functions give -3, -2, -2
// and 3, so their weighted sum is -3 - 20 - 200 + 3000 = 2777. 1:2:3:4:5 is 5 + 4*60 + 3*3600 +
// 2*86400 = 183845; the fifth field from the right adds nothing. Columns count from 1 and the end
// lies one past the last character, so abc spans 1..4.
const TCalcCase cCalcCases[] = {
    // Operators, precedence, associativity.
    { "2+3*4", "14" },
    { "2^3^2", "512" },
    { "2**3 - 10/4", "5.5" },
    { "-5", "-5" },
    { "- 2 ^ 2", "-4" },
    { "1 < 2 = 1", "1" },
    { "3 <= 2", "0" },
    { "2 >= 2", "1" },
    { "5!", "120" },
    { "2^(-2)", "0.25" },
    { "2^0.5", "1.4142135623730951" },
    { "\xC2\xAC" "5", "-6" },
    { "6 \xC3\x97 7 \xE2\x88\x92 8 \xC3\xB7 2", "38" },
    // Two-argument functions used as operators.
    { "10 mod 3", "1" },
    { "neg(7) mod 3", "2" },
    { "7.5 mod 2", "1.5" },
    { "1 shl 4", "16" },
    { "12 GCD 18", "6" },
    { "12 xor 10", "6" },
    // Vectors: element by element sums, products with the right side's sum, each-functions.
    { "(1; 2; 3) + (10; 20)", "11; 22; 3" },
    { "(1; 2) * (3; 4)", "7; 14" },
    { "[6; 9] / {1; 2}", "2; 3" },
    { "-(1; 2)", "-1; -2" },
    { "Sum((1; 2); (3; 4; 5))", "4; 6; 5" },
    { "Max((1; 9); (5; 6); 10)", "5; 6" },
    { "Count(1; ; 2)", "2" },
    // The memo: one function on equal arguments is evaluated once per expression.
    { "Random(1000000000) - Random(1000000000)", "0" },
    // Exact results with all their digits; inexact ones (rounded quotients and roots, e, π,
    // double precision, and what is computed from them) to 30 significant digits, rounded
    // half to even, so that the rounding of their last held digits never shows.
    { "1/3", "0.333333333333333333333333333333" },
    { "2/3", "0.666666666666666666666666666667" },
    { "1/7*7", "1" },
    { "1/3*3 - 1", "0" },
    { "sqrt(2)", "1.41421356237309504880168872421" },
    { "Pi", "3.14159265358979323846264338328" },
    { "exp(2)", "7.38905609893065022723042746058" },
    { "Skew(1;2;4)", "0.381801774160606263835076401257" },
    { "Skew(1;2;3)", "0" },
    { "sqrt(2)^2 - 2", "0" },
    { "(1/3*3 - 1) / (1/3)", "0" },
    { "(1/3)^2 * 9", "1" },
    { "1/3^100", "0.0000000000000000000000000000000000000000000000019403252174826328375885060288" },
    { "Pi * 10^40 - 31415926535897932384626433832795028841971", "0.693993751058209749445923078164" },
    { "1/8", "0.125" },
    { "sqrt(1.44)", "1.2" },
    { "2^100", "1267650600228229401496703205376" },
    { "10^40 + 1/4", "10000000000000000000000000000000000000000.25" },
    { "(10^40 + 1) / 4", "2500000000000000000000000000000000000000.25" },
    { "2^(-70)", "0.0000000000000000000008470329472543003390683225006796419620513916015625" },
    { "30!", "265252859812191058636308480000000" },
    { "0.1^3", "0.001" },
    // Rounding functions on halves.
    { "round((2.5; 3.5; -2.5))", "2; 4; -2" },
    { "RoundHalfCeil((2.5; -2.5))", "3; -2" },
    { "RoundHalfFloor((2.5; -2.5))", "2; -3" },
    { "RoundHalfTowardsZero((2.5; -2.5))", "2; -2" },
    { "RoundHalfAwayFromZero((2.5; -2.5))", "3; -3" },
    { "floor(-2.5) + ceil(-2.5) * 10 + trunc(-2.7) * 100 + RoundAwayFromZero(2.1) * 1000", "2777" },
    { "frac(-2.75)", "0.75" },
    // Number forms: bases, exponents, separators, percent.
    { "$FF + #1010", "265" },
    { "0b101 + 0x1f + 0o17 + 0D9", "60" },
    { "%36rZZ", "1295" },
    { "$0.8", "0.5" },
    { "%3r0.1", "0.333333333333333333333333333333" },
    { "1.5E3", "1500" },
    { "2.5e-3", "0.0025" },
    { "$1P4", "16" },
    { "1,000,000 + 1", "1000001" },
    { "Max(1, 5)", "5" },
    { "50%", "0.5" },
    { "5\xE2\x80\xB0", "0.005" },
    // The library.
    { "IfElse(1 > 2; 10; 20)", "20" },
    { "and(12; 10) + or(12; 10) * 100", "1408" },
    { "xnor(12; 10)", "-7" },
    { "nor(1; 2)", "-4" },
    { "GCD((12; 8); (18; 20); 27)", "3; 4" },
    { "LCM(4; 6)", "12" },
    { "inc((1; 5))", "2; 5" },
    { "Avg(1; 2)", "1.5" },
    { "AvgH(1; 4; 4)", "2" },
    { "dx(1; 3)", "1" },
    { "Variance0(1; 3)", "1" },
    { "ex(2; 4)", "1" },
    { "round(Pi * 10^6) + round(E * 10^9)", "2721423421" },
    { "round(\xCF\x80 * 100)", "314" },
    { "sin(0) + cos(0)", "1" },
    { "fact(3.5) - Gamma(4.5)", "0" },
    { "EarthGravity(12756000)", "2.4516625" },
    { "Elo(0.5)", "0" },
    { "Elo(1)", "765" },
    { "Elo(0.25)", "-193" },
    { "ArcElo(0)", "0.5" },
    { "EloPerfo(2000; 2100; 1; 1900; 0.5)", "2193" },
    { "EloC(20; 2000; 2000; 1; 2000; 0.5; 0; 1)", "10" },
    { "EloDif(10; 2000; 1500; 1)", "1.5" },
    { "sIn(0) + PI - pi", "0" },
    // A list without brackets is a vector, as in brackets; anything else after an expression
    // is an error.
    { "1;2;3", "1; 2; 3" },
    { "1; (2; 3) * 2", "1; 4; 6" },
    { "1;", "1" },
    { "1 2", "[Error] (1, 3..4): Missing operator or semicolon" },
    { "Pi 2", "[Error] (1, 4..5): Missing operator or semicolon" },
    // Messages: parse problems with their positions, evaluation problems for the whole text.
    { "abc", "[Error] (1, 1..4): Undeclared identifier 'abc'" },
    { "Pi2", "[Error] (1, 1..4): Undeclared identifier 'Pi2'" },
    { "e2 + 1", "[Error] (1, 1..3): Undeclared identifier 'e2'" },
    { "1 +\n  abc", "[Error] (2, 3..6): Undeclared identifier 'abc'" },
    { "Sin", "[Error] (1, 4..4): Illegal number of parameters (0)" },
    { "2 +", "[Error] (1, 4..4): Expression expected but '' found" },
    { "(1 + 2", "[Error] (1, 7..7): ')' expected but '' found" },
    { "Max(1;", "[Error] (1, 7..7): ')', ',' or 'expression' expected but '' found" },
    { "1 @", "[Error] (1, 3..4): Illegal character in input file: '@' ($0040)" },
    { "%40r1", "[Error] (1, 1..6): Invalid base value." },
    { "12z", "[Error] (1, 1..4): Invalid number character 'z'." },
    { "1/0", "[Error] (1, 1..4): Division by zero." },
    { "5 mod 0", "[Error] (1, 1..8): Division by zero." },
    { "ln(0)", "[Error] (1, 1..6): Logarithm of zero or a negative number." },
    { "sqrt(-1)", "[Error] (1, 1..9): Square root of a negative number." },
    { "tan(Pi/2)", "[Error] (1, 1..10): Tan is undefined at odd multiples of pi/2." },
    { "tan(-3*Pi/2)", "[Error] (1, 1..13): Tan is undefined at odd multiples of pi/2." },
    { "fact(-1)", "[Error] (1, 1..9): Argument of factorial expect non-negative integer." },
    { "LCM(1; 2; 3)", "[Error] (1, 1..13): LCM expect 2 or less arguments." },
    { "(-8)^0.5", "[Error] (1, 1..9): Power of a negative number with a non-integer exponent." },
    { "1.5 and 1", "[Error] (1, 1..10): Bit operation expects integer arguments." },
    { "", "No value." },
    // Bounds: results beyond 100,000 digits, huge exponents.
    { "10^100001", "[Error] (1, 1..10): Result exceeds 100000 digits." },
    { "fact(30000)", "[Error] (1, 1..12): Result exceeds 100000 digits." },
    { "1 shl 400000", "[Error] (1, 1..13): Result exceeds 100000 digits." },
    { "2^2^2^2^2^2", "[Error] (1, 1..12): Result exceeds 100000 digits." },
    { "1E999999999", "[Error] (1, 1..12): Exponent out of range." },
    // Clock times, in seconds.
    { "1:30", "90" },
    { "1:30:00", "5400" },
    { "1:00:00:00", "86400" },
    { "0:30.5", "30.5" },
    { "1:2:3:4:5", "183845" },
    { "365:00:00:00", "31536000" },
    { "8761:00:00", "[Warning] (1, 11..11): Value 31539600 out of range 0..31536000" },
    { "1:x", "[Error] (1, 3..4): Expression expected but 'x' found" },
};

class TCalcTest : public testing::TestWithParam<TCalcCase> { };
TEST_P(TCalcTest, AnswersValueOrMessages)
{
    // The comparison is exact, so a change to the wording, position or digit count of an answer
    // needs a change in the table.
    EXPECT_EQ(Calc(GetParam().Text), GetParam().Expected);
}
INSTANTIATE_TEST_SUITE_P(Expressions, TCalcTest, testing::ValuesIn(cCalcCases));

TEST(TMathExpressionParser, BoundsNestingAndLength)
{
    // One hundred brackets are exactly the limit and must still work. One more pair fails, and the
    // message points at the token after the 101st opening bracket: the 1 in column 102.
    const std::string deepest = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(Calc(deepest), "1");
    EXPECT_EQ(Calc("(" + deepest + ")"), "[Error] (1, 102..103): Brackets nested deeper than 100.");
    // 0xC2 starts a two-byte UTF-8 character, but no valid second byte follows it here. Only the
    // seven characters of the level are compared, as the rest of the message does not matter.
    EXPECT_EQ(Calc(std::string(200, '\xC2') + "5").substr(0, 7), "[Error]");  // no crash on stray bytes
    // A flat chain of 5001 operands never nests a bracket, so the bracket limit cannot stop it and
    // the length limit has to.
    std::string chain = "1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    EXPECT_NE(Calc(chain).find("Expression too long."), std::string::npos);
    // The same limit must hold for a long argument list, which contains no operators at all.
    std::string arguments = "Sum(1";
    for (int i = 0; i < 5000; ++i)
        arguments += ";1";
    EXPECT_NE(Calc(arguments + ")").find("Expression too long."), std::string::npos);
    // The unknown names stand in columns 1, 3, 5 and so on, so the 100th is in column 2*100 - 1 =
    // 199. Reading gives up there, and the fatal message carries the same position as that last
    // error, although 51 names are still to come.
    std::string unknowns = "a";
    for (int i = 0; i < 150; ++i)
        unknowns += "+a";
    const std::string messages = Calc(unknowns);
    const std::string last     = "\r\n[Fatal Error] (1, 199..200): Compilation terminated; too many errors";
    // This has to stop the test before the subtraction below: with a shorter text the unsigned
    // difference would wrap and substr would throw.
    ASSERT_GT(messages.size(), last.size());
    EXPECT_EQ(messages.substr(messages.size() - last.size()), last);
    // Line breaks stand between messages only, so 101 messages have 100 of them.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 100);  // 100 errors, then the end
}

TEST(TMathExpressionParser, PiAndEHaveTheirDigits)
{
    const std::string pi = PiNumber().ToString();
    // 10000 significant digits: one before the point, the point itself and 9999 decimals. The test
    // stops here if the length is wrong, because the offsets below rely on it.
    ASSERT_EQ(pi.size(), 10001u);
    EXPECT_EQ(pi.substr(0, 12), "3.1415926535");
    // The 2 skips the leading digit and the point; index 761 counted from zero is then the 762nd
    // decimal.
    EXPECT_EQ(pi.substr(2 + 761, 6), "999999");  // the six nines from the 762nd decimal on
    const std::string e = EulerNumber().ToString();
    ASSERT_EQ(e.size(), 10001u);
    EXPECT_EQ(e.substr(0, 12), "2.7182818284");
    EXPECT_TRUE(PiNumber().Inexact());
    EXPECT_TRUE(EulerNumber().Inexact());
}

// Quotients and roots keep 64 significant digits (or the longer operand's) and know whether
// they had to round; sums and products of exact values stay exact.
TEST(BigDecimal, QuotientsAndRootsKeepTheirDigitsAndKnowWhetherTheyRounded)
{
    const BigDecimal third = BigDecimal::Divide(BigDecimal(1), BigDecimal(3));
    EXPECT_EQ(third.ToString(), "0." + std::string(64, '3'));
    EXPECT_TRUE(third.Inexact());
    // The point is preceded by one digit and followed by 63, which makes 64. The root goes on with
    // 737990, so the last three digits are rounded up to 738.
    EXPECT_EQ(BigDecimal(2).Sqrt(64).ToString(), "1.414213562373095048801688724209698078569671875376948073176679738");
    EXPECT_TRUE(BigDecimal(2).Sqrt(64).Inexact());
    EXPECT_FALSE(BigDecimal::FromString("1.44").Sqrt(64).Inexact());
    EXPECT_FALSE(BigDecimal::Divide(BigDecimal(1), BigDecimal(8)).Inexact());
    // Inexactness is inherited: one rounded operand is enough to mark a product or a difference.
    EXPECT_TRUE((third * BigDecimal(3)).Inexact());
    EXPECT_TRUE((BigDecimal(1) - third).Inexact());
    // A number taken from a double counts as inexact even where, as with 0.5, the double holds it
    // exactly.
    EXPECT_TRUE(BigDecimal::FromDouble(0.5).Inexact());
    EXPECT_FALSE((BigDecimal(7) * BigDecimal::FromString("0.25") + BigDecimal(1)).Inexact());
    // The product is 64 nines and not 1, since the third was cut before it was multiplied.
    EXPECT_EQ(third * BigDecimal(3), BigDecimal::FromString("0." + std::string(64, '9')));  // the flag is no part of the value
}

TEST(TMathExpressionParser, ReadNumberExpressionClampsAndReports)
{
    TParserMessages messages;
    // The bounds are the third and fifth arguments, as the warning's range 0..86400 shows; the
    // fourth is the answer for an empty text. A value beyond the upper bound is replaced by that
    // bound, and the warning stands just behind the last digit, in column 7.
    EXPECT_EQ(ReadNumberExpression("100000", false, 0, 1, 86400, &messages), BigDecimal(86400));
    EXPECT_EQ(messages.ToString(), "[Warning] (1, 7..7): Value 100000 out of range 0..86400");
    EXPECT_EQ(ReadNumberExpression("", false, 0, 1, 86400), BigDecimal(1));
    EXPECT_EQ(ReadNumberExpression("40*60", false, BigDecimal(0)), BigDecimal(2400));
    try {
        // With no message list to fill, a syntax error is thrown and the default of 7 is not
        // returned in its place. FAIL keeps a missing exception from passing unnoticed.
        ReadNumberExpression("4 +", false, BigDecimal(7));
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "[Error] (1, 4..4): Expression expected but '' found");
    }
    // Regional separators: "," decimals with "." or a blank (also the no-break space) grouping.
    const TRegionalSettings saved = RegionalSettings();
    // These settings are shared by the whole process, so the copy taken above must be put back
    // before other tests read numbers.
    RegionalSettings().DecimalSeparator  = ",";
    RegionalSettings().ThousandSeparator = ".";
    EXPECT_EQ(ReadNumberExpression("1.234,5 * 2", true, BigDecimal()), BigDecimal(2469));
    RegionalSettings().ThousandSeparator = "\xC2\xA0";
    // A plain blank groups digits too while the separator is a no-break space: 1234567.25 + 0.75 =
    // 1234568. The literal is split because a hex escape would otherwise swallow the digits 567
    // that follow it.
    EXPECT_EQ(ReadNumberExpression("1 234\xC2\xA0" "567,25 + 0,75", true, BigDecimal()), BigDecimal(1234568));
    RegionalSettings() = saved;
    TMathExpressionParser parser;
    parser.SetText("2.5");
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Both cases are needed, since
    // cutting off the fraction would also turn 2.5 into 2.
    EXPECT_EQ(parser.ReadInt(0, 0, 10), 2);
    parser.SetText("3.5");
    EXPECT_EQ(parser.ReadInt(0, 0, 10), 4);
}

TEST(TMathExpressionParser, TokenValueInTheSignedRanges)
{
    struct TCase {
        const char*  Text;
        std::int32_t S4;
        std::int64_t S8;
    };
    // Fractions are cut off, and a value outside the type's range gives 0 instead of the nearest
    // bound. $-80000001 is -2147483649, one below the smallest 32-bit number, so only the 64-bit
    // value survives; $-80000000 just fits both.
    const TCase cases[] = { { "12.7", 12, 12 }, { "$-80000001", 0, -2147483649LL }, { "$-80000000", INT32_MIN, -2147483648LL }, { "3000000000", 0, 3000000000LL },
                            { "1E30", 0, 0 }, { "1E-30", 0, 0 } };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Text);
        TMathExpressionParser parser;
        parser.SetText(item.Text);
        // The value belongs to the current token, so one must be read first. The minus sign after
        // $ is part of that number token.
        parser.ReadInput();
        EXPECT_EQ(parser.InputType(), itNumber);
        EXPECT_EQ(parser.ValueAsS4(), item.S4);
        EXPECT_EQ(parser.ValueAsS8(), item.S8);
    }
}

TEST(TTimeExpressionParser, ReadsTicksAndIgnoresProblemsWithoutMessages)
{
    // Results are in timer ticks, so the expected seconds are multiplied by the timer's frequency.
    const TTimeSpan second = MainTimer().Frequency();
    EXPECT_EQ(ReadTimeExpression("90", false), 90 * second);
    EXPECT_EQ(ReadTimeExpression("2:00:00", false), 7200 * second);
    // Without a message list problems are passed over: what was read before the junk counts, a
    // negative time becomes 0, and 999 days are cut to the limit of 365.
    EXPECT_EQ(ReadTimeExpression("0:30 junk", false), 30 * second);
    EXPECT_EQ(ReadTimeExpression("-5", false), 0u);
    EXPECT_EQ(ReadTimeExpression("999:00:00:00", false), 365 * 86400 * second);
}

TEST(TParserMessages, ShowAndClearHandsOverAllAtTheErrorLevel)
{
    TParserMessages messages;
    // Line and columns are passed counted from 0 and shown counted from 1, so 0, 1, 2 appears as
    // (1, 2..3).
    messages.Add(0, 0, 1, 2, "first", mlError);
    messages.Add(0, 1, 0, 0, "second", mlWarning);
    TMessageLevel level = mlNone;
    std::string   shown;
    messages.ShowAndClear("a.txt", [&](TMessageLevel ALevel, const std::string& AText) {
        level = ALevel;
        shown = AText;
    });
    // The handler gets the more severe level of the two. Starting from mlNone also proves that it
    // was called.
    EXPECT_EQ(level, mlError);
    EXPECT_EQ(shown, "Parsing file 'a.txt'\n[Error] (1, 2..3): first\r\n[Warning] (2, 1..1): second");
    EXPECT_EQ(messages.Count(), 0);
}

TEST(TVyStringParser, TracksLinesAndColumns)
{
    // After each character is left: LF and CR LF start a line at column 0; the character
    // after a lone CR starts it at column 1.
    TVyStringParser parser("ab\r\ncd\ref\n");
    // Each pair is line and column, both from 0, one for each of the ten characters. A lone CR
    // only moves the column, from 2 to 3; the new line shows once the character after it has been
    // left, since only that character tells a lone CR from CR LF.
    const std::int64_t expected[][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 },
                                         { 1, 2 }, { 1, 3 }, { 2, 1 }, { 2, 2 }, { 3, 0 } };
    for (const auto& position : expected) {
        parser.ReadNextChar();
        EXPECT_EQ(parser.LineIndex(), position[0]);
        EXPECT_EQ(parser.ColumnIndex(), position[1]);
    }
    EXPECT_TRUE(parser.EndOfInput());
    EXPECT_EQ(parser.ActualChar(), '\0');
}

TEST(TVyStringParser, ReadExpectedCharRaisesTheCharacterForm)
{
    TVyStringParser parser("ax");
    // The first call must accept the a and move on, so that the second meets the x. It stands
    // outside the try block, so an exception here fails the test.
    parser.ReadExpectedChar("abc");
    try {
        parser.ReadExpectedChar("abc");
        FAIL() << "no error";
    } catch (const EParseError& error) {
        EXPECT_STREQ(error.what(), "Parse: 'a', 'b' or 'c' expected but token 'x' found.");
    }
}
}  // namespace
}  // namespace app
