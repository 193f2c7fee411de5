#include <gtest/gtest.h>

#include "tests/variants/uVariantTestGames.h"

namespace app {
namespace {
struct TBitsCase {
    const char* Variant;
    const char* Position;
    int         Depth;
};
void PrintTo(const TBitsCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Variant << " " << ACase.Position;
}
// Every kind of move each variant has: castling (960 with the king already on its queen-side
// destination), en passant, promotions with and without capture, explosions, drops, promoted
// pieces captured back into a pocket, horde pawns on the first row.
constexpr TBitsCase cBitsCases[] = {
    {"chess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"chess", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"chess960", "r1k1r3/pppppppp/8/8/8/8/PPPPPPPP/R1K1R3 w EAea - 0 1", 3},
    {"atomic", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"crazyhouse", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q~1p/PPPBBPPP/R3K2R[Pn] w KQkq - 0 1", 2},
    {"crazyhouse", "r2qk2r/pPp2ppp/2n5/3pP3/1b1Pn3/2N5/PP3PPP/R1BQKB~1R[QRbnp] w KQkq d6 0 1", 2},
    {"kingOfTheHill", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    // The knight and the king stand between a rook or bishop and the other king: leaving
    // the line gives check.
    {"racingKings", "7r/8/8/8/R1N2k2/8/3K4/B6n w - - 0 1", 3},
    {"racingKings", "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1", 3},
    {"horde", "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1", 3},
};

// The nodes where the bit sets the position keeps differ from those built from its cells, or
// where the generator's count differs from its list.
int CountFaultyNodes(TChessPosition& APosition, TChessMoveGenerator& AGenerator, int ADepth)
{
    std::unique_ptr<TPosition> clone = APosition.Clone();
    const TChessBits*          fresh = static_cast<TChessPosition&>(*clone).Bits();
    const TChessBits*          kept  = APosition.Bits();
    const std::uint64_t        count = AGenerator.CountMoves();
    TMoveListScope             scope(AGenerator);
    int stale = fresh == nullptr || kept == nullptr || !(*fresh == *kept) || count != scope.List().Count;
    if (ADepth == 0)
        return stale;
    for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
        APosition.MakeRevertableMove(*move);
        stale += CountFaultyNodes(APosition, AGenerator, ADepth - 1);
        APosition.RevertMove(*move);
    }
    return stale;
}
class TChessPositionBits : public testing::TestWithParam<TBitsCase> {};
}  // namespace

TEST_P(TChessPositionBits, FollowEveryMoveAndItsUndo)
{
    test::TVariantGame game = test::MakeGame(GetParam().Variant, GetParam().Position);
    const TChessBits   before = *game.Position->Bits();
    EXPECT_EQ(CountFaultyNodes(*game.Position, *game.Generator, GetParam().Depth), 0);
    EXPECT_TRUE(*game.Position->Bits() == before);
}
INSTANTIATE_TEST_SUITE_P(ChessFamily, TChessPositionBits, testing::ValuesIn(cBitsCases));

TEST(TChessPosition, HasNoBitSetsOffTheChessBoard)
{
    test::TVariantGame game = test::MakeGame("minishogi");
    EXPECT_EQ(game.Position->Bits(), nullptr);
}
}  // namespace app
