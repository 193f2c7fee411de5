#include "engine/uPositionView.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "tests/game/uChessTestPositions.h"
#include "tests/variants/uVariantTestGames.h"

namespace app {
TEST(TPositionView, DrawsTheBoardOnTheConsole)
{
    TConsoleCapture capture;
    auto position = MakeChessPosition("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    position->CapturedPieces().Add(0, cQueen);
    WriteBoardToConsole(*position);
    const std::string text = capture.Output();
    EXPECT_EQ(text.substr(0, 48), "\n       a    b    c    d    e    f    g    h  \n\n");
    // Rank number, then cells of five characters, then the rank number again.
    const std::string blank(5, ' ');
    EXPECT_NE(text.find("  8  " + blank + blank + blank + blank + "  k  " + blank + blank + blank + "  8  \n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("  1  " + blank + blank + blank + blank + "  K  " + blank + blank + "  R  " + "  1  \n"),
              std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 19), "Captured Pieces: Q\n");
}

// The line under the board names the pieces off it as each game does: captured pieces, or the
// shogi hands (the first player's upper case).
TEST(TPositionView, TextLinesEndWithThePiecesOffTheBoard)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Last;
    };
    const TCase cases[] = {
        {"chess", "", "Captured Pieces: "},
        {"crazyhouse", "4k3/8/8/8/8/8/8/4K3[Qn] w - - 0 1", "Captured Pieces: Qn"},
        {"shogi", "4k4/9/9/9/9/9/9/9/4K4 b 2GPp 1", "Pieces in Hand: 2GPp"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variant);
        test::TVariantGame             game  = test::MakeGame(c.Variant, c.Position);
        const std::vector<std::string> lines = BoardTextLines(*game.Position);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.Last);
    }
}
}  // namespace app
