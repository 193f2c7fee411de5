#include "engine/uPositionView.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "tests/game/uChessTestPositions.h"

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
}  // namespace app
