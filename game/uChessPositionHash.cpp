/*
 * Draws the Zobrist key table of chess positions and computes a position's full key from it. If
 * nothing has filled the table yet, the first GetHash fills it from its own position's board;
 * later calls only read it. The full key starts at zero and takes in one key per feature present,
 * so it has to follow the same rules as the moves, which swap single keys as they go.
 */
#include "game/uChessPositionHash.h"

#include "game/uChessPosition.h"
#include "game/uHashKeySeed.h"
#include "support/uRandomGenerators.h"

namespace app {
// The order of the draws fixes the keys: one seed gives one sequence, so adding, dropping or
// moving a draw changes the keys drawn after it.
void TChessPositionHash::Initialize(const TChessPosition& AChessPosition)
{
    TVyRandomGenerator random;
    random.SetSeed(DrawHashKeySeed());
    auto draw = [&random](THash& AKey) {
        const std::uint32_t index = random.RandomU4();  // drawn before the code
        AKey                      = THash(index, random.RandomU8());
    };
    random.RandomU4();
    for (auto& row : FSquares)
        for (auto& key : row)
            key.Clear();
    const TSquaredBoard& board = AChessPosition.Board();
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i) {
        const std::int8_t square = board.UsedSquares()[static_cast<std::size_t>(i)];
        for (int piece = -6; piece <= 6; ++piece) {
            THash key{};
            draw(key);
            // Piece 0 draws a key too and discards it, which holds its place in the sequence; its
            // row stays zero. Code -6 lands in row 26 (-6 & 31).
            if (piece != 0)
                FSquares[static_cast<std::size_t>(piece & 31)][static_cast<std::size_t>(square)] = key;
        }
    }
    draw(FPlayer);
    for (THash& key : FEnPassant)
        draw(key);
    draw(FCastles[0][caKingSide]);
    draw(FCastles[0][caQueenSide]);
    draw(FCastles[1][caKingSide]);
    draw(FCastles[1][caQueenSide]);
    // Drawn last, so every other key stays what it was before three-check counted.
    for (auto& player : FChecks)
        for (std::size_t count = 1; count < player.size(); ++count)
            draw(player[count]);
}

THash TChessPositionHash::GetHash(const TChessPosition& AChessPosition)
{
    if (!Initialized())
        Initialize(AChessPosition);
    THash result{};
    if (AChessPosition.Side() == 1)
        SwapSideToMove(result);
    const TSquaredBoard& board = AChessPosition.Board();
    if (AChessPosition.EnPassant() != 0) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        board.IToXY(AChessPosition.EnPassant(), x, y);
        SwapEnPassant(result, x);
    }
    const TCastles& castles = AChessPosition.Castles();
    // A rook right counts only while its king byte is set, the same condition ClearCastleRight
    // tests before it swaps a key.
    for (int player = 0; player < 2; ++player) {
        if (castles[static_cast<std::size_t>(player * 3 + caKing)] == 0)
            continue;
        if (castles[static_cast<std::size_t>(player * 3 + caKingRook)] != 0)
            SwapCastle(result, player, caKingSide);
        if (castles[static_cast<std::size_t>(player * 3 + caQueenRook)] != 0)
            SwapCastle(result, player, caQueenSide);
    }
    for (int player = 0; player < 2; ++player)
        SwapChecks(result, player, AChessPosition.ChecksGiven(player));
    const TSquares& squares = board.Squares();
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i) {
        const std::int8_t square = board.UsedSquares()[static_cast<std::size_t>(i)];
        const std::int8_t piece  = squares[static_cast<std::size_t>(square)];
        if (PieceOnSquare(piece))
            SwapSquare(result, piece, square);
    }
    return result;
}

TChessPositionHash& ChessPositionHash()
{
    static TChessPositionHash table;
    return table;
}
}  // namespace app
