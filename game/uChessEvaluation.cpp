/*
 * Turns the chess weights into lookup tables for material, piece activity and move bonus, and
 * flattens a pair of score records into table rows. The setters only store a weight, so Update
 * must run again before a change shows in the tables.
 */
#include "game/uChessEvaluation.h"

#include <cmath>

namespace app {
std::vector<TScoreRow> TPreciseScores::Rows() const
{
    std::vector<TScoreRow> rows;
    for (std::size_t type = 0; type < 4; ++type)
        rows.push_back({cScoreTypeNames[type], Scores[0].FValues[type], Scores[1].FValues[type]});
    for (std::size_t kind = 0; kind < 6; ++kind)
        for (std::size_t type = 0; type < 4; ++type)
            rows.push_back({"Piece " + std::to_string(kind + 1) + " " + cScoreTypeNames[type],
                            Scores[0].FPieceValues[kind][type], Scores[1].FPieceValues[kind][type]});
    return rows;
}

TChessEvaluation::TChessEvaluation()
{
    // During construction this virtual call runs this class's own version, not an override further
    // down.
    Update();
}

void TChessEvaluation::Update()
{
    TSquaredBoardEvaluation::Update();
    // The bonus flattens out as moves increase: 0 moves give 0, 8 give 7 and 24 give 10.
    for (std::size_t n = 0; n < FMoveBonus.size(); ++n)
        FMoveBonus[n] = static_cast<std::int16_t>(
            std::floor((1.0 - std::exp(-static_cast<double>(n) / 8.0)) * 11.0 + 0.5));

    constexpr std::array<std::int32_t, 7> cNormal = {0, 100, 237, 234, 444, 876, 350};
    constexpr std::array<std::int32_t, 7> cReuse  = {0, 100, 150, 150, 150, 376, 350};
    const auto& base = FReuseCapturedPieces ? cReuse : cNormal;

    // Activity before weighting, from the unweighted values.
    constexpr std::array<std::int16_t, 7> cTowardsEmpty = {0, 6, 10, 6, 4, 1, -10};
    std::array<std::array<std::int64_t, 13>, 7> white{};
    for (std::size_t kind = 1; kind <= 6; ++kind)
        for (int cell = -6; cell <= 6; ++cell) {
            // Seen from White: negative cells hold Black's pieces and score by their worth, so a
            // queen gives 876 / 15 = 58. Among own pieces, only the king's row scores.
            std::int64_t value = 0;
            if (cell == 0)
                value = cTowardsEmpty[kind];
            else if (cell > 0)
                value = kind == 6 ? 16 : 0;
            else
                value = base[static_cast<std::size_t>(-cell)] / 15;
            white[kind][static_cast<std::size_t>(cell + 6)] = value;
        }

    Material[0] = 0;
    for (std::size_t kind = 1; kind <= 6; ++kind)
        Material[kind] = static_cast<std::int32_t>(
            Jitter(RoundedDivision(base[kind] * FMaterialWeight, 100)));
    for (auto& row : PieceActivities)
        row.fill(0);
    for (std::size_t kind = 1; kind <= 6; ++kind)
        for (int cell = -6; cell <= 6; ++cell) {
            // Computed once and stored for both sides, so they stay equal whatever Jitter returns.
            // A white knight towards a black queen fills [8][1], and its mirror [4][11].
            const auto value = static_cast<std::int16_t>(Jitter(RoundedDivision(
                white[kind][static_cast<std::size_t>(cell + 6)] * FPieceActivityWeight, 100)));
            PieceActivities[6 + kind][static_cast<std::size_t>(cell + 6)] = value;
            // Black's rows mirror White's: −k towards −c equals k towards c.
            PieceActivities[6 - kind][static_cast<std::size_t>(-cell + 6)] = value;
        }
}
}  // namespace app
