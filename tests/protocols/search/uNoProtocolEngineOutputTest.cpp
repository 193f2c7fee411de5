#include "protocols/search/uNoProtocolEngineOutput.h"

#include <gtest/gtest.h>

#include <thread>

#include "console/uConsole.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"

namespace app {
TEST(TNoProtocolEngineOutput, MessagesAreBareLines)
{
    TConsoleCapture         capture(true);
    TNoProtocolEngineOutput output;
    output.TellGUIInfo("Game variant changed to: chess");
    output.TellGUIError("Command Go: No level is set.");
    output.TellGUIDebug("side to move: white");
    EXPECT_EQ(capture.Output(), "Game variant changed to: chess\n"
                                "Command Go: No level is set.\n"
                                "side to move: white\n");
}

TEST(TNoProtocolEngineOutput, PropertiesAndScoreText)
{
    TNoProtocolEngineOutput output;
    EXPECT_EQ(output.NullMoveStr(), "--");
    EXPECT_FALSE(output.DebugMode());
    output.SetDebugMode(true);
    EXPECT_TRUE(output.DebugMode());
    EXPECT_EQ(output.AnalysisInfo(), nullptr);
    EXPECT_EQ(output.ScoreToStr(-120, sbUpper), "cp -120 upperbound");
    EXPECT_EQ(output.ScoreToStr(32762, sbExact), "mate 3");
}

// A search report asked of it fails with its name and leaves the output usable.
TEST(TNoProtocolEngineOutput, RefusedSearchReportLeavesTheOutputUsable)
{
    TConsoleCapture         capture(true);
    TNoProtocolEngineOutput output;
    TEngineOutput&          engineOutput = output;
    EXPECT_EQ(test::MessageOf<ENotSupportedException>([&] { engineOutput.DrawCurrLine("e2e4 e7e5"); }),
              "The engine output does not provide DrawCurrLine.");
    EXPECT_EQ(capture.Output(), "");
    std::thread([&] { output.TellGUIInfo("still usable"); }).join();  // no lock was left behind
    EXPECT_EQ(capture.Output(), "still usable\n");
}
}  // namespace app
