#pragma once

// Racing kings: chess moves, except that no move may give check; a king step onto the last
// rank wins and sets the score to 32765, and a king there has ended the race. Belongs to one thread, as every generator.

#include <cstdint>

#include "game/uChessMoveGenerator.h"
#include "variants/uKingGoal.h"

namespace app {
class TRacingKingsChessMoveGenerator final : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    // AGoal: the variant's.
    explicit TRacingKingsChessMoveGenerator(const TKingGoal& AGoal) : FGoal(AGoal)
    {
        FPlainChess          = false;
        FMayBeDecided        = true;
        FDecisiveKingSquares = AGoal.Bits();
        FNoChecks            = true;
        FCountsTwoPlies      = true;
    }

    void       SetPosition(TPosition* APosition) override;
    // A king stands on the last rank, unless White's got there first and Black, to move, can
    // still bring its own king there for a draw.
    bool          Decided() override;
    TMoveList*    Generate() override;
    // Chess's count from the bit sets, leaving out the moves that give check.
    std::uint64_t CountMoves() override;

protected:
    // Decided's rule on an 8 × 8 board's bit sets.
    bool DecidedOn(const TChessBits& ABits, int ASideToMove) const override;

    bool WinMove() const { return FWinMove; }

private:
    // Whether the move, made on the current board, would attack the opposing king.
    bool GivesCheck(const TMove& AMove) const;
    // Whether the line from AFrom in steps of AStep reaches ATarget over empty cells, AVacated
    // counting as empty.
    bool LineReaches(std::int64_t AFrom, std::int64_t ATarget, std::int64_t AStep,
                     std::int64_t AVacated) const;

    bool                       FWinMove        = false;
    std::int8_t                FOpponentKingPos = 0;
    TKingGoalCells             FGoal;
};
}  // namespace app
