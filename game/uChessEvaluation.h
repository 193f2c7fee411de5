#pragma once

// Chess weights and tables, and the score records the move generator fills while it
// generates (one addition per term, so evaluation costs nothing beyond the generation).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/uEvaluation.h"

namespace app {
enum TScoreType : std::uint8_t { stMaterial, stSpace, stAttack, stSafety };
constexpr std::array<const char*, 4> cScoreTypeNames = {"Material", "Space", "Attack", "Safety"};

// One side's terms.
struct TPreciseScore {
    std::array<std::array<std::int64_t, 4>, 6> FPieceValues{};  // kind 1 … 6 × score type
    std::array<std::int64_t, 4>                FValues{};       // terms not tied to a piece
    std::int64_t                               FTotal = 0;

    void Add(std::int64_t AValue, std::int64_t APiece, TScoreType AScoreType)
    {
        const std::int64_t kind = APiece < 0 ? -APiece : APiece;
        FPieceValues[static_cast<std::size_t>(kind - 1)][AScoreType] += AValue;
        FTotal += AValue;
    }
    void Add(std::int64_t AValue, TScoreType AScoreType)
    {
        FValues[AScoreType] += AValue;
        FTotal += AValue;
    }
    void Clear() { *this = TPreciseScore(); }
};

// One row of the evaluation table: name, White, Black.
struct TScoreRow {
    std::string  Name;
    std::int64_t White;
    std::int64_t Black;
};

struct TPreciseScores {
    std::array<TPreciseScore, 2> Scores{};  // White first
    std::int64_t                 Complexity = 0;  // moves counted in both passes

    void Clear()
    {
        Scores[0].Clear();
        Scores[1].Clear();
        Complexity = 0;
    }
    // The rows of the evaluation table: the four terms not tied to a piece, then
    // "Piece <kind> <type>" for kinds 1 … 6 and the four types.
    std::vector<TScoreRow> Rows() const;
};

class TChessEvaluation : public TSquaredBoardEvaluation {
public:
    TChessEvaluation();

    void Update() override;

    std::int64_t GetMoveBonus(std::int64_t AMoveCount) const
    {
        return FMoveBonus[static_cast<std::size_t>(AMoveCount < 0 ? 0 : AMoveCount > 24 ? 24 : AMoveCount)];
    }
    // Activity of a piece of signed code APiece towards a cell holding ACell (−6 … 6).
    std::int16_t Activity(std::int8_t APiece, std::int8_t ACell) const
    {
        return PieceActivities[static_cast<std::size_t>(APiece + 6)][static_cast<std::size_t>(ACell + 6)];
    }

    bool         ReuseCapturedPieces() const { return FReuseCapturedPieces; }
    void         SetReuseCapturedPieces(bool AValue) { FReuseCapturedPieces = AValue; }
    std::int64_t MaterialWeight() const { return FMaterialWeight; }
    void         SetMaterialWeight(std::int64_t AValue) { FMaterialWeight = AValue; }
    std::int64_t PieceActivityWeight() const { return FPieceActivityWeight; }
    void         SetPieceActivityWeight(std::int64_t AValue) { FPieceActivityWeight = AValue; }
    std::int64_t PawnStructureWeight() const { return FPawnStructureWeight; }
    void         SetPawnStructureWeight(std::int64_t AValue) { FPawnStructureWeight = AValue; }
    std::int64_t PassedPawnsWeight() const { return FPassedPawnsWeight; }
    void         SetPassedPawnsWeight(std::int64_t AValue) { FPassedPawnsWeight = AValue; }
    std::int64_t KingSafety() const { return FKingSafety; }
    void         SetKingSafety(std::int64_t AValue) { FKingSafety = AValue; }

private:
    bool                                    FReuseCapturedPieces = false;
    std::array<std::int16_t, 25>            FMoveBonus{};
    std::int64_t                            FMaterialWeight      = 100;
    std::int64_t                            FPieceActivityWeight = 100;
    std::int64_t                            FPawnStructureWeight = 0;
    std::int64_t                            FPassedPawnsWeight   = 0;
    std::int64_t                            FKingSafety          = 0;

public:
    std::array<std::array<std::int16_t, 16>, 13> PieceActivities{};  // piece −6 … 6 × cell −6 … 6
    std::array<std::int32_t, 7>                  Material{};         // kinds 0 … 6
};
}  // namespace app
