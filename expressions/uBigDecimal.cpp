#include "expressions/uBigDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "support/uTextEscaping.h"

namespace app {
namespace {
constexpr std::int64_t cConstantDigits = 9999;

std::string TooLargeText()
{
    return "Result exceeds " + std::to_string(BigDecimal::cMaxDigits) + " digits.";
}
}  // namespace

std::int64_t DecimalDigits(const mpz_class& AValue)
{
    if (AValue == 0)
        return 1;
    // sizeinbase may be one too large; a comparison with the power of ten settles it.
    const auto estimate = static_cast<std::int64_t>(mpz_sizeinbase(AValue.get_mpz_t(), 10));
    mpz_class magnitude = abs(AValue);
    return magnitude < PowerOfTen(estimate - 1) ? estimate - 1 : estimate;
}

mpz_class PowerOfTen(std::int64_t AExponent)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, static_cast<unsigned long>(AExponent));
    return result;
}

mpz_class RoundQuotient(const mpz_class& ANumerator, const mpz_class& ADenominator, TRoundingMode AMode)
{
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), ANumerator.get_mpz_t(), ADenominator.get_mpz_t());
    if (remainder == 0)
        return quotient;
    const int sign = sgn(ANumerator);  // the sign of the exact quotient, as the denominator is positive
    const int half = cmp(2 * abs(remainder), ADenominator);  // <0 below half, 0 half, >0 above
    bool      away = false;  // away from zero, i.e. |quotient| + 1
    switch (AMode) {
    case rmFloor: away = sign < 0; break;
    case rmCeiling: away = sign > 0; break;
    case rmDown: away = false; break;
    case rmUp: away = true; break;
    case rmHalfCeiling: away = half > 0 || (half == 0 && sign > 0); break;
    case rmHalfFloor: away = half > 0 || (half == 0 && sign < 0); break;
    case rmHalfDown: away = half > 0; break;
    case rmHalfUp: away = half >= 0; break;
    case rmHalfEven: away = half > 0 || (half == 0 && mpz_odd_p(quotient.get_mpz_t())); break;
    }
    if (away)
        quotient += sign;
    return quotient;
}

BigDecimal::BigDecimal(mpz_class AUnscaled, std::int64_t AScale) : FUnscaled(std::move(AUnscaled)), FScale(AScale)
{
    CheckSize();
}

BigDecimal::BigDecimal(mpz_class AUnscaled, std::int64_t AScale, std::int64_t AErrorExponent)
    : FUnscaled(std::move(AUnscaled)), FScale(AScale), FErrorExponent(AErrorExponent)
{
    CheckSize();
}

namespace {
// Below any exponent a value or an error can have (scales stay within ±cMaxScale), and far
// enough from the ends of the range that sums of a few of them cannot overflow.
constexpr std::int64_t cZeroExponent = -(std::int64_t(1) << 40);

// The larger of two error exponents, either of which may be cExact.
std::int64_t LargerError(std::int64_t A, std::int64_t B)
{
    return std::max(A, B);
}
// AExponent + AShift for an inexact AExponent; cExact stays.
std::int64_t ShiftedError(std::int64_t AExponent, std::int64_t AShift)
{
    return AExponent == BigDecimal::cExact ? BigDecimal::cExact : AExponent + AShift;
}
}  // namespace

std::int64_t BigDecimal::ApproximateExponent() const
{
    if (FUnscaled == 0)
        return cZeroExponent;
    return static_cast<std::int64_t>(mpz_sizeinbase(FUnscaled.get_mpz_t(), 10)) - 1 - FScale;
}

void BigDecimal::CheckSize() const
{
    if (FScale > cMaxScale || FScale < -cMaxScale
        || static_cast<std::int64_t>(mpz_sizeinbase(FUnscaled.get_mpz_t(), 10)) > cMaxDigits + 1)
        throw EMathError(TooLargeText());
}

