#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "expressions/uExpressionTree.h"

// The library of named functions. Arithmetic stays in exact decimals wherever the result is
// a decimal; transcendental functions go through double precision and come back as the
// shortest decimal of the double.
namespace app {
namespace {
using TArgs      = std::vector<TValue>;
using TEvaluator = TExpressionTreeEvaluator;

// Needs static lifetime: First hands out a reference to it for empty vectors.
const BigDecimal cZero;
const BigDecimal cOne(1);

// Reads a vector as a scalar by its first element; an empty vector counts as 0. The reference
// points into AValue or to cZero, so it must not outlive the argument.
const BigDecimal& First(const TValue& AValue)
{
    return AValue.empty() ? cZero : AValue.front();
}

// Reads a vector as a scalar by adding its elements, so (1; 2; 3) gives 6 and the empty vector 0.
// The right operands of mul, div and mod go through here, whereas comparisons and power use First.
BigDecimal SumOf(const TValue& AValue)
{
    BigDecimal sum;
    for (const BigDecimal& item : AValue)
        sum = sum + item;
    return sum;
}

// Division at the default precision of BigDecimal::Divide. Exp calls Divide directly because it
// needs to pass its own precision.
BigDecimal Div(const BigDecimal& A, const BigDecimal& B)
{
    return BigDecimal::Divide(A, B);
}

// Applies AFunction to the elements in order; the result has the length of AValue, so an empty
// vector stays empty and AFunction isn't called.
template <typename F>
TValue Each(const TValue& AValue, F AFunction)
{
    TValue result;
    result.reserve(AValue.size());
    for (const BigDecimal& item : AValue)
        result.push_back(AFunction(item));
    return result;
}

// Adds position by position, with missing elements of the shorter vector counting as 0: (1; 2; 3)
// + (10) gives (11; 2; 3).
TValue Plus(const TValue& A, const TValue& B)
{
    // Copying the longer vector keeps its tail and leaves the loop to touch just the positions
    // both sides have, so result[i] is always in range.
    TValue result = A.size() >= B.size() ? A : B;
    const TValue& shorter = A.size() >= B.size() ? B : A;
    for (std::size_t i = 0; i < shorter.size(); ++i)
        result[i] = result[i] + shorter[i];
    return result;
}

// Lets minus reuse Plus: (1) - (4; 5) becomes (1) + (-4; -5) = (-3; -5), so a longer right side
// keeps its extra elements with the sign turned.
TValue Negated(const TValue& A)
{
    return Each(A, [](const BigDecimal& x) { return -x; });
}

// Way into double precision. A decimal too large for a double is refused here, because an infinity
// would otherwise run through the formulas and give a meaningless result.
double ToDoubleArgument(const BigDecimal& AValue)
{
    const double value = AValue.ToDouble();
    if (!std::isfinite(value))
        throw EMathError("Argument out of floating-point range.");
    return value;
}

// Way back from double precision, giving a vector of one. Infinity and NaN have no decimal form,
// so they are turned into an error before the conversion.
TValue FromDouble(double AValue)
{
    if (!std::isfinite(AValue))
        throw EMathError("Result out of floating-point range.");
    return { BigDecimal::FromDouble(AValue) };
}

// Refuses fractions instead of rounding them; AName goes into the message so that the user sees
// which function complained.
mpz_class IntegerArgument(const BigDecimal& AValue, const char* AName)
{
    if (!AValue.IsInteger())
        throw EMathError(std::string(AName) + " expects integer arguments.");
    return AValue.ToInteger();
}

// ln |x| for x > 0 from its leading bits, so that numbers beyond the double range still work.
double LnOf(const BigDecimal& AValue)
{
    // Zero must be stopped too: its mantissa would be 0 and std::log would return minus infinity.
    if (AValue.Sign() <= 0)
        throw EMathError("Logarithm of zero or a negative number.");
    long         exponent2 = 0;
    // Splits the unscaled integer into a mantissa in [0.5, 1) and a power of two, which can't
    // overflow a double however many digits there are.
    const double mantissa  = mpz_get_d_2exp(&exponent2, AValue.Unscaled().get_mpz_t());
    // The value is mantissa × 2^exponent2 × 10^-scale, so its logarithm is a sum of three terms.
    // For unscaled 1000 and scale 0 the split is 0.9765625 × 2^10, and -0.0237 + 6.9315 gives
    // 6.9078.
    return std::log(mantissa) + static_cast<double>(exponent2) * std::log(2.0)
        - static_cast<double>(AValue.Scale()) * std::log(10.0);
}

// The argument of a trigonometric function lies on a pole when the function's denominator
// is zero up to the rounding of the argument to a double.
bool NearZero(double AValue, double AArgument)
{
    // The tolerance grows with the argument because the rounding error of a double does. At pi/2
    // the cosine comes out near 6.1e-17 instead of 0, well below the limit of about 1.4e-15. The
    // lower bound of 1 keeps the tolerance from vanishing for small arguments.
    return std::fabs(AValue) <= 4 * DBL_EPSILON * std::max(1.0, std::fabs(AArgument));
}

// Runs a one-argument double function on the first element of the first argument, so further
// elements are ignored. AName is needed for the error text.
template <typename F>
TValue DoubleFunction(const TArgs& A, const char* AName, F AFunction)
{
    const double x      = ToDoubleArgument(First(A[0]));
    const double result = AFunction(x);
    // NaN means the argument lies outside the domain, such as ArcSin(2). Testing it before
    // FromDouble gives a message with the function and its argument instead of the general range
    // error.
    if (std::isnan(result))
        throw EMathError(std::string(AName) + " is undefined for " + First(A[0]).ToString() + ".");
    return FromDouble(result);
}

// Compares the first elements and lets AHolds judge the sign of the three-way result, so the six
// relations differ in one small predicate. Empty vectors compare as 0.
TValue Compare(const TArgs& A, bool (*AHolds)(int))
{
    return { BigDecimal(AHolds(BigDecimal::Compare(First(A[0]), First(A[1]))) ? 1 : 0) };
}

// --- Arithmetic --------------------------------------------------------------------------------

BigDecimal Modulo(const BigDecimal& A, const BigDecimal& S)
{
    if (S.IsZero())
        throw EMathError("Division by zero.");
    // Bringing both numbers to the larger scale makes them integers in the same unit, so the
    // remainder is exact in that unit: 5.5 mod 0.25 becomes 550 mod 25.
    const std::int64_t scale = std::max(A.Scale(), S.Scale());
    const mpz_class    a     = A.Unscaled() * PowerOfTen(scale - A.Scale());
    const mpz_class    s     = S.Unscaled() * PowerOfTen(scale - S.Scale());
    mpz_class          rest;
    // Floor division gives the remainder the sign of the divisor: -7 mod 3 is 2 and 7 mod -3 is
    // -2.
    mpz_fdiv_r(rest.get_mpz_t(), a.get_mpz_t(), s.get_mpz_t());  // a − floor(a ÷ s) × s
    // a - k s with |k| < 10^(exponent(a) - exponent(s) + 2): each error of s counts k times.
    const std::int64_t error = std::max(A.ErrorExponent(), S.Inexact() ? S.ErrorExponent() + A.ApproximateExponent()
                                                                              - S.ApproximateExponent() + 2
                                                                        : BigDecimal::cExact);
    return BigDecimal(rest, scale, error).StripTrailingZeros();
}

// Picks the most exact method the exponent allows: integer powers in decimal arithmetic,
// everything else through doubles. The order of the tests matters, since each one relies on the
// cases already taken out above it.
BigDecimal PowerOf(const BigDecimal& ABase, const BigDecimal& AExponent)
{
    std::int64_t exponent = 0;
    // The precision is at least that of the base, so a long base isn't cut down to the default.
    if (AExponent.ToInt64(exponent))
        return ABase.Power(exponent, std::max(BigDecimal::cDefaultPrecision, ABase.Precision()));
    if (AExponent.IsInteger()) {
        // Beyond 64 bits only 0, 1 and −1 give a result that can be held.
        if (ABase.IsZero())
            return AExponent.Sign() > 0 ? BigDecimal() : throw EMathError("Division by zero.");
        // For a base of -1 only the parity of the exponent counts: an even one gives 1, an odd one
        // -1.
        if (ABase.Abs() == cOne)
            return ABase.Sign() > 0 || !mpz_odd_p(AExponent.ToInteger().get_mpz_t()) ? cOne : -cOne;
        throw EMathError("Result exceeds " + std::to_string(BigDecimal::cMaxDigits) + " digits.");
    }
    if (ABase.Sign() < 0)
        throw EMathError("Power of a negative number with a non-integer exponent.");
    // Must come before the logarithm route below, because LnOf refuses zero.
    if (ABase.IsZero())
        return AExponent.Sign() > 0 ? BigDecimal() : throw EMathError("Division by zero.");
    // A non-zero base may still become infinity or 0 as a double. Then std::pow would be useless,
    // and the power is formed as exp(exponent × ln base), with LnOf working from the leading bits.
    const double base = ABase.ToDouble();
    if (std::isfinite(base) && base != 0)
        return FromDouble(std::pow(base, ToDoubleArgument(AExponent))).front();
    return FromDouble(std::exp(LnOf(ABase) * ToDoubleArgument(AExponent))).front();
}

// Exact for integers; other arguments use Gamma(x + 1), which extends the factorial, so fact(0.5)
// is about 0.8862.
BigDecimal Factorial(const BigDecimal& AValue)
{
    if (AValue.IsInteger()) {
        // Has to precede the size test and the cast to unsigned long below, which both assume n is
        // not negative.
        if (AValue.Sign() < 0)
            throw EMathError("Argument of factorial expect non-negative integer.");
        std::int64_t n = 0;
        // log10(n!) from the log-gamma function: the digit count decides before any work.
        if (!AValue.ToInt64(n) || std::lgamma(static_cast<double>(n) + 1) / std::log(10.0) > BigDecimal::cMaxDigits)
            throw EMathError("Result exceeds " + std::to_string(BigDecimal::cMaxDigits) + " digits.");
        mpz_class result;
        // The digit test has already bounded n, so the work and the size of the result are limited
        // before the product is formed.
        mpz_fac_ui(result.get_mpz_t(), static_cast<unsigned long>(n));
        return BigDecimal(result, 0);
    }
    const double x = ToDoubleArgument(AValue) + 1;
    // AValue isn't an integer here, but it can become one when rounded to a double: a value just
    // beside -2 turns into -2, and x into the pole at -1.
    if (x <= 0 && x == std::floor(x))
        throw EMathError("Gamma function is undefined at zero and negative integers.");
    return FromDouble(std::tgamma(x)).front();
}

// Works in double precision even for integers, unlike Factorial. The poles at 0, -1, -2 and so on
// are tested first because std::tgamma reports them only through its return value.
TValue Gamma(TExpressionTreeEvaluator&, const TArgs& A)
{
    const double x = ToDoubleArgument(First(A[0]));
    if (x <= 0 && x == std::floor(x))
        throw EMathError("Gamma function is undefined at zero and negative integers.");
    return FromDouble(std::tgamma(x));
}

// Integer exponents use repeated multiplication of the stored constant e, which keeps far more
// digits than a double; other exponents fall back to std::exp.
BigDecimal Exp(const BigDecimal& AValue)
{
    std::int64_t n = 0;
    // Each step of n adds about 0.434 digits, so the limit of twice cMaxDigits corresponds to
    // roughly 0.87 × cMaxDigits digits. It also makes the negation of n below free of overflow.
    if (AValue.ToInt64(n)) {
        // e^n in the precision of e itself; |n| bounded so that the result keeps its size.
        if (n > 2 * BigDecimal::cMaxDigits || n < -2 * BigDecimal::cMaxDigits)
            throw EMathError("Result exceeds " + std::to_string(BigDecimal::cMaxDigits) + " digits.");
        const BigDecimal& e         = EulerNumber();
        const auto        precision = e.Precision();
        // The power is taken for |n| and inverted afterwards for negative n, both in the precision
        // of e.
        const BigDecimal  power     = e.PowerRounded(n < 0 ? -n : n, precision);
        return n < 0 ? BigDecimal::Divide(cOne, power, precision) : power;
    }
    return FromDouble(std::exp(ToDoubleArgument(AValue))).front();
}

// Works position by position across the arguments: GCD((12; 10); (18; 15)) gives (6; 5). GCD takes
// any number of arguments, LCM at most two.
TValue GCDOrLCM(const TArgs& A, bool ALCM)
{
    // The formula |product| / gcd holds for two numbers only: for 2, 4 and 6 it would give 48 / 2
    // = 24 instead of 12.
    if (ALCM && A.size() > 2)
        throw EMathError("LCM expect 2 or less arguments.");
    if (ALCM && A.size() == 1)
        return A[0];
    std::size_t length = 0;
    for (const TValue& item : A)
        length = std::max(length, item.size());
    TValue result;
    for (std::size_t i = 0; i < length; ++i) {
        // Zero is the neutral start for the greatest common divisor, as gcd(0, x) is |x|; one is
        // the neutral start for the product.
        mpz_class gcd = 0, product = 1;
        for (const TValue& item : A) {
            // A shorter argument has no say at this position, so it doesn't enter as a zero.
            if (i >= item.size())
                continue;
            const mpz_class value = IntegerArgument(item[i], ALCM ? "LCM" : "GCD");
            gcd                   = ::gcd(gcd, value);
            product *= value;
        }
        if (!ALCM)
            result.emplace_back(gcd, 0);
        else
            result.push_back(gcd == 0 ? BigDecimal() : BigDecimal(mpz_class(abs(product) / gcd), 0));
    }
    return result;
}

// --- Logic -------------------------------------------------------------------------------------

TValue Shift(const TArgs& A, bool ALeft)
{
    if (A.empty())
        return {};
    TValue result = A[0];
    for (std::size_t k = 1; k < A.size(); ++k) {
        // The range test below also keeps -count from overflowing.
        std::int64_t count = 0;
        if (!First(A[k]).ToInt64(count))
            throw EMathError("Shift count must be an integer.");
        // 2^count stays within the digit bound only up to about 3.32 bits per digit.
        if (count > 4 * BigDecimal::cMaxDigits || count < -4 * BigDecimal::cMaxDigits)
            throw EMathError("Result exceeds " + std::to_string(BigDecimal::cMaxDigits) + " digits.");
        // A negative count reverses the direction. shl(5; -1) has ALeft true and count >= 0 false,
        // so it divides and gives 2.5; shr(5; -1) finds both false, so it multiplies and gives 10.
        const bool       multiply = ALeft == (count >= 0);
        const BigDecimal factor   = BigDecimal(2).Power(count < 0 ? -count : count, 0);
        for (BigDecimal& item : result)
            item = multiply ? item * factor : Div(item, factor);
    }
    return result;
}

// The operation BitFold applies at each step.
enum TBitOperation { boAnd, boOr, boNor, boXor, boXnor };

// Folds the arguments from left to right, position by position. With three arguments nor means
// nor(nor(a; b); c), and a single argument is returned unchanged apart from the integer check, so
// nor doesn't invert it.
TValue BitFold(const TArgs& A, TBitOperation AOperation)
{
    if (A.empty())
        return {};
    std::vector<mpz_class> result;
    for (const BigDecimal& item : A[0])
        result.push_back(IntegerArgument(item, "Bit operation"));
    for (std::size_t k = 1; k < A.size(); ++k) {
        // Positions missing on either side count as 0, so and((7; 7); (3)) gives (3; 0). The
        // resize must come before references into result are taken.
        if (A[k].size() > result.size())
            result.resize(A[k].size(), mpz_class(0));
        for (std::size_t i = 0; i < result.size(); ++i) {
            const mpz_class b = i < A[k].size() ? IntegerArgument(A[k][i], "Bit operation") : mpz_class(0);
            mpz_class&      a = result[i];
            // GMP integers act as two's complement with unlimited sign bits, so inverting a
            // non-negative number gives a negative one: nor(1; 2) is ~3 = -4, and xnor(5; 3) is ~6
            // = -7.
            switch (AOperation) {
            case boAnd: a &= b; break;
            case boOr: a |= b; break;
            case boNor: a = ~(a | b); break;
            case boXor: a ^= b; break;
            case boXnor: a = ~(a ^ b); break;
            }
        }
    }
    TValue value;
    for (const mpz_class& item : result)
        value.emplace_back(item, 0);
    return value;
}

// --- Statistics --------------------------------------------------------------------------------

TValue SumAll(const TArgs& A)
{
    TValue sum;
    for (const TValue& item : A)
        sum = Plus(sum, item);
    return sum;
}

// Mean of the first elements raised to APower, the raw moment from which Variance and Skew are
// built. A must not be empty, since its size is the divisor; the callers return early for fewer
// than two arguments.
BigDecimal MeanOfFirsts(const TArgs& A, int APower)
{
    BigDecimal sum;
    for (const TValue& item : A)
        sum = sum + First(item).Power(APower, 0);
    return Div(sum, BigDecimal(static_cast<long long>(A.size())));
}

// Uses E[x²] - μ², dividing by n and not n - 1. For 1, 2, 3, 4 that is 7.5 - 2.5² = 1.25.
BigDecimal Variance(const TArgs& A)
{
    const BigDecimal mean = MeanOfFirsts(A, 1);
    return MeanOfFirsts(A, 2) - mean * mean;
}

// Takes at least the default precision and more when the radicand itself has more digits.
BigDecimal SqrtOf(const BigDecimal& AValue)
{
    return AValue.Sqrt(std::max(BigDecimal::cDefaultPrecision, AValue.Precision()));
}

// Ranks the arguments by the sum of their elements but returns the winning argument whole: Max((1;
// 5); (4)) compares 6 with 4 and gives (1; 5).
TValue MinMax(const TArgs& A, bool AMax)
{
    if (A.empty())
        return {};
    std::size_t best    = 0;
    BigDecimal  bestSum = SumOf(A[0]);
    for (std::size_t i = 1; i < A.size(); ++i) {
        const BigDecimal sum = SumOf(A[i]);
        // The strict comparison lets the earliest argument win a tie.
        if (AMax ? sum > bestSum : sum < bestSum) {
            best    = i;
            bestSum = sum;
        }
    }
    return A[best];
}

// Converts a bound for the random generator to an unsigned 64-bit number.
std::uint64_t RandomBound(const BigDecimal& AValue)
{
    const mpz_class value = AValue.ToInteger();
    // The bit count guarantees that mpz_export below writes at most one word; a larger number
    // would run past result.
    if (sgn(value) < 0 || mpz_sizeinbase(value.get_mpz_t(), 2) > 64)
        throw EMathError("Random expects arguments from 0 to 18446744073709551615.");
    // The start value matters: mpz_export writes nothing for zero.
    std::uint64_t result = 0;
    mpz_export(&result, nullptr, -1, sizeof result, 0, 0, value.get_mpz_t());
    return result;
}

// The number of arguments selects the form: none for a fraction, one for a maximum, two or more
// for a range given by the first two.
TValue Random(TExpressionTreeEvaluator& AEvaluator, const TArgs& A)
{
    TRandomGenerator& generator = AEvaluator.RandomGenerator();
    if (A.empty()) {
        mpz_class drawn, maximum;
        const std::uint64_t value = generator.RandomU8();
        mpz_import(drawn.get_mpz_t(), 1, -1, sizeof value, 0, 0, &value);
        // Dividing by 2^64 - 1, the largest value drawn, makes both 0 and 1 possible results.
        maximum = (mpz_class(1) << 64) - 1;
        return { BigDecimal::Divide(BigDecimal(drawn, 0), BigDecimal(maximum, 0)) };
    }
    // Goes through text because mpz_class has no constructor for a 64-bit unsigned integer on
    // platforms where unsigned long has 32 bits.
    if (A.size() == 1)
        return { BigDecimal(mpz_class(std::to_string(generator.RangeU8(RandomBound(First(A[0]))))), 0) };
    std::uint64_t low = RandomBound(First(A[0])), high = RandomBound(First(A[1]));
    // The bounds may be given in either order.
    if (low > high)
        std::swap(low, high);
    return { BigDecimal(mpz_class(std::to_string(generator.RangeU8(low, high))), 0) };
}

// --- Chess ratings -----------------------------------------------------------------------------

constexpr int cRatingDifference[51] = { 765, 677, 589, 538, 501, 470, 444, 422, 401, 383, 368, 351, 336,
                                        322, 309, 296, 284, 273, 262, 251, 240, 230, 220, 211, 202, 193,
                                        184, 175, 166, 158, 149, 141, 133, 125, 117, 110, 102, 95,  87,
                                        80,  72,  65,  57,  50,  43,  36,  29,  21,  14,  7,   0 };

// The rating difference that a score fraction stands for.
int RatingDifference(const BigDecimal& AScore)
{
    // The ends are settled here, which leaves scores strictly between 0 and 1 for the table.
    if (AScore.Sign() <= 0)
        return -765;
    if (AScore >= cOne)
        return 765;
    // The score is rounded to whole percent, so percent lies in 0 to 100. Below one half it
    // indexes the table directly, and from one half on 100 - percent does, so the index stays
    // within 0 to 50. A score of 0.76 reads entry 24 and gives 202; 0.24 gives -202.
    const std::int64_t percent = (AScore * BigDecimal(100)).SetScale(0, rmHalfEven).ToInteger().get_si();
    const bool         low     = AScore < BigDecimal(mpz_class(5), 1);
    return low ? -cRatingDifference[percent] : cRatingDifference[100 - percent];
}

// Inverts RatingDifference by trying the 101 whole percentages and keeping the nearest. A
// difference of 200 is closest to 202, so the score is 0.76; differences beyond ±765 end at 0 or
// 1.
BigDecimal ArcElo(const BigDecimal& ADifference)
{
    int        best = 0;
    BigDecimal bestDistance;
    for (int i = 0; i <= 100; ++i) {
        const BigDecimal distance = (BigDecimal(RatingDifference(BigDecimal(mpz_class(i), 2))) - ADifference).Abs();
        // The first pass fills bestDistance, which has no meaning before that. Later ties keep the
        // lower score.
        if (i == 0 || distance < bestDistance) {
            best         = i;
            bestDistance = distance;
        }
    }
    return BigDecimal(mpz_class(best), 2).StripTrailingZeros();
}

TValue Elo(TExpressionTreeEvaluator&, const TArgs& A)
{
    if (A.empty())
        return {};
    if (A.size() == 1)
        return { BigDecimal(RatingDifference(First(A[0]))) };
    BigDecimal sum;
    for (std::size_t i = 0; i + 1 < A.size(); ++i)
        sum = sum + First(A[i]);
    const BigDecimal count(static_cast<long long>(A.size() - 1));
    return { Div(sum, count) + Div(BigDecimal(RatingDifference(First(A.back()))), count) };
}

// The parity of the argument count chooses the meaning. An odd count is own rating, then pairs of
// opponent and result, and gives a performance rating; an even count puts a factor in front and
// gives a rating change. Fewer than three arguments give no value.
TValue EloPerformance(TExpressionTreeEvaluator&, const TArgs& A)
{
    if (A.size() < 3)
        return {};
    const bool       change  = A.size() % 2 == 0;
    // Index of the first opponent; the own rating stands directly before it.
    const std::size_t first = change ? 2 : 1;
    const BigDecimal own     = First(A[first - 1]);
    BigDecimal       opponents, results;
    long long        games = 0;
    for (std::size_t i = first; i < A.size(); i += 2) {
        BigDecimal opponent = First(A[i]);
        // A pair without a positive opponent rating is left out entirely: neither its result nor
        // the game is counted.
        if (opponent.Sign() <= 0)
            continue;
        // For a rating change an opponent counts as at most 300 points weaker: with an own rating
        // of 1600, an opponent of 1200 enters as 1300.
        if (change && opponent < own - BigDecimal(300))
            opponent = own - BigDecimal(300);
        opponents = opponents + opponent;
        results   = results + (i + 1 < A.size() ? First(A[i + 1]) : cZero);
        ++games;
    }
    if (games == 0)
        return {};
    const BigDecimal count(games);
    const BigDecimal meanOpponent = Div(opponents, count);
    // The mean opponent plus the difference for the mean score: 1500; 1600; 1; 1700; 0 has mean
    // 1650 and score 0.5, which adds 0 and gives 1650. The own rating doesn't influence this form.
    if (!change)
        return { meanOpponent.SetScale(0, rmHalfEven) + BigDecimal(RatingDifference(Div(results, count))) };
    // Expected points over the counted games, cut to two decimals. For 20; 1600; 1700; 1 the
    // difference is -100, nearest to -102, so 0.36 is expected and the change is 20 × (1 - 0.36) =
    // 12.8.
    const BigDecimal expected = (ArcElo(own - meanOpponent) * count).SetScale(2, rmDown);
    return { (First(A[0]) * (results - expected)).StripTrailingZeros() };
}

// --- Registration ------------------------------------------------------------------------------

[[noreturn]] void Pole(const char* AName, const char* APoles)
{
    throw EMathError(std::string(AName) + " is undefined at " + APoles + ".");
}

// The functions of one real argument, computed in double precision; Pole reports an argument
// on a pole by the function's name.
struct TRealFunction {
    const char* Group;
    // Serves both as the library name and as the name in the error text of DoubleFunction.
    const char* Name;
    // A plain pointer, so entries must be lambdas without captures; that also lets the table be
    // constexpr.
    double (*Function)(double);
    const char* Description;
};

constexpr char cTrigonometric[] = "Trigonometric";
constexpr char cHyperbolic[] = "Hyperbolic";

// The position of an entry is its template index in RealFunction, and registration covers the
// whole table, so a new row needs no other change. Arguments outside a domain need no test here
// when the standard function returns NaN, because DoubleFunction reports that.
constexpr TRealFunction cRealFunctions[] = {
    { cTrigonometric, "Sin", [](double x) { return std::sin(x); }, "Sine." },
    { cTrigonometric, "Cos", [](double x) { return std::cos(x); }, "Cosine." },
    { cTrigonometric, "Tan",
        [](double x) {
            // A double can't hit pi/2 exactly, so std::tan would return a huge finite number
            // instead of failing; the cosine in the denominator reveals the pole.
            if (NearZero(std::cos(x), x))
                Pole("Tan", "odd multiples of pi/2");
            return std::tan(x);
        },
        "Tangent." },
    { cTrigonometric, "Csc",
        [](double x) {
            if (NearZero(std::sin(x), x))
                Pole("Csc", "multiples of pi");
            return 1 / std::sin(x);
        },
        "Cosecant." },
    { cTrigonometric, "Sec",
        [](double x) {
            if (NearZero(std::cos(x), x))
                Pole("Sec", "odd multiples of pi/2");
            return 1 / std::cos(x);
        },
        "Secant." },
    { cTrigonometric, "Cot",
        [](double x) {
            if (NearZero(std::sin(x), x))
                Pole("Cot", "multiples of pi");
            return std::cos(x) / std::sin(x);
        },
        "Cotangent." },
    { cTrigonometric, "ArcSin", [](double x) { return std::asin(x); }, "Inverse sine." },
    { cTrigonometric, "ArcCos", [](double x) { return std::acos(x); }, "Inverse cosine." },
    { cTrigonometric, "ArcTan", [](double x) { return std::atan(x); }, "Inverse tangent." },
    { cTrigonometric, "ArcCsc", [](double x) { return std::asin(1 / x); }, "Inverse cosecant." },
    { cTrigonometric, "ArcSec", [](double x) { return std::acos(1 / x); }, "Inverse secant." },
    { cTrigonometric, "ArcCot", [](double x) { return std::atan(1 / x); }, "Inverse cotangent." },
    { cHyperbolic, "Sinh", [](double x) { return std::sinh(x); }, "Hyperbolic sine." },
    { cHyperbolic, "Cosh", [](double x) { return std::cosh(x); }, "Hyperbolic cosine." },
    { cHyperbolic, "Tanh", [](double x) { return std::tanh(x); }, "Hyperbolic tangent." },
    { cHyperbolic, "Csch",
        [](double x) {
            // The hyperbolic sine vanishes at 0 only, and 0 is exact in a double, so a plain
            // comparison is enough here, unlike for the trigonometric poles.
            if (x == 0)
                Pole("Csch", "0");
            return 1 / std::sinh(x);
        },
        "Hyperbolic cosecant." },
    { cHyperbolic, "Sech", [](double x) { return 1 / std::cosh(x); }, "Hyperbolic secant." },
    { cHyperbolic, "Coth",
        [](double x) {
            if (x == 0)
                Pole("Coth", "0");
            return 1 / std::tanh(x);
        },
        "Hyperbolic cotangent." },
    { cHyperbolic, "ArSinh", [](double x) { return std::asinh(x); }, "Inverse hyperbolic sine." },
    { cHyperbolic, "ArCosh", [](double x) { return std::acosh(x); }, "Inverse hyperbolic cosine." },
    { cHyperbolic, "ArTanh",
        [](double x) {
            // At ±1 std::atanh gives an infinity, which would surface as a range error; this names
            // the pole. Beyond ±1 it gives NaN, which DoubleFunction handles.
            if (std::fabs(x) == 1)
                Pole("ArTanh", "-1 and 1");
            return std::atanh(x);
        },
        "Inverse hyperbolic tangent." },
    { cHyperbolic, "ArCsch",
        [](double x) {
            if (x == 0)
                Pole("ArCsch", "0");
            return std::asinh(1 / x);
        },
        "Inverse hyperbolic cosecant." },
    { cHyperbolic, "ArSech",
        [](double x) {
            if (x == 0)
                Pole("ArSech", "0");
            return std::acosh(1 / x);
        },
        "Inverse hyperbolic secant." },
    { cHyperbolic, "ArCoth",
        [](double x) {
            // Only the poles need a test: for |x| < 1 the reciprocal exceeds 1 in size and
            // std::atanh returns NaN.
            if (std::fabs(x) == 1)
                Pole("ArCoth", "-1 and 1");
            return std::atanh(1 / x);
        },
        "Inverse hyperbolic cotangent." },
};

// One library function per entry: the library takes plain function addresses.
template <std::size_t AIndex> TValue RealFunction(TEvaluator&, const TArgs& A)
{
    // The index is a template argument because TFunctionAddress carries no data; each instance
    // therefore has its own address that fixes its table row.
    return DoubleFunction(A, cRealFunctions[AIndex].Name, cRealFunctions[AIndex].Function);
}

// The fold over the comma operator expands to one Register call per index, in table order.
template <std::size_t... AIndex>
void RegisterRealFunctions(TFunctions& F, std::index_sequence<AIndex...>)
{
    (F.Register(cRealFunctions[AIndex].Group, cRealFunctions[AIndex].Name, 1, RealFunction<AIndex>,
         cRealFunctions[AIndex].Description),
        ...);
}

// Each element rounded to an integer.
template <TRoundingMode AMode> TValue Rounded(TEvaluator&, const TArgs& A)
{
    // The mode is a template argument for the same reason as the index of RealFunction: it gives
    // each rounding mode an address of its own.
    return Each(A[0], [](const BigDecimal& x) { return x.SetScale(0, AMode); });
}

// The argument count given to Register is a contract with the body: functions with a fixed count
// index A without looking at its size, while those with -1 must cope with any size, including
// none. Keep the two in step when changing an entry.
void RegisterAll(TFunctions& F)
{
    const std::string arithmetic = "Arithmetic", logic = "Logic", trigonometric = cTrigonometric,
                      statistics = "Statistics", physics = "Physics", chess = "Chess";
    // Both branches arrive as computed values; the function merely picks one and returns it whole.
    // An empty condition counts as 0 and selects the third argument.
    F.Register(
        "Conditional Tests", "IfElse", 3,
        [](TEvaluator&, const TArgs& A) -> TValue { return First(A[0]).IsZero() ? A[2] : A[1]; },
        "The second argument when the first is not 0, else the third.");
    F.Register(
        arithmetic, "Equal", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Compare(A, [](int c) { return c == 0; });
        },
        "1 when equal, else 0.");
    F.Register(
        arithmetic, "Greater", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Compare(A, [](int c) { return c > 0; });
        },
        "1 when greater, else 0.");
    F.Register(
        arithmetic, "Less", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Compare(A, [](int c) { return c < 0; });
        },
        "1 when less, else 0.");
    F.Register(
        arithmetic, "GreaterOrEqual", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Compare(A, [](int c) { return c >= 0; });
        },
        "1 when greater or equal, else 0.");
    F.Register(
        arithmetic, "LessOrEqual", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Compare(A, [](int c) { return c <= 0; });
        },
        "1 when less or equal, else 0.");
    F.Register(
        arithmetic, "E", 0, [](TEvaluator&, const TArgs&) -> TValue { return { EulerNumber() }; },
        "Euler's number e.");
    F.Register(
        physics, "C", 0,
        [](TEvaluator&, const TArgs&) -> TValue { return { BigDecimal(299792458) }; },
        "The speed of light in m/s.");
    F.Register(
        arithmetic, "neg", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal { return -x; });
        },
        "Each element negated.");
    F.Register(
        arithmetic, "inv", 1,
        [](TEvaluator&, const TArgs& A) -> TValue { return { Div(cOne, SumOf(A[0])) }; },
        "1 divided by the sum.");
    F.Register(
        arithmetic, "plus", 2,
        [](TEvaluator&, const TArgs& A) -> TValue { return Plus(A[0], A[1]); },
        "Element by element sum.");
    F.Register(
        arithmetic, "minus", 2,
        [](TEvaluator&, const TArgs& A) -> TValue { return Plus(A[0], Negated(A[1])); },
        "Element by element difference.");
    // The right side is summed first, so the operation isn't symmetric for vectors: (1; 2) × (3;
    // 4) gives (7; 14), but (3; 4) × (1; 2) gives (9; 12).
    F.Register(
        arithmetic, "mul", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            const BigDecimal s = SumOf(A[1]);
            return Each(A[0], [&s](const BigDecimal& x) { return x * s; });
        },
        "Each element times the sum of the right side.");
    F.Register(
        arithmetic, "div", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            const BigDecimal s = SumOf(A[1]);
            return Each(A[0], [&s](const BigDecimal& x) { return Div(x, s); });
        },
        "Each element divided by the sum of the right side.");
    F.Register(
        arithmetic, "mod", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            const BigDecimal s = SumOf(A[1]);
            return Each(A[0], [&s](const BigDecimal& x) { return Modulo(x, s); });
        },
        "Each element modulo the sum of the right side.");
    F.Register(
        arithmetic, "power", 2,
        [](TEvaluator&, const TArgs& A) -> TValue { return { PowerOf(First(A[0]), First(A[1])) }; },
        "Base to the exponent.");
    F.Register(
        arithmetic, "log", 2,
        [](TEvaluator&, const TArgs& A) -> TValue {
            const double base = LnOf(First(A[0]));
            // The logarithm of 1 is 0, and dividing by it would give infinity or NaN.
            if (base == 0)
                throw EMathError("Logarithm base must not be 1.");
            return FromDouble(LnOf(First(A[1])) / base);
        },
        "Logarithm (base; value).");
    F.Register(
        arithmetic, "ln", 1,
        [](TEvaluator&, const TArgs& A) -> TValue { return FromDouble(LnOf(First(A[0]))); },
        "Natural logarithm.");
    F.Register(
        arithmetic, "exp", 1,
        [](TEvaluator&, const TArgs& A) -> TValue { return { Exp(First(A[0])) }; },
        "e to the power.");
    F.Register(
        arithmetic, "sqr", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal { return x * x; });
        },
        "Each element squared.");
    F.Register(
        arithmetic, "sqrt", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal { return SqrtOf(x); });
        },
        "Each square root.");
    F.Register(arithmetic, "floor", 1, Rounded<rmFloor>, "Each rounded down.");
    F.Register(arithmetic, "ceil", 1, Rounded<rmCeiling>, "Each rounded up.");
    F.Register(arithmetic, "trunc", 1, Rounded<rmDown>, "Each rounded towards zero.");
    F.Register(arithmetic, "RoundTowardsZero", 1, Rounded<rmDown>, "Each rounded towards zero.");
    F.Register(arithmetic, "RoundAwayFromZero", 1, Rounded<rmUp>, "Each rounded away from zero.");
    F.Register(
        arithmetic, "RoundHalfCeil", 1, Rounded<rmHalfCeiling>, "Each to the nearest, halves up.");
    F.Register(
        arithmetic, "RoundHalfFloor", 1, Rounded<rmHalfFloor>, "Each to the nearest, halves down.");
    F.Register(arithmetic, "RoundHalfTowardsZero", 1, Rounded<rmHalfDown>,
        "Each to the nearest, halves towards zero.");
    F.Register(arithmetic, "RoundHalfAwayFromZero", 1, Rounded<rmHalfUp>,
        "Each to the nearest, halves away from zero.");
    F.Register(arithmetic, "RoundHalfToEven", 1, Rounded<rmHalfEven>,
        "Each to the nearest, halves to even.");
    F.Register(arithmetic, "round", 1, Rounded<rmHalfEven>, "Each to the nearest, halves to even.");
    F.Register(
        arithmetic, "frac", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal {
                // Taking the absolute value first makes the result non-negative: -2.75 gives 0.75.
                return x.Abs() - x.Abs().SetScale(0, rmFloor);
            });
        },
        "Each fractional part.");
    F.Register(
        arithmetic, "abs", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal { return x.Abs(); });
        },
        "Each absolute value.");
    F.Register(
        arithmetic, "not", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            // For integers -a - 1 equals the two's complement inversion, so 5 gives -6. No integer
            // check is made: 2.5 gives -3.5.
            return Each(A[0], [](const BigDecimal& x) -> BigDecimal { return -x - cOne; });
        },
        "Each bitwise complement, -a - 1.");
    F.Register(
        arithmetic, "inc", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            TValue v = A[0];
            // An empty vector is treated as 0, so inc gives 1. Elements after the first are kept
            // unchanged.
            if (v.empty())
                v.emplace_back();
            v[0] = v[0] + cOne;
            return v;
        },
        "The first element plus 1.");
    F.Register(
        arithmetic, "dec", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            TValue v = A[0];
            if (v.empty())
                v.emplace_back();
            v[0] = v[0] - cOne;
            return v;
        },
        "The first element minus 1.");
    F.Register(
        arithmetic, "fact", 1,
        [](TEvaluator&, const TArgs& A) -> TValue { return { Factorial(First(A[0])) }; },
        "Factorial.");
    F.Register(arithmetic, "Gamma", 1, Gamma, "The gamma function.");
    // A second name for the same function address.
    F.Register(arithmetic, "\xCE\x93", 1, Gamma, "The gamma function.");
    F.Register(
        arithmetic, "GCD", -1,
        [](TEvaluator&, const TArgs& A) -> TValue { return GCDOrLCM(A, false); },
        "Greatest common divisor.");
    F.Register(
        arithmetic, "LCM", -1,
        [](TEvaluator&, const TArgs& A) -> TValue { return GCDOrLCM(A, true); },
        "Least common multiple.");

    F.Register(
        logic, "false", 0, [](TEvaluator&, const TArgs&) -> TValue { return { cZero }; }, "0.");
    F.Register(
        logic, "true", 0, [](TEvaluator&, const TArgs&) -> TValue { return { cOne }; }, "1.");
    F.Register(
        logic, "shl", -1, [](TEvaluator&, const TArgs& A) -> TValue { return Shift(A, true); },
        "Multiplied by 2 to the power of each further argument.");
    F.Register(
        logic, "shr", -1, [](TEvaluator&, const TArgs& A) -> TValue { return Shift(A, false); },
        "Divided by 2 to the power of each further argument.");
    F.Register(
        logic, "and", -1, [](TEvaluator&, const TArgs& A) -> TValue { return BitFold(A, boAnd); },
        "Bitwise and.");
    F.Register(
        logic, "or", -1, [](TEvaluator&, const TArgs& A) -> TValue { return BitFold(A, boOr); },
        "Bitwise or.");
    F.Register(
        logic, "nor", -1, [](TEvaluator&, const TArgs& A) -> TValue { return BitFold(A, boNor); },
        "Bitwise not or.");
    F.Register(
        logic, "xor", -1, [](TEvaluator&, const TArgs& A) -> TValue { return BitFold(A, boXor); },
        "Bitwise exclusive or.");
    F.Register(
        logic, "xnor", -1, [](TEvaluator&, const TArgs& A) -> TValue { return BitFold(A, boXnor); },
        "Bitwise equivalence.");

    F.Register(
        trigonometric, "Pi", 0, [](TEvaluator&, const TArgs&) -> TValue { return { PiNumber() }; },
        "The number pi.");
    F.Register(
        trigonometric, "\xCF\x80", 0,
        [](TEvaluator&, const TArgs&) -> TValue { return { PiNumber() }; }, "The number pi.");
    // Adds the table of real functions, with the index sequence sized by the table itself.
    RegisterRealFunctions(F, std::make_index_sequence<std::size(cRealFunctions)>());

    F.Register(
        statistics, "Count", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            return { BigDecimal(static_cast<long long>(A.size())) };
        },
        "The number of arguments.");
    F.Register(
        statistics, "Sum", -1, [](TEvaluator&, const TArgs& A) -> TValue { return SumAll(A); },
        "Element by element sum.");
    F.Register(
        statistics, "Avg", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.empty())
                return {};
            const BigDecimal n(static_cast<long long>(A.size()));
            // Divides each position by the number of arguments, including those too short to reach
            // it: Avg((1; 2); (3)) sums to (4; 2) and gives (2; 1).
            return Each(SumAll(A), [&n](const BigDecimal& x) { return Div(x, n); });
        },
        "Arithmetic mean.");
    F.Register(
        statistics, "AvgG", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.empty())
                return {};
            // Adding logarithms avoids a product that could leave the double range: for 4 and 9 it
            // is exp((ln 4 + ln 9) / 2), about 6.
            double logs = 0;
            for (const TValue& item : A) {
                // A zero makes the whole mean zero and has no logarithm, so it ends the loop at
                // once; arguments after it aren't examined. A negative number reached before that
                // throws in LnOf.
                if (First(item).IsZero())
                    return { cZero };
                logs += LnOf(First(item));
            }
            return FromDouble(std::exp(logs / static_cast<double>(A.size())));
        },
        "Geometric mean.");
    F.Register(
        statistics, "AvgH", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.empty())
                return {};
            // Collects the reciprocals: 3 and 6 give 1/3 + 1/6 = 0.5, and 2 / 0.5 is 4 up to
            // rounding.
            BigDecimal sum;
            for (const TValue& item : A)
                sum = sum + Div(cOne, First(item));
            return { Div(BigDecimal(static_cast<long long>(A.size())), sum) };
        },
        "Harmonic mean.");
    F.Register(
        statistics, "Min", -1,
        [](TEvaluator&, const TArgs& A) -> TValue { return MinMax(A, false); },
        "The argument with the smallest sum.");
    F.Register(
        statistics, "Max", -1,
        [](TEvaluator&, const TArgs& A) -> TValue { return MinMax(A, true); },
        "The argument with the largest sum.");
    F.Register(
        statistics, "dx", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.size() < 2)
                return {};
            // The mean must be known before the deviations, hence two passes. For 1, 2, 3, 4 the
            // deviations from 2.5 add up to 4, and the result is 1.
            const BigDecimal mean = MeanOfFirsts(A, 1);
            BigDecimal       sum;
            for (const TValue& item : A)
                sum = sum + (First(item) - mean).Abs();
            return { Div(sum, BigDecimal(static_cast<long long>(A.size()))) };
        },
        "Mean absolute deviation.");
    F.Register(
        statistics, "Variance0", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.size() < 2)
                return {};
            return { Variance(A) };
        },
        "Population variance.");
    F.Register(
        statistics, "ex", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.size() < 2)
                return {};
            return { SqrtOf(Variance(A)) };
        },
        "Population standard deviation.");
    F.Register(
        statistics, "VarianceCoef", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.size() < 2)
                return {};
            return { SqrtOf(Div(Variance(A), MeanOfFirsts(A, 1))) };
        },
        "Square root of variance divided by mean.");
    // The third central moment over the cube of the standard deviation: E[x³] − 3μσ² − μ³.
    F.Register(
        statistics, "Skew", -1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            if (A.size() < 2)
                return {};
            const BigDecimal mean = MeanOfFirsts(A, 1);
            const BigDecimal variance = Variance(A);
            const BigDecimal sigma = SqrtOf(variance);
            // For 0, 0, 3 the mean is 1, the variance 3 - 1 = 2 and the mean cube 9, so the moment
            // is 9 - 6 - 1 = 2. Divided by the cube of √2 that is about 0.707.
            const BigDecimal moment
                = MeanOfFirsts(A, 3) - BigDecimal(3) * mean * variance - mean * mean * mean;
            return { Div(moment, sigma * sigma * sigma) };
        },
        "Skewness.");
    F.Register(statistics, "Random", -1, Random,
        "Random number: 0 to 1, 0 to maximum, or minimum to maximum.");

    F.Register(
        physics, "EarthRadius", 0,
        [](TEvaluator&, const TArgs&) -> TValue { return { BigDecimal(6378000) }; },
        "Earth radius in metres.");
    F.Register(
        physics, "EarthGravityOnSurface", 0,
        [](TEvaluator&, const TArgs&) -> TValue { return { BigDecimal(mpz_class(980665), 5) }; },
        "Standard gravity in m/s^2.");
    F.Register(
        physics, "EarthGravity", 1,
        [](TEvaluator&, const TArgs& A) -> TValue {
            const BigDecimal r = First(A[0]);
            const BigDecimal g(mpz_class(980665), 5), radius(6378000);
            // Outside the radius gravity falls with the square of the distance: at twice the
            // radius q is 0.5 and the result a quarter of g.
            if (r > radius) {
                const BigDecimal q = Div(radius, r);
                return { g * q * q };
            }
            // Inside, gravity is taken as proportional to the distance, as for a uniform sphere.
            // Both formulas give g at the radius itself, so there is no jump; zero and negative
            // distances give no value.
            if (r.Sign() > 0)
                return { Div(g * r, radius) };
            return {};
        },
        "Gravity at a distance in metres from the centre of the Earth.");

    F.Register(chess, "Elo", -1, Elo, "Rating difference of a score.");
    F.Register(
        chess, "ArcElo", -1,
        [](TEvaluator&, const TArgs& A) -> TValue { return { ArcElo(SumOf(SumAll(A))) }; },
        "Score of a rating difference.");
    // Three names share one function; which quantity is returned depends on the number of
    // arguments, not on the name used.
    F.Register(chess, "EloC", -1, EloPerformance, "Performance or rating change.");
    F.Register(chess, "EloDif", -1, EloPerformance, "Performance or rating change.");
    F.Register(chess, "EloPerfo", -1, EloPerformance, "Performance or rating change.");
}

