/*
 * Reads one number from the shared reader and turns it into a BigDecimal. Parse first lets
 * ReadBasePrefix set the base, because the digit test, the separator test and the meaning of the
 * letters E and P all depend on it. It then collects the digits as text, converts them to a big
 * integer and applies fraction, exponent and percent sign in that order. The reader is never
 * stepped back, so anything that might not belong to the number is examined through NextChar
 * before it is consumed.
 */
#include "expressions/uBigDecimalParser.h"

#include "support/uErrors.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
constexpr char cNoBreakSpace0 = '\xC2';  // U+00A0 in UTF-8
constexpr char cNoBreakSpace1 = '\xA0';
constexpr std::int64_t cMaxExponent = BigDecimal::cMaxScale;

[[noreturn]] void Fail(const std::string& AText)
{
    throw EConvertError(AText);
}
}  // namespace

int DigitValue(char AChar)
{
    if (AChar >= '0' && AChar <= '9')
        return AChar - '0';
    if (AChar >= 'A' && AChar <= 'Z')
        return AChar - 'A' + 10;
    if (AChar >= 'a' && AChar <= 'z')
        return AChar - 'a' + 10;
    // 99 lies above the largest base, 36, so callers need only the one test against FBase to
    // reject a character that is no digit.
    return 99;
}

bool TBigDecimalParser::IsDigitOfBase(char AChar) const
{
    return DigitValue(AChar) < FBase;
}

// ALength receives the bytes to consume: 2 for a no-break space, otherwise 1. A blank or a
// no-break space as separator accepts both forms. Group sizes are not checked, so "1,23" reads as
// 123.
bool TBigDecimalParser::IsThousandSepAt(std::size_t APeek, std::size_t& ALength) const
{
    const char c    = APeek == 0 ? FSxParser.ActualChar() : FSxParser.NextChar(APeek);
    const bool wide = FThousandSep == ' ' || FThousandSep == cNoBreakSpace0;
    ALength         = 0;
    if (FThousandSep != '\0' && c == FThousandSep && !wide)
        ALength = 1;
    else if (wide && c == ' ')
        ALength = 1;
    else if (wide && c == cNoBreakSpace0 && FSxParser.NextChar(APeek + 1) == cNoBreakSpace1)
        ALength = 2;
    // A separator groups digits only between digits: "1, 2" and "Max(1,)" keep their comma.
    return ALength > 0 && IsDigitOfBase(FSxParser.NextChar(APeek + ALength));
}

void TBigDecimalParser::ReadBasePrefix()
{
    FBase = 10;
    switch (FSxParser.ActualChar()) {
    case '#':
        FBase = 2;
        FSxParser.ReadNextChar();
        return;
    case '$':
        FBase = 16;
        FSxParser.ReadNextChar();
        return;
    case '%': {
        FSxParser.ReadNextChar();
        int base = 0;
        while (IsClassDigit(FSxParser.ActualChar())) {
            // Capping at 1000 keeps a long run of digits from overflowing int, and the capped
            // value still fails the range test below.
            base = std::min(base * 10 + (FSxParser.ActualChar() - '0'), 1000);
            FSxParser.ReadNextChar();
        }
        if (FSxParser.ActualChar() != 'R' && FSxParser.ActualChar() != 'r')
            Fail("Invalid base value.");
        FSxParser.ReadNextChar();
        if (base < 2 || base > 36)
            Fail("Invalid base value.");
        FBase = base;
        return;
    }
    case '0': {
        // The letter is examined before anything is read: in "0.5" or "0e3" the zero is no prefix
        // and must stay for Parse to count as a digit.
        const char letter = LowerCaseChar(FSxParser.NextChar());
        const int  base   = letter == 'b' ? 2 : letter == 'd' ? 10 : letter == 'o' || letter == 'k' ? 8
                                                                      : letter == 'x' ? 16 : 0;
        if (base != 0) {
            FBase = base;
            FSxParser.ReadNextChar();
            FSxParser.ReadNextChar();
        }
        return;
    }
    default:
        return;
    }
}

bool TBigDecimalParser::ReadExponent(std::int64_t& AExponent)
{
    std::size_t digitsAt = 1;
    const char  sign     = FSxParser.NextChar();
    if (sign == '+' || sign == '-')
        digitsAt = 2;
    // Until a digit is certain nothing is read, so on false the reader still stands on the letter
    // and Parse can name it in its error.
    if (!IsClassDigit(FSxParser.NextChar(digitsAt)))
        return false;
    for (std::size_t i = 0; i < digitsAt; ++i)
        FSxParser.ReadNextChar();
    std::int64_t exponent = 0;
    while (IsClassDigit(FSxParser.ActualChar())) {
        // Stopping one above the limit prevents overflow yet keeps the excess visible: "E99999999"
        // is held at 200001 and rejected, after all its digits have been read.
        exponent = std::min<std::int64_t>(exponent * 10 + (FSxParser.ActualChar() - '0'), cMaxExponent + 1);
        FSxParser.ReadNextChar();
    }
    if (exponent > cMaxExponent)
        Fail("Exponent out of range.");
    AExponent = sign == '-' ? -exponent : exponent;
    return true;
}

