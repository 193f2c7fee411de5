// Boards other than 8 × 8: neighbours of the top rows lie beyond square number 127 although
// every playable square is below it, so square arithmetic must not wrap.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "game/uChessMoveGenerator.h"
#include "game/uMoveGenerator.h"
#include "game/uMoveList.h"
#include "tests/common/uMoveTexts.h"
#include "tests/game/uChessTestPositions.h"

namespace app {
namespace {
// Lists the moves as sorted texts, so the cases do not depend on the generator's order. Expected
// lists must be sorted as text as well: h10f9 comes before h1g1. The position is declared before
// the generator, which works on a plain pointer to it, and so outlives it.
std::vector<std::string> SortedMoves(const std::string& APosition, bool AEvaluate)
{
    auto                position = MakeChessPosition(APosition);
    TChessMoveGenerator generator;
    generator.SetEvaluate(AEvaluate);
    generator.SetPosition(position.get());
    std::vector<std::string> moves = test::MoveTextList(generator);
    std::sort(moves.begin(), moves.end());
    return moves;
}
}  // namespace

TEST(TChessMoveGenerator, KnightsOnTheTopRowsOfLargeBoardsStayOnTheBoard)
{
    // Each knight stands in the top right corner, where two of its eight jumps stay on the board:
    // from i9 only g8 and h7. The other three moves are the king's.
    const struct {
        const char*              Position;
        std::vector<std::string> Moves;
    } cases[] = {
        {"8N/9/9/9/9/9/9/9/k7K w - - 0 1", {"i1h1", "i1h2", "i1i2", "i9g8", "i9h7"}},
        {"8n/9/9/9/9/9/9/9/k7K b - - 0 1", {"a1a2", "a1b1", "a1b2", "i9g8", "i9h7"}},
        {"9N/10/10/10/10/10/10/k8K w - - 0 1", {"j1i1", "j1i2", "j1j2", "j8h7", "j8i6"}},
        {"7N/8/8/8/8/8/8/8/8/k6K w - - 0 1", {"h10f9", "h10g8", "h1g1", "h1g2", "h1h2"}},
    };
    for (const auto& c : cases)
        for (bool evaluate : {true, false}) {
            SCOPED_TRACE(std::string(c.Position) + (evaluate ? " evaluating" : " fast"));
            EXPECT_EQ(SortedMoves(c.Position, evaluate), c.Moves);
        }
}
}  // namespace app
