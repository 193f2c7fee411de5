#pragma once

// The key table of chess positions: Zobrist keys per (piece, square), side to move,
// en-passant column, castling right and checks given (three-check). One table serves the
// whole run; it is drawn once from a generator seeded with the run's key seed (uHashKeySeed;
// 0 unless a verification run asks for other keys), so keys are the same in every run. It is
// written once, before any perft thread starts, and only read afterwards, so threads share it
// without locks.

#include <array>
#include <cstdint>

#include "game/uChessTypes.h"
#include "game/uHash.h"

namespace app {
class TChessPosition;

class TChessPositionHash {
public:
    // Fills the table from the used squares of the position's board.
    void  Initialize(const TChessPosition& AChessPosition);
    bool  Initialized() const { return FPlayer.Code() != 0; }
    // The full key; initialises the table from this position first if needed.
    THash GetHash(const TChessPosition& AChessPosition);

    void SwapSideToMove(THash& AHash) const { AHash.Swap(FPlayer); }
    void SwapSquare(THash& AHash, std::int8_t APiece, std::int64_t ASquareIndex) const
    {
        AHash.Swap(SquareKey(APiece, ASquareIndex));
    }
    void SwapMove(THash& AHash, std::int8_t APiece, std::int64_t AFromSquareIndex,
                  std::int64_t AToSquareIndex) const
    {
        AHash.Swap(SquareKey(APiece, AFromSquareIndex));
        AHash.Swap(SquareKey(APiece, AToSquareIndex));
    }
    void SwapCastle(THash& AHash, std::int64_t APlayer, TCastleType ACastleType) const
    {
        AHash.Swap(FCastles[static_cast<std::size_t>(APlayer & 1)][ACastleType]);
    }
    // Checks given by a player (three-check); a count of 0 has no key, so positions without
    // checks given are keyed as in chess.
    void SwapChecks(THash& AHash, std::int64_t APlayer, std::int64_t ACount) const
    {
        AHash.Swap(FChecks[static_cast<std::size_t>(APlayer & 1)][static_cast<std::size_t>(ACount & 3)]);
    }
    // Columns beyond the table (boards wider than 23) have no key.
    void SwapEnPassant(THash& AHash, std::int64_t AColumn) const
    {
        if (AColumn >= 0 && AColumn < static_cast<std::int64_t>(FEnPassant.size()))
            AHash.Swap(FEnPassant[static_cast<std::size_t>(AColumn)]);
    }

    const THash& SquareKey(std::int8_t APiece, std::int64_t ASquareIndex) const
    {
        // Rows are indexed by the code's low 5 bits, so every cell value (also the shogi codes
        // up to ±14) lands inside the table; only the chess codes −6 … 6 carry keys.
        return FSquares[static_cast<std::size_t>(APiece & 31)][static_cast<std::size_t>(ASquareIndex & 127)];
    }

private:
    THash                                            FPlayer{};
    std::array<THash, 23>                            FEnPassant{};
    std::array<std::array<THash, 2>, 2>              FCastles{};
    std::array<std::array<THash, 4>, 2>              FChecks{};  // [player][checks given], [..][0] zero
    std::array<std::array<THash, 128>, 32>           FSquares{};
};

// The run's table (created empty on first use; filled by Initialize or the first GetHash).
TChessPositionHash& ChessPositionHash();
}  // namespace app