void TBigDecimalParser::SkipNumberCharacters()
{
    std::size_t length = 0;
    while (IsClassLetter(FSxParser.ActualChar()) || IsClassDigit(FSxParser.ActualChar())
           || FSxParser.ActualChar() == '.' || FSxParser.ActualChar() == FDecimalSep || IsThousandSepAt(0, length))
        FSxParser.ReadNextChar();
}

void TBigDecimalParser::Parse()
{
    // Resetting first means that Value() is zero after a failed Parse, not the previous number.
    FValue = BigDecimal();
    try {
        ReadBasePrefix();
        bool negative = false;
        if (FSxParser.ActualChar() == '+' || FSxParser.ActualChar() == '-') {
            negative = FSxParser.ActualChar() == '-';
            FSxParser.ReadNextChar();
        }
        std::string  digits;  // in the base, as "0"–"9" "a"–"z" for mpz
        std::int64_t fractionDigits = 0;
        bool         inFraction     = false;
        std::int64_t exponent10 = 0, exponent2 = 0;
        bool         anyDigit   = false;
        for (;;) {
            const char  c      = FSxParser.ActualChar();
            std::size_t length = 0;
            if (IsClassDigit(c) || IsClassLetter(c)) {
                const int value = DigitValue(c);
                if (value >= FBase) {
                    std::int64_t exponent = 0;
                    const char   upper    = static_cast<char>(c & ~0x20);
                    // A letter is an exponent mark only where it is no digit of the base. "0b1E3"
                    // is 1 × 10^3, but in "$1E3" the E is the digit 14; P still works there,
                    // "$1P4" being 16. The exponent itself is written in decimal in either case.
                    if ((upper == 'E' || upper == 'P') && anyDigit && ReadExponent(exponent)) {
                        (upper == 'E' ? exponent10 : exponent2) = exponent;
                        break;
                    }
                    Fail("Invalid number character '" + std::string(1, c) + "'.");
                }
                if (static_cast<std::int64_t>(digits.size()) >= BigDecimal::cMaxDigits)
                    Fail("Number has more than " + std::to_string(BigDecimal::cMaxDigits) + " digits.");
                if (!(digits.empty() && value == 0))  // leading zeros add nothing
                    digits += static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
                // Counted even for zeros that were not stored: "0.05" leaves the digits "5" with
                // two fraction digits, hence 5 × 10^−2.
                fractionDigits += inFraction ? 1 : 0;
                anyDigit = true;
                FSxParser.ReadNextChar();
            } else if (!inFraction && FAcceptFloatNumber && (c == FDecimalSep || (c == '.' && FThousandSep != '.'))) {
                // A point is also accepted beside another decimal separator, unless it separates
                // thousands. As this test comes before the thousands test, a character set for
                // both roles is first taken as the decimal separator.
                inFraction = true;
                FSxParser.ReadNextChar();
            } else if (anyDigit && IsThousandSepAt(0, length)) {
                for (std::size_t i = 0; i < length; ++i)
                    FSxParser.ReadNextChar();
            } else {
                break;
            }
        }
        if (!anyDigit)
            Fail("Number expected.");
        // A number made of zeros leaves no stored digits, and mpz_class would throw on an empty
        // string.
        mpz_class  mantissa = digits.empty() ? mpz_class(0) : mpz_class(digits, FBase);
        if (negative)
            mantissa = -mantissa;
        BigDecimal value;
        if (FBase == 10) {
            value = BigDecimal(mantissa, fractionDigits);
        } else {
            // The fraction digits count powers of the base, not of ten: "$0.8" becomes 8 / 16 =
            // 0.5. A quotient such as 1/3, from "%3R0.1", has no finite decimal form and is
            // rounded, which makes the value inexact.
            mpz_class denominator;
            mpz_ui_pow_ui(denominator.get_mpz_t(), static_cast<unsigned long>(FBase),
                          static_cast<unsigned long>(fractionDigits));
            value = fractionDigits == 0 ? BigDecimal(mantissa, 0)
                                        : BigDecimal::Divide(BigDecimal(mantissa, 0), BigDecimal(denominator, 0));
        }
        if (exponent10 != 0)
            value = value.ScaledByPowerOfTen(exponent10);
        // Power is exact for the non-negative exponents passed here, so only the division can
        // round: "1P-2" is 1 / 4 = 0.25.
        if (exponent2 != 0)
            value = exponent2 > 0 ? value * BigDecimal(2).Power(exponent2, BigDecimal::cDefaultPrecision)
                                  : BigDecimal::Divide(value, BigDecimal(2).Power(-exponent2, 0));
        if (FSxParser.ActualChar() == '%') {
            FSxParser.ReadNextChar();
            value = value.ScaledByPowerOfTen(-2);
        } else if (FSxParser.ActualChar() == '\xE2' && FSxParser.NextChar() == '\x80' && FSxParser.NextChar(2) == '\xB0') {
            for (int i = 0; i < 3; ++i)
                FSxParser.ReadNextChar();
            value = value.ScaledByPowerOfTen(-3);
        }
        FValue = value.StripTrailingZeros();
    } catch (const EError&) {
        // Passing over the rest of the bad number keeps the caller from reading its tail as
        // something new.
        SkipNumberCharacters();
        throw;
    }
}
}  // namespace app
