// The dialect of the engine's moves is the protocol's choice for the current variant.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/uConsole.h"
#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "engine/uRandomEngine.h"
#include "game/uPosition.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
const std::string cCastles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

class MoveNotationChoiceTest : public ::testing::Test {
protected:
    MoveNotationChoiceTest()
    {
        FOutput.SetAnalysisInfo(FEngine.AnalysisInfo());
        FEngine.SetOutput(&FOutput);
    }
    // The engine's answer when only AMove may be searched.
    std::string SearchOnly(const std::string& AMove)
    {
        FEngine.LevelManager().SetMyLevel(std::make_unique<TMaximalDepthLevel>());
        FEngine.RootMoves().ExcludeAll();
        FEngine.RootMoves().Include(AMove);
        FEngine.Start();
        return FEngine.AnalysisInfo()->BestMove();
    }

    TConsoleCapture  FCapture;
    TUCIEngineOutput FOutput;  // outlives the engine, whose timer thread reads it
    TRandomEngine    FEngine;
};
}  // namespace

TEST(UCIMoveNotation, OnlyChess960CastlesAsKingTakesRook)
{
    if (GameVariants().Count() == 0)
        RegisterGameVariants(GameVariants());
    ASSERT_EQ(GameVariants().Count(), 15u);
    for (std::size_t i = 0; i < GameVariants().Count(); ++i) {
        const TGameVariant& variant = *GameVariants().Items(i);
        EXPECT_EQ(UCIMoveNotation(variant), variant.Name() == "chess960" ? mnUCIChess960 : mnUCI) << variant.Name();
    }
}

TEST_F(MoveNotationChoiceTest, TheProtocolsRuleDecidesHowMovesAreWrittenAndRead)
{
    FEngine.SetMoveNotationChooser([](const TGameVariant&) { return mnUCIChess960; });
    FEngine.SetPositionFromString(cCastles);
    EXPECT_EQ(SearchOnly("e1h1"), "e1h1");
    EXPECT_EQ(FEngine.MoveNotation(), mnUCIChess960);
    FEngine.DoMove("e1g1");  // the king's destination is still read
    EXPECT_EQ(FEngine.Position().ToFENString(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");

    FEngine.SetMoveNotationChooser(UCIMoveNotation);
    FEngine.SetPositionFromString(cCastles);
    EXPECT_EQ(SearchOnly("e1g1"), "e1g1");

    // A dialect chess has no form for is refused by name, not taken for an illegal move.
    FEngine.SetMoveNotationChooser([](const TGameVariant&) { return mnUSI; });
    try {
        FEngine.DoMove("e1g1");
        ADD_FAILURE() << "no error";
    } catch (const ENotSupportedException& e) {
        EXPECT_STREQ(e.what(), "Chess moves have no USI notation.");
    }
    EXPECT_EQ(FEngine.Position().ToFENString(), cCastles);
}
}  // namespace app
