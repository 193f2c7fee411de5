#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <gmpxx.h>

#include "support/uErrors.h"

namespace app {
// A value an expression cannot have: division by zero, a logarithm of zero, a result too
// large to hold. Reported like every other error of a command or a reader.
class EMathError : public EError {
public:
    using EError::EError;
};

enum TRoundingMode : std::uint8_t {
    rmFloor,        // towards −∞
    rmCeiling,      // towards +∞
    rmDown,         // towards zero
    rmUp,           // away from zero
    rmHalfCeiling,  // nearest, halves towards +∞
    rmHalfFloor,    // nearest, halves towards −∞
    rmHalfDown,     // nearest, halves towards zero
    rmHalfUp,       // nearest, halves away from zero
    rmHalfEven,     // nearest, halves to the even neighbour
};

// A decimal number: an unscaled big integer and a scale, the value being
// unscaled × 10^−scale. Sums, differences and products are exact; quotients and roots keep a
// given number of significant digits. Every result is kept within cMaxDigits digits (and its
// scale within cMaxScale), so that no text a user types can make one exhaust memory or time.
//
// A value also knows whether it is exact and, if not, about how large its error may be: a
// quotient or root that had to be rounded, a constant cut off after its digits (e, π) and a
// value from double precision are inexact, and so is anything computed from them, its error
// bound following the operations (roughly: a power of ten, a few times the true error at
// most). Only the shown digits depend on it (an inexact value is shown without the digits
// its error reaches, so that 1/7*7 is not 1.000…0003 and 1/3*3 - 1 is not -10^-64);
// comparisons ignore it.
class BigDecimal {
public:
    static constexpr std::int64_t cDefaultPrecision = 64;
    static constexpr std::int64_t cMaxDigits        = 100000;
    static constexpr std::int64_t cMaxScale         = 2 * cMaxDigits;

    BigDecimal() = default;
    BigDecimal(long long AValue) : FUnscaled(std::to_string(AValue)) { }  // NOLINT: numbers convert
    BigDecimal(mpz_class AUnscaled, std::int64_t AScale);
    BigDecimal(mpz_class AUnscaled, std::int64_t AScale, std::int64_t AErrorExponent);

    // The error exponent of an exact value.
    static constexpr std::int64_t cExact = INT64_MIN;

    // "[-]digits[.digits][e[±]digits]"; raises EConvertError otherwise.
    static BigDecimal FromString(const std::string& AText);
    // The shortest decimal that reads back as the double; raises EMathError for NaN and ±∞.
    static BigDecimal FromDouble(double AValue);

    const mpz_class& Unscaled() const { return FUnscaled; }
    std::int64_t     Scale() const { return FScale; }
    int              Sign() const { return sgn(FUnscaled); }
    bool             IsZero() const { return FUnscaled == 0; }
    bool             IsInteger() const;
    bool             Inexact() const { return FErrorExponent != cExact; }
    // cExact, or e with the error below about 10^e.
    std::int64_t     ErrorExponent() const { return FErrorExponent; }
    // The same value with the larger of its own error and 10^AErrorExponent.
    BigDecimal       WithError(std::int64_t AErrorExponent) const
    {
        return BigDecimal(FUnscaled, FScale, std::max(FErrorExponent, AErrorExponent));
    }
    // The exponent of the leading digit (the value lies below 10^(exponent + 1)), possibly one
    // too large; a very small number for 0.
    std::int64_t     ApproximateExponent() const;
    // Significant digits of the unscaled value (1 for zero).
    std::int64_t Precision() const;

    BigDecimal operator-() const { return BigDecimal(-FUnscaled, FScale, FErrorExponent); }
    friend BigDecimal operator+(const BigDecimal& A, const BigDecimal& B);
    friend BigDecimal operator-(const BigDecimal& A, const BigDecimal& B) { return A + -B; }
    friend BigDecimal operator*(const BigDecimal& A, const BigDecimal& B);
    friend bool operator==(const BigDecimal& A, const BigDecimal& B) { return Compare(A, B) == 0; }
    friend bool operator<(const BigDecimal& A, const BigDecimal& B) { return Compare(A, B) < 0; }
    friend bool operator>(const BigDecimal& A, const BigDecimal& B) { return Compare(A, B) > 0; }
    friend bool operator<=(const BigDecimal& A, const BigDecimal& B) { return Compare(A, B) <= 0; }
    friend bool operator>=(const BigDecimal& A, const BigDecimal& B) { return Compare(A, B) >= 0; }
    static int Compare(const BigDecimal& A, const BigDecimal& B);

    // The quotient with APrecision significant digits (at least), rounded half to even.
    static BigDecimal Divide(const BigDecimal& A, const BigDecimal& B, std::int64_t APrecision);
    // A / B with the precision the expression language uses: 64 digits or the longer operand's.
    static BigDecimal Divide(const BigDecimal& A, const BigDecimal& B);
    BigDecimal        Sqrt(std::int64_t APrecision) const;
    // Exact for APower ≥ 0; through the reciprocal (with APrecision digits) below 0.
    BigDecimal Power(std::int64_t APower, std::int64_t APrecision) const;
    // APower ≥ 0, rounding to APrecision digits after each step: for long operands (e, π).
    BigDecimal PowerRounded(std::int64_t APower, std::int64_t APrecision) const;
    BigDecimal SetScale(std::int64_t AScale, TRoundingMode AMode) const;
    BigDecimal RoundToPrecision(std::int64_t APrecision, TRoundingMode AMode = rmHalfEven) const;
    BigDecimal StripTrailingZeros() const;
    // The value × 10^AExponent, exactly.
    BigDecimal ScaledByPowerOfTen(std::int64_t AExponent) const
    {
        return BigDecimal(FUnscaled, FScale - AExponent, Inexact() ? FErrorExponent + AExponent : cExact);
    }
    BigDecimal Abs() const { return Sign() < 0 ? -*this : *this; }

    // The integer part (towards zero).
    mpz_class ToInteger() const;
    // True and the value when it is an integer within the signed 64-bit range.
    bool   ToInt64(std::int64_t& AValue) const;
    double ToDouble() const;
    // Plain decimal notation without exponent and without trailing fraction zeros.
    std::string ToString() const;

private:
    void CheckSize() const;

    mpz_class    FUnscaled;
    std::int64_t FScale    = 0;
    std::int64_t FErrorExponent = cExact;
};

// Exact count of decimal digits of |AValue| (1 for 0).
std::int64_t DecimalDigits(const mpz_class& AValue);
// 10^AExponent, AExponent ≥ 0.
mpz_class PowerOfTen(std::int64_t AExponent);
// ANumerator ÷ ADenominator rounded to an integer by AMode; ADenominator > 0.
mpz_class RoundQuotient(const mpz_class& ANumerator, const mpz_class& ADenominator, TRoundingMode AMode);

// e and π with 9,999 digits after the point, computed once on first use.
const BigDecimal& EulerNumber();
const BigDecimal& PiNumber();
}  // namespace app
