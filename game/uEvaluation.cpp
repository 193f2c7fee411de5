/*
 * Fills a board's centrality table and scales weights randomly with rounding. Setting a board
 * triggers Update, which rebuilds Pri from its dimensions; Jitter works independently of the
 * board, through RoundedDivision.
 */
#include "game/uEvaluation.h"

#include "game/uSquaredBoard.h"
#include "support/uRandomGenerators.h"

namespace app {
std::int64_t RoundedDivision(std::int64_t ANumerator, std::int64_t ADenominator)
{
    const bool         negative = (ANumerator < 0) != (ADenominator < 0);
    const std::int64_t n        = ANumerator < 0 ? -ANumerator : ANumerator;
    const std::int64_t d        = ADenominator < 0 ? -ADenominator : ADenominator;
    // Adding half the divisor before truncating rounds halves up: 7 / 2 becomes 16 / 4 = 4, and -7
    // / 2 gives -4.
    const std::int64_t q        = (2 * n + d) / (2 * d);
    return negative ? -q : q;
}

TEvaluation::TEvaluation() : FRandomGenerator(std::make_unique<TVyRandomGenerator>()) { }

// Defined here because unique_ptr needs the complete generator type to destroy it.
TEvaluation::~TEvaluation() = default;

std::int64_t TEvaluation::Jitter(std::int64_t AValue)
{
    if (FRandomValue == 0)
        return AValue;
    const std::int64_t d =
        FRandomGenerator->RandomZeroDistance(static_cast<std::uint32_t>(FRandomValue < 0 ? -FRandomValue : FRandomValue));
    return RoundedDivision(AValue * (100 + d), 100);
}

void TSquaredBoardEvaluation::Update()
{
    // Drops values of a previous board; without a board the table stays zero.
    Pri = {};
    if (FSquaredBoard == nullptr)
        return;
    const std::int64_t width  = FSquaredBoard->SqXC();
    const std::int64_t height = FSquaredBoard->SqYC();
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            // Distance to the nearer edge: with width 8, x = 3 and x = 4 both give 3.
            const std::int64_t dx = x <= (width - 1) / 2 ? x : (width - 1) - x;
            const std::int64_t dy = y <= (height - 1) / 2 ? y : (height - 1) - y;
            Pri[static_cast<std::size_t>(FSquaredBoard->XYToI(x, y))] =
                static_cast<std::int8_t>((dx < dy ? dx : dy) + 1);
        }
}
}  // namespace app