BigDecimal BigDecimal::FromString(const std::string& AText)
{
    std::size_t index    = 0;
    bool        negative = false;
    if (index < AText.size() && (AText[index] == '-' || AText[index] == '+'))
        negative = AText[index++] == '-';
    std::string  digits;
    std::int64_t scale  = 0;
    bool         inFraction = false;
    for (; index < AText.size(); ++index) {
        const char c = AText[index];
        if (c >= '0' && c <= '9') {
            digits += c;
            scale += inFraction ? 1 : 0;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        throw EConvertError("'" + EchoedToken(AText) + "' is not a valid number");
    if (index < AText.size() && (AText[index] == 'e' || AText[index] == 'E')) {
        std::int64_t exponent = 0;
        const char*  first    = AText.data() + index + 1;
        if (*first == '+')
            ++first;
        auto [end, error] = std::from_chars(first, AText.data() + AText.size(), exponent);
        if (error != std::errc() || end != AText.data() + AText.size() || exponent > cMaxScale || exponent < -cMaxScale)
            throw EConvertError("'" + EchoedToken(AText) + "' is not a valid number");
        scale -= exponent;
    } else if (index != AText.size()) {
        throw EConvertError("'" + EchoedToken(AText) + "' is not a valid number");
    }
    mpz_class unscaled(digits, 10);
    return BigDecimal(negative ? mpz_class(-unscaled) : unscaled, scale);
}

BigDecimal BigDecimal::FromDouble(double AValue)
{
    if (!std::isfinite(AValue))
        throw EMathError("Result is not a finite number.");
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    (void)error;  // 64 characters hold every double
    // A double stands for the exact result of what produced it only by luck: its error is
    // taken two digits below the last of its shortest form, which is then shown in full
    // (about the double's own precision).
    const BigDecimal value = FromString(std::string(buffer, end)).StripTrailingZeros();
    return value.WithError(value.IsZero() ? -300 : -value.Scale() - 2);
}

bool BigDecimal::IsInteger() const
{
    if (FScale <= 0 || FUnscaled == 0)
        return true;
    return mpz_divisible_p(FUnscaled.get_mpz_t(), PowerOfTen(FScale).get_mpz_t()) != 0;
}

std::int64_t BigDecimal::Precision() const
{
    return DecimalDigits(FUnscaled);
}

BigDecimal operator+(const BigDecimal& A, const BigDecimal& B)
{
    const std::int64_t error = LargerError(A.FErrorExponent, B.FErrorExponent);
    if (A.FScale == B.FScale)
        return BigDecimal(A.FUnscaled + B.FUnscaled, A.FScale, error);
    if (A.FScale > B.FScale)
        return BigDecimal(A.FUnscaled + B.FUnscaled * PowerOfTen(A.FScale - B.FScale), A.FScale, error);
    return BigDecimal(A.FUnscaled * PowerOfTen(B.FScale - A.FScale) + B.FUnscaled, B.FScale, error);
}

BigDecimal operator*(const BigDecimal& A, const BigDecimal& B)
{
    if (static_cast<std::int64_t>(mpz_sizeinbase(A.FUnscaled.get_mpz_t(), 10)
                                  + mpz_sizeinbase(B.FUnscaled.get_mpz_t(), 10))
        > 2 * BigDecimal::cMaxDigits + 2)
        throw EMathError(TooLargeText());
    // |a b - a' b'| ≤ |b| err(a) + |a| err(b), |x| < 10^(exponent + 1).
    const std::int64_t error = LargerError(ShiftedError(A.FErrorExponent, B.ApproximateExponent() + 1),
                                           ShiftedError(B.FErrorExponent, A.ApproximateExponent() + 1));
    return BigDecimal(A.FUnscaled * B.FUnscaled, A.FScale + B.FScale, error);
}

int BigDecimal::Compare(const BigDecimal& A, const BigDecimal& B)
{
    if (A.Sign() != B.Sign())
        return A.Sign() < B.Sign() ? -1 : 1;
    if (A.FScale == B.FScale)
        return cmp(A.FUnscaled, B.FUnscaled);
    if (A.FScale > B.FScale)
        return cmp(A.FUnscaled, B.FUnscaled * PowerOfTen(A.FScale - B.FScale));
    return cmp(A.FUnscaled * PowerOfTen(B.FScale - A.FScale), B.FUnscaled);
}

BigDecimal BigDecimal::Divide(const BigDecimal& A, const BigDecimal& B, std::int64_t APrecision)
{
    if (B.IsZero())
        throw EMathError("Division by zero.");
    // |a / b - a' / b'| ≤ err(a) / |b| + |a| err(b) / b², |b| ≥ 10^exponent(b) (less one for
    // the approximate exponent).
    const std::int64_t divisor = B.ApproximateExponent() - 1;
    const std::int64_t error   = LargerError(ShiftedError(A.FErrorExponent, -divisor),
                                             ShiftedError(B.FErrorExponent, A.ApproximateExponent() + 1 - 2 * divisor));
    if (A.IsZero())
        return BigDecimal(0, 0, error);
    mpz_class numerator   = abs(A.FUnscaled);
    mpz_class denominator = abs(B.FUnscaled);
    std::int64_t scale    = A.FScale - B.FScale;
    // Enough digits in the truncated quotient to round it to APrecision digits once.
    const std::int64_t shift = std::max<std::int64_t>(0, APrecision + DecimalDigits(denominator)
                                                             - DecimalDigits(numerator) + 1);
    numerator *= PowerOfTen(shift);
    scale += shift;
    const std::int64_t digits = DecimalDigits(mpz_class(numerator / denominator));
    if (digits > APrecision) {
        denominator *= PowerOfTen(digits - APrecision);
        scale -= digits - APrecision;
    }
    // A rounded quotient is off by up to half a unit of its last digit.
    const bool rounded = !mpz_divisible_p(numerator.get_mpz_t(), denominator.get_mpz_t());
    if (A.Sign() != B.Sign())
        numerator = -numerator;
    return BigDecimal(RoundQuotient(numerator, denominator, rmHalfEven), scale,
                      rounded ? LargerError(error, -scale) : error)
        .StripTrailingZeros();
}

BigDecimal BigDecimal::Divide(const BigDecimal& A, const BigDecimal& B)
{
    return Divide(A, B, std::max({ cDefaultPrecision, A.Precision(), B.Precision() }));
}

BigDecimal BigDecimal::Sqrt(std::int64_t APrecision) const
{
    if (Sign() < 0)
        throw EMathError("Square root of a negative number.");
    if (IsZero())
        return *this;
    std::int64_t shift = std::max<std::int64_t>(0, 2 * APrecision + 2 - Precision());
    if ((FScale + shift) % 2 != 0)
        ++shift;
    const mpz_class radicand = FUnscaled * PowerOfTen(shift);
    mpz_class       root, remainder;
    mpz_sqrtrem(root.get_mpz_t(), remainder.get_mpz_t(), radicand.get_mpz_t());
    std::int64_t scale  = (FScale + shift) / 2;
    const std::int64_t dropped = DecimalDigits(root) - APrecision;
    // |√x - √x'| ≤ err(x) / √x; a rounded root is off by up to a unit of its last digit.
    const std::int64_t error = ShiftedError(FErrorExponent, 1 - (ApproximateExponent() - 1) / 2);
    if (dropped <= 0)
        return BigDecimal(root, scale, remainder != 0 ? LargerError(error, -scale) : error).StripTrailingZeros();
    // The root lies strictly between root and root + 1 when the remainder is not 0: counting
    // that as half a unit more keeps an exact half apart from a value just above it.
    const mpz_class numerator   = 2 * root + (remainder != 0 ? 1 : 0);
    const mpz_class denominator = 2 * PowerOfTen(dropped);
    const bool      rounded     = !mpz_divisible_p(numerator.get_mpz_t(), denominator.get_mpz_t());
    return BigDecimal(RoundQuotient(numerator, denominator, rmHalfEven), scale - dropped,
                      rounded ? LargerError(error, dropped - scale) : error)
        .StripTrailingZeros();
}

BigDecimal BigDecimal::Power(std::int64_t APower, std::int64_t APrecision) const
{
    if (APower < 0) {
        if (IsZero())
            throw EMathError("Division by zero.");
        if (APower == INT64_MIN)
            throw EMathError(TooLargeText());
        return Divide(BigDecimal(1), Power(-APower, APrecision), APrecision);
    }
    if (APower == 0)
        return BigDecimal(1);
    const BigDecimal base = StripTrailingZeros();
    // ±1 and 0 stay small under any power; the scale check covers 10^n and 0.1^n.
    if (abs(base.FUnscaled) <= 1 && base.FScale == 0)
        return base.FUnscaled == 0 || base.FUnscaled == 1 || APower % 2 == 0
                   ? BigDecimal(abs(base.FUnscaled), 0, FErrorExponent)
                   : base;
    // log10 |unscaled| from the leading bits, enough to tell a result of cMaxDigits digits.
    long        exponent2 = 0;
    const double mantissa = mpz_get_d_2exp(&exponent2, base.FUnscaled.get_mpz_t());
    const long double log10 = std::log10(std::abs(mantissa)) + exponent2 * 0.30102999566398120L;
    if (log10 * static_cast<long double>(APower) > cMaxDigits
        || std::abs(static_cast<long double>(base.FScale) * APower) > cMaxScale)
        throw EMathError(TooLargeText());
    mpz_class result;
    mpz_pow_ui(result.get_mpz_t(), base.FUnscaled.get_mpz_t(), static_cast<unsigned long>(APower));
    // |x^n - x'^n| ≤ n |x|^(n - 1) err(x).
    const std::int64_t error =
        ShiftedError(FErrorExponent, (APower - 1) * (base.ApproximateExponent() + 1) + DecimalDigits(APower));
    return BigDecimal(result, base.FScale * APower, error);
}

BigDecimal BigDecimal::PowerRounded(std::int64_t APower, std::int64_t APrecision) const
{
    BigDecimal result(1);
    BigDecimal square = *this;
    const std::int64_t guard = APrecision + 10;
    for (std::int64_t rest = APower; rest > 0; rest /= 2) {
        if (rest % 2 != 0)
            result = (result * square).RoundToPrecision(guard);
        if (rest > 1)
            square = (square * square).RoundToPrecision(guard);
    }
    // Every step may be off by a unit of its last kept digit: with the guard digits, the
    // result is good to about APrecision digits.
    result = result.RoundToPrecision(APrecision).StripTrailingZeros();
    return BigDecimal(result.FUnscaled, result.FScale, result.ApproximateExponent() - APrecision + 2);
}

BigDecimal BigDecimal::SetScale(std::int64_t AScale, TRoundingMode AMode) const
{
    if (AScale >= FScale)
        return BigDecimal(FUnscaled * PowerOfTen(AScale - FScale), AScale, FErrorExponent);
    // Rounding is what the caller asked for: the result is as exact as the value was.
    return BigDecimal(RoundQuotient(FUnscaled, PowerOfTen(FScale - AScale), AMode), AScale, FErrorExponent);
}

BigDecimal BigDecimal::RoundToPrecision(std::int64_t APrecision, TRoundingMode AMode) const
{
    const std::int64_t digits = Precision();
    if (digits <= APrecision)
        return *this;
    return SetScale(FScale - (digits - APrecision), AMode);
}

BigDecimal BigDecimal::StripTrailingZeros() const
{
    if (FUnscaled == 0)
        return BigDecimal(0, 0, FErrorExponent);
    mpz_class    unscaled = FUnscaled;
    std::int64_t scale    = FScale;
    // Only down to scale 0: integers keep their digits, so that showing them needs no zeros
    // appended, and a large integer is not turned into a tiny unscaled value with a negative scale.
    while (scale > 0 && mpz_divisible_ui_p(unscaled.get_mpz_t(), 10)) {
        unscaled /= 10;
        --scale;
    }
    return BigDecimal(unscaled, scale, FErrorExponent);
}

mpz_class BigDecimal::ToInteger() const
{
    if (FScale <= 0)
        return FUnscaled * PowerOfTen(-FScale);
    mpz_class result;
    mpz_tdiv_q(result.get_mpz_t(), FUnscaled.get_mpz_t(), PowerOfTen(FScale).get_mpz_t());
    return result;
}

bool BigDecimal::ToInt64(std::int64_t& AValue) const
{
    if (!IsInteger() || FScale < -19)
        return false;
    const mpz_class integer = ToInteger();
    if (!integer.fits_slong_p())
        return false;
    AValue = integer.get_si();
    return true;
}

double BigDecimal::ToDouble() const
{
    const std::string text = FUnscaled.get_str() + "e" + std::to_string(-FScale);
    return std::strtod(text.c_str(), nullptr);
}

std::string BigDecimal::ToString() const
{
    const BigDecimal value    = StripTrailingZeros();
    std::string      digits   = mpz_class(abs(value.FUnscaled)).get_str();
    std::string      sign     = value.Sign() < 0 ? "-" : "";
    if (value.FScale <= 0)
        return sign + digits + (value.IsZero() ? "" : std::string(static_cast<std::size_t>(-value.FScale), '0'));
    const auto scale = static_cast<std::size_t>(value.FScale);
    if (digits.size() <= scale)
        digits.insert(0, scale - digits.size() + 1, '0');
    digits.insert(digits.size() - scale, 1, '.');
    return sign + digits;
}

namespace {
// Σ ±1 / (k · x^k) over odd k: arctan(1/x) in fixed point with AOne as 1.
mpz_class ArcTanInverse(unsigned long AX, const mpz_class& AOne)
{
    mpz_class    power = AOne / AX;  // 1 / x^k
    mpz_class    sum   = power;
    const auto   square = AX * AX;
    for (unsigned long k = 3; power != 0; k += 2) {
        power /= square;
        const mpz_class term = power / k;
        if ((k / 2) % 2 != 0)
            sum -= term;
        else
            sum += term;
    }
    return sum;
}
constexpr std::int64_t cGuardDigits = 20;
}  // namespace

const BigDecimal& EulerNumber()
{
    static const BigDecimal value = [] {
        const mpz_class one = PowerOfTen(cConstantDigits + cGuardDigits);
        mpz_class       term = one;
        mpz_class       sum  = one;
        for (unsigned long k = 1; term != 0; ++k) {
            term /= k;
            sum += term;
        }
        return BigDecimal(sum, cConstantDigits + cGuardDigits, -cConstantDigits).SetScale(cConstantDigits, rmHalfEven);
    }();
    return value;
}

const BigDecimal& PiNumber()
{
    static const BigDecimal value = [] {
        // Machin: π = 16 arctan(1/5) − 4 arctan(1/239).
        const mpz_class one = PowerOfTen(cConstantDigits + cGuardDigits);
        const mpz_class pi  = 16 * ArcTanInverse(5, one) - 4 * ArcTanInverse(239, one);
        return BigDecimal(pi, cConstantDigits + cGuardDigits, -cConstantDigits).SetScale(cConstantDigits, rmHalfEven);
    }();
    return value;
}
}  // namespace app
