/*
 * Adds check counting to the chess move: a move that leaves the opponent in check raises the
 * mover's count, capped at three, and the hash key follows.
 */
#include "variants/uThreeCheckChessPosition.h"

namespace app {
std::unique_ptr<TPosition> TThreeCheckChessPosition::Clone() const
{
    auto result = std::make_unique<TThreeCheckChessPosition>();
    result->Assign(*this);
    return result;
}

void TThreeCheckChessPosition::DoMove(const TMove& AMove)
{
    inherited::DoMove(AMove);
    // The inherited move has already passed the turn.
    const int mover = FSide ^ 1;
    if (AMove.MovingPiece != cEmptySquare && InCheck(FSide))
        SetChecksGiven(mover, static_cast<std::uint8_t>(FChecksGiven[static_cast<std::size_t>(mover)] + 1));
}

void TThreeCheckChessPosition::SetChecksGiven(int APlayer, std::uint8_t ACount)
{
    std::uint8_t& count = FChecksGiven[static_cast<std::size_t>(APlayer & 1)];
    if (ACount > cChecksToWin)
        ACount = cChecksToWin;
    // The key takes the old count before the assignment and the new one after it.
    FHashTable->SwapChecks(FHash, APlayer, count);
    count = ACount;
    FHashTable->SwapChecks(FHash, APlayer, count);
}
}  // namespace app
