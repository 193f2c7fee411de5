/*
 * Fills the random keys and combines them into a position's hash by XOR. GetHash builds the value
 * from the side to move, the pieces on the board and the hands, and must use the same keys as the
 * swaps in TShogiPosition::DoMove, or the two would drift apart. The keys depend on the order of
 * draws.
 */
#include "variants/uShogiPositionHash.h"

#include "game/uHashKeySeed.h"
#include "support/uRandomGenerators.h"
#include "variants/uShogiPosition.h"

namespace app {
TShogiPositionHash::TShogiPositionHash()
{
    TVyRandomGenerator random;
    random.SetSeed(DrawHashKeySeed());
    auto draw = [&random](THash& AKey) {
        const std::uint32_t index = random.RandomU4();  // drawn before the code
        AKey                      = THash(index, random.RandomU8());
    };
    // The result is dropped, but the draw shifts all keys that follow.
    random.RandomU4();
    for (std::size_t square = 0; square < 128; ++square)
        for (std::size_t code = 0; code < FSquares.size(); ++code) {
            draw(FSquares[code][square]);
            // Index 14 is piece code 0, the empty square. Its key is drawn and then cleared, so
            // the later keys keep their place in the sequence.
            if (code == 14)
                FSquares[code][square].Clear();
        }
    for (auto& side : FHands)
        for (auto& kind : side)
            for (std::size_t count = 1; count < kind.size(); ++count)
                draw(kind[count]);
    draw(FPlayer);
    // Needs FHands complete. HandKey caps the count, so the step at 18 is key 18 XOR itself and
    // changes nothing.
    for (std::int64_t side = 0; side < 2; ++side)
        for (std::int64_t kind = 0; kind < 16; ++kind)
            for (std::int64_t count = 0; count <= cMaxHandCount; ++count) {
                THash& step = FHandSteps[static_cast<std::size_t>(side)][static_cast<std::size_t>(kind)]
                                        [static_cast<std::size_t>(count)];
                step = HandKey(side, kind, count);
                step.Swap(HandKey(side, kind, count + 1));
            }
}

THash TShogiPositionHash::GetHash(const TShogiPosition& AShogiPosition) const
{
    THash result{};
    if (AShogiPosition.Side() == 1)
        SwapSideToMove(result);
    const TSquaredBoard& board   = AShogiPosition.Board();
    const TSquares&      squares = board.Squares();
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i) {
        const std::int8_t square = board.UsedSquares()[static_cast<std::size_t>(i)];
        const std::int8_t piece  = squares[static_cast<std::size_t>(square)];
        if (PieceOnSquare(piece))
            SwapSquare(result, piece, square);
    }
    const TShogiCapturedPieces& hands = AShogiPosition.CapturedPieces();
    for (int side = 0; side < 2; ++side)
        for (int kind = cShogiPawn; kind < cShogiKindCount; ++kind)
            result.Swap(HandKey(side, kind, hands.Count(side, kind)));
    return result;
}

const TShogiPositionHash& ShogiPositionHash()
{
    // A local static is built once, on the first call, even if several threads arrive together.
    static const TShogiPositionHash table;
    return table;
}
}  // namespace app
