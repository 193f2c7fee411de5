#include "variants/uRuleChessGameVariants.h"

#include <gtest/gtest.h>

#include "tests/variants/uVariantTestGames.h"
#include "variants/uKingOfTheHillChessMoveGenerator.h"
#include "variants/uThreeCheckChessPosition.h"

namespace app {
using test::MakeGame;

TEST(TRacingKingsChessMoveGenerator, NoMoveGivesCheck)
{
    test::TVariantGame game = MakeGame("racingKings");
    TChessMoveGenerator chess;
    chess.SetEvaluate(false);
    chess.SetPosition(game.Position.get());
    TMoveListScope scope(*game.Generator);
    EXPECT_EQ(scope.List().Count, 21u);
    for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
        game.Position->MakeRevertableMove(*move);
        TMoveListScope reply(chess);
        EXPECT_EQ(chess.CheckingPiecePosition(1, 0), 0) << game.Position->MoveToString(*move);
        game.Position->RevertMove(*move);
    }
    // Direct checks: the rook to the last rank or the h-file, the bishop to the long diagonal.
    const std::string direct = MakeGame("racingKings", "7k/8/8/8/8/8/8/R1B1K3 w - - 0 1").MoveTexts();
    for (const char* refused : {"a1a8", "a1h1", "c1b2"})
        EXPECT_EQ(direct.find(refused), std::string::npos) << refused << ": " << direct;
    for (const char* listed : {"a1a7", "a1b1", "c1d2"})
        EXPECT_NE(direct.find(listed), std::string::npos) << listed << ": " << direct;
    // A discovered check: every move of the knight opens the h-file.
    const std::string discovered = MakeGame("racingKings", "7k/8/8/8/7N/8/8/4K2R w - - 0 1").MoveTexts();
    EXPECT_EQ(discovered.find("h4"), std::string::npos) << discovered;
    EXPECT_NE(discovered.find("h1h3"), std::string::npos) << discovered;
}

TEST(TRacingKingsChessMoveGenerator, AKingStepToTheLastRankWins)
{
    test::TVariantGame win = MakeGame("racingKings", "8/K7/8/8/8/8/8/7k w - - 0 1");
    { TMoveListScope scope(*win.Generator); }
    EXPECT_EQ(win.Generator->Score(), cWinningMoveScore);
    test::TVariantGame notYet = MakeGame("racingKings", "8/8/K7/8/8/8/8/7k w - - 0 1");
    { TMoveListScope scope(*notYet.Generator); }
    EXPECT_EQ(notYet.Generator->Score(), cNoScore);
}

TEST(TKingOfTheHillChessMoveGenerator, ALegalKingStepOntoTheHillWins)
{
    struct TCase {
        const char*  Position;
        std::int16_t Score;
    };
    const TCase cases[] = {
        {"4r3/8/8/8/8/4K3/8/k7 w - - 0 1", cWinningMoveScore},  // d4 is free
        {"3rr3/8/8/8/8/4K3/8/k7 w - - 0 1", cNoScore},          // e4 on the checking file, d4 covered
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", cNoScore},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        test::TVariantGame game = MakeGame("kingOfTheHill", c.Position);
        { TMoveListScope scope(*game.Generator); }
        EXPECT_EQ(game.Generator->Score(), c.Score);
    }
}

TEST(TGiveawayChessGameVariant, CapturesAreCompulsoryAndTheKingIsAMan)
{
    struct TCase {
        const char* Position;
        const char* Moves;
    };
    const TCase cases[] = {
        {"8/8/8/8/3p4/4P3/8/K6k w - - 0 1", "e3d4"},
        {"8/8/8/8/8/2p5/1p6/K6k w - - 0 1", "a1b2"},  // the king takes a guarded pawn
        {"8/P7/8/8/8/8/8/8 w - - 0 1", "a7a8k a7a8q a7a8r a7a8b a7a8n"},
        // No royal king: taking en passant is never refused for opening the rank.
        {"8/8/8/K2pP2r/8/8/8/8 w - d6 0 1", "e5d6"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        EXPECT_EQ(MakeGame("giveaway", c.Position).MoveTexts(), c.Moves);
    }
}

TEST(THordeGameVariant, PawnsOnTheFirstRankStepOnce)
{
    EXPECT_EQ(MakeGame("horde", "k7/8/8/8/8/8/8/P7 w - - 0 1").MoveTexts(), "a1a2");
    EXPECT_EQ(MakeGame("horde").MoveTexts().size(), std::string("a4a5 ").size() * 8 - 1);
}

TEST(TThreeCheckChessPosition, KeepsItsCounterThroughMovesAndCopies)
{
    test::TVariantGame game = MakeGame("3Check");
    auto&              position = static_cast<TThreeCheckChessPosition&>(*game.Position);
    position.SetCheckCount(2);
    const std::unique_ptr<TMove> first = position.StringToMove("e2e4");
    position.MakeRevertableMove(*first);
    position.SetCheckCount(3);
    const std::unique_ptr<TPosition> clone = position.Clone();
    EXPECT_EQ(static_cast<TThreeCheckChessPosition&>(*clone).CheckCount(), 3);
    const std::unique_ptr<TMove> move = position.StringToMove("e7e5");
    position.MakeRevertableMove(*move);
    position.RevertMove(*move);
    EXPECT_EQ(position.CheckCount(), 3);
    position.RevertMove(*first);
    EXPECT_EQ(position.CheckCount(), 2);
    EXPECT_EQ(position.ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

// A game its own rule has ended is decided for a search, while perft's generator still lists
// moves there. Racing kings: Black, to move after White's king arrived, may still draw by
// arriving too.
TEST(TGameVariant, DecidedByTheGamesOwnRule)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        bool        Decided;
    };
    const TCase cases[] = {
        {"kingOfTheHill", "8/8/8/8/4K3/8/8/k7 b - - 0 1", true},
        {"kingOfTheHill", "8/8/8/3k4/8/8/8/K7 w - - 0 1", true},
        {"kingOfTheHill", "8/8/8/8/8/4K3/8/k7 b - - 0 1", false},
        {"racingKings", "4K3/8/8/8/8/8/k7/8 b - - 0 1", true},
        {"racingKings", "4K3/k7/8/8/8/8/8/8 b - - 0 1", false},
        {"racingKings", "4K1k1/8/8/8/8/8/8/8 w - - 0 1", true},
        {"racingKings", "6k1/8/8/8/8/8/4K3/8 w - - 0 1", true},
        {"racingKings", "8/4K1k1/8/8/8/8/8/8 w - - 0 1", false},
        {"chess", "8/8/8/8/4K3/8/8/k7 b - - 0 1", false},
    };
    for (const TCase& c : cases) {
        test::TVariantGame game = test::MakeGame(c.Variant, c.Position);
        EXPECT_EQ(test::TestVariants().FindByName(c.Variant)->GameDecided(*game.Position), c.Decided)
            << c.Variant << " " << c.Position;
        if (c.Decided) {
            EXPECT_FALSE(game.MoveTexts().empty()) << "perft still counts on: " << c.Position;
        }
    }
}
}  // namespace app