// Joins the arguments in order into one flat vector, so nesting disappears: (1; (2; 3)) has three
// elements. Empty arguments add nothing.
TValue VectorOf(TExpressionTreeEvaluator&, const TArgs& A)
{
    TValue result;
    for (const TValue& item : A)
        result.insert(result.end(), item.begin(), item.end());
    return result;
}
} // namespace

const TFunctions& Functions()
{
    // The static is filled by the lambda in its initialiser and is constant from then on, so
    // pointers and references to its entries stay valid while the program runs.
    static const TFunctions functions = [] {
        TFunctions result;
        RegisterAll(result);
        return result;
    }();
    return functions;
}

// Looks an operator up by name in the same library that users call from. The spelling "Plus" finds
// "plus" because names are case-insensitive; an unregistered name throws instead of returning
// null.
const TFunction& OperatorFunction(const std::string& AName)
{
    const TFunction* function = Functions().Find(AName);
    if (function == nullptr)
        throw EMathError("Unknown operator function " + AName + ".");
    return *function;
}

const TFunction& VectorFunction()
{
    // Kept outside the library, so Functions().Find doesn't offer it by name; brackets reach it
    // through this accessor.
    static const TFunction function { "Vector", "Arithmetic", -1, VectorOf,
        "The elements of all arguments." };
    return function;
}
} // namespace app
