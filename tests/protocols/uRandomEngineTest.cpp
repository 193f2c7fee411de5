/*
 * Runs a random engine and checks what a search or a command leaves behind: the chosen move, the
 * position, the clock, the power requests and the text sent to the GUI. The fixture links engine,
 * UCI output and console capture, so the move picked by Start can be read from the analysis info
 * as well as from the bestmove line. Several tests provoke an error and then look at the state
 * again, since a failed call must not spoil the next one. The last tests go through the setoption
 * command instead of calling the engine directly.
 */
#include "engine/uRandomEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "console/uConsole.h"
#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "game/uPosition.h"
#include "protocols/search/uLevelManager.h"
#include "protocols/search/uMaximalDepthLevel.h"
#include "protocols/search/uStopManager.h"
#include "protocols/uci/uUCICommand.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
const std::string cStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A random engine reporting through a UCI output into a captured console, with a depth level.
class RandomEngineTest : public ::testing::Test {
protected:
    // The output is given the analysis info before the engine is given the output, so it is
    // complete when the engine can first use it. A level is set too, because Start fails without
    // one.
    RandomEngineTest()
    {
        FOutput.SetAnalysisInfo(FEngine.AnalysisInfo());
        FEngine.SetOutput(&FOutput);
        SetLevel();
    }
    void SetLevel() { FEngine.LevelManager().SetMyLevel(std::make_unique<TMaximalDepthLevel>()); }
    // BestMove is read directly after Start, so this relies on the search being over when Start
    // returns. An empty string means that no move was found.
    std::string Search()
    {
        FEngine.Start();
        return FEngine.AnalysisInfo()->BestMove();
    }
    std::string Fen() { return FEngine.Position().ToFENString(); }

    // Declared first, so it is capturing before the output and the engine exist and is destroyed
    // after both.
    TConsoleCapture  FCapture;
    TUCIEngineOutput FOutput;  // outlives the engine, whose timer thread reads it
    TRandomEngine    FEngine;
};
}  // namespace

TEST_F(RandomEngineTest, OffersItsThreeOwnOptionsAndTheFaultOptionsBeforeAProtocol)
{
    // Three options of the engine and five for faults make 8. ASSERT ends the test on any other
    // count, so the loop below cannot ask for an option that is not there.
    ASSERT_EQ(FEngine.Options().DefinedCount(), 8u);
    const char* cNames[] = {"Contempt Value", "Threads", "Perft Hash", "Fault", "Fault Delay", "Fault Rate", "Fault After", "Fault Seed"};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(FEngine.Options().Get(i)->Shortcut(), cNames[i]);
    EXPECT_EQ(Fen(), cStart);
}

TEST_F(RandomEngineTest, OnlyLegalMoveIsAlwaysChosen)
{
    // The queen on b2 gives check, covers a2 and b1 and has no defender, so taking it is the only
    // legal move. One search could hit it by luck; eight in a row hardly can.
    FEngine.SetPositionFromString("k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Search(), "a1b2");
    // Still one line after eight searches: a new search replaces the line of the one before
    // instead of adding to it.
    EXPECT_EQ(FEngine.AnalysisInfo()->AnalysisCount(), 1);
    EXPECT_EQ(FEngine.PowerRequestCount(), 0u);
    EXPECT_FALSE(FEngine.AnalysisInfo()->ElapsedTime().IsRunning());
}

TEST_F(RandomEngineTest, FilterKeepsTheChoiceAmongTheIncludedMoves)
{
    std::set<std::string> chosen;
    // If both moves are equally likely, 40 searches miss one of them with a chance of 2 / 2^40,
    // about 2 in a million million. A failure here therefore points to the filter, not to bad
    // luck.
    for (int i = 0; i < 40; ++i) {
        FEngine.RootMoves().ExcludeAll();
        FEngine.RootMoves().Include("h2h3");
        FEngine.RootMoves().Include("b1a3");
        chosen.insert(Search());
    }
    EXPECT_EQ(chosen, (std::set<std::string> {"b1a3", "h2h3"}));
}

TEST_F(RandomEngineTest, NoCandidateRecordsNoLineAndAnswersTheNullMove)
{
    // Stalemate: the king on h8 is not in check, but the queen on f7 covers g8, g7 and h7.
    FEngine.SetPositionFromString("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(Search(), "");
    EXPECT_EQ(FEngine.AnalysisInfo()->AnalysisCount(), 0);
    // The GUI waits for an answer to every go, so the empty best move is still written, as UCI's
    // null move.
    EXPECT_NE(FCapture.Output().find("bestmove 0000\n"), std::string::npos);
}

TEST_F(RandomEngineTest, SearchWithoutLevelStillAnswersOnce)
{
    // Takes away the level that the fixture's constructor set.
    FEngine.LevelManager().ResetLevels();
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine.Start(); }), "No level is set.");
    const std::string output = FCapture.Output();
    EXPECT_NE(output.find("bestmove 0000\n"), std::string::npos);
    // First and last occurrence are the same, so there is exactly one bestmove. The check before
    // it is needed, as both searches would also agree if the word were missing.
    EXPECT_EQ(output.find("bestmove"), output.rfind("bestmove"));
    EXPECT_EQ(FEngine.PowerRequestCount(), 0u);
    EXPECT_FALSE(FEngine.AnalysisInfo()->ElapsedTime().IsRunning());
}

TEST_F(RandomEngineTest, RefusedStartLeavesTheRunningSearchAlone)
{
    // A running clock is what makes Start see a search in progress, so no real search is needed
    // here.
    FEngine.AnalysisInfo()->ElapsedTime().Start();  // a search in progress
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine.Start(); }), "Engine is running.");
    EXPECT_TRUE(FEngine.AnalysisInfo()->ElapsedTime().IsRunning());
    EXPECT_EQ(FEngine.PowerRequestCount(), 0u);
    // A bestmove written by the refused Start would be taken for the answer of the search still
    // running.
    EXPECT_EQ(FCapture.Output(), "");
    FEngine.AnalysisInfo()->ElapsedTime().Stop();
}

// A search whose move cannot be written (here chess under USI's notation) fails, and still
// ends: its clock and power request must not outlive it, or every later go is refused.
TEST_F(RandomEngineTest, FailedSearchStillEnds)
{
    FEngine.SetMoveNotationChooser([](const TGameVariant&) { return mnUSI; });
    // The second attempt shows that the first one cleaned up: with its clock still running, the
    // message would be "Engine is running." instead.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(test::MessageOf<ENotSupportedException>([&] { FEngine.Start(); }), "Chess moves have no USI notation.");
    EXPECT_FALSE(FEngine.AnalysisInfo()->ElapsedTime().IsRunning());
    EXPECT_EQ(FEngine.PowerRequestCount(), 0u);
    EXPECT_NE(FCapture.Output().find("bestmove 0000\n"), std::string::npos);
}

TEST_F(RandomEngineTest, BadMoveStopsTheListWithItsNumberAndPlace)
{
    // StringIndex counts from 1 and points past the bad word and one separator: e7e4 ends at
    // character 9, the blank is 10, so 11 is reported. For z9 below, which ends at 2, that gives 4
    // although no blank follows.
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine.DoMoves("e2e4 e7e4 g1f3"); }),
              "(MoveIndex: 2, StringIndex: 11): Illegal move e7e4");
    // The moves before the bad one stay played and those after it are not tried: e2e4 is on the
    // board, g1f3 is not.
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(FEngine.SideToMove(), 1);
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine.DoMoves("z9"); }), "(MoveIndex: 1, StringIndex: 4): Move z9 too short");
    EXPECT_EQ(FEngine.MoveStackCount(), 1u);
}

TEST_F(RandomEngineTest, UndoTakesBackOnlyMovesOfTheCurrentPosition)
{
    FEngine.DoMoves("e2e4 e7e5");
    FEngine.Undo();
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(FEngine.SideToMove(), 1);
    // One move, e2e4, is still on the stack here. Setting the start position empties the stack, so
    // the Undo that follows has nothing to take back.
    FEngine.SetStartPos();
    EXPECT_EQ(test::MessageOf<EError>([&] { FEngine.Undo(); }), "Number of pop calls is bigger then number of push calls.");
    EXPECT_EQ(Fen(), cStart);
}

TEST_F(RandomEngineTest, BrokenPositionTextLeavesThePositionAsItWas)
{
    FEngine.DoMoves("e2e4");
    const std::string before = Fen();
    // The bad letter X is the last square of the board, so 63 squares have been read when the
    // error shows. Any message will do, as long as there is one.
    EXPECT_NE(test::MessageOf<EError>([&] { FEngine.SetPositionFromString("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1"); }),
              "<no error>");
    EXPECT_EQ(Fen(), before);
    EXPECT_EQ(FEngine.MoveStackCount(), 1u);
}

TEST_F(RandomEngineTest, CastlingIsReadInEveryForm)
{
    struct TCase {
        std::string Move;
        std::string Fen;
    };
    // Castling is neither a capture nor a pawn move, so the halfmove clock goes from 0 to 1. The
    // move number stays 1 until Black has moved, and only White loses its castling rights.
    const std::string kingSide  = "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1";
    const std::string queenSide = "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1";
    for (const TCase& test : {TCase {"e1g1", kingSide}, TCase {"e1h1", kingSide}, TCase {"O-O", kingSide},
                              TCase {"0-0", kingSide}, TCase {"E1G1", kingSide}, TCase {"e1c1", queenSide},
                              TCase {"e1a1", queenSide}, TCase {"O-O-O", queenSide}}) {
        // Set anew for each form, since the castling before it has left Black to move.
        FEngine.SetPositionFromString("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        FEngine.DoMove(test.Move);
        EXPECT_EQ(Fen(), test.Fen) << test.Move;
    }
}

TEST_F(RandomEngineTest, CastlingIsWrittenAsTheKingsMoveOrAsKingTakesRookInChess960)
{
    FEngine.SetPositionFromString("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    FEngine.RootMoves().ExcludeAll();
    FEngine.RootMoves().Include("e1g1");
    EXPECT_EQ(Search(), "e1g1");
    // The variant comes first: changing it replaces the position, so a position set earlier would
    // be lost. The filter is set again as well, now with the king moving onto its rook's square.
    FEngine.SetGameVariant(GameVariants().FindByName("chess960"));
    FEngine.SetPositionFromString("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    FEngine.RootMoves().ExcludeAll();
    FEngine.RootMoves().Include("e1h1");
    EXPECT_EQ(Search(), "e1h1");
}

TEST_F(RandomEngineTest, VariantChangeReplacesThePositionOnlyForAnotherVariant)
{
    // The played move serves as a marker: a stack count of 1 shows that the position was kept, 0
    // that it was replaced.
    FEngine.DoMoves("e2e4");
    FEngine.SetGameVariant(GameVariants().FindByName("chess"));
    EXPECT_EQ(FEngine.MoveStackCount(), 1u);
    FEngine.SetGameVariant(GameVariants().FindByName("horde"));
    EXPECT_EQ(FEngine.MoveStackCount(), 0u);
    EXPECT_NE(Fen(), cStart);
    // The whole output is this one line, so choosing the variant already in use reported nothing.
    EXPECT_EQ(FCapture.Output(), "info string Game variant changed to: horde\n");
}

TEST_F(RandomEngineTest, StrengthLimitFollowsTheTwoOptions)
{
    FEngine.UCILimitStrength().SetValue(true);
    // Both expected values fit exp((Elo - 750) / 95) - 0.999. An Elo of 750 gives 1 - 0.999 =
    // 0.001, and 750 points more give about 2682.14, the number looked for in the output below.
    EXPECT_NEAR(FEngine.StopManager().LimitNodesPerSecond(), std::exp(750.0 / 95) - 0.999, 1e-6);
    FEngine.UCIElo().SetValue(750);
    EXPECT_NEAR(FEngine.StopManager().LimitNodesPerSecond(), 0.001, 1e-12);
    FEngine.UCILimitStrength().SetValue(false);
    // Zero stands for no limit at all, not for a standstill.
    EXPECT_EQ(FEngine.StopManager().LimitNodesPerSecond(), 0.0);
    const std::string output = FCapture.Output();
    // The message is 38 characters long with its line break, so it has to be the very end of the
    // output.
    EXPECT_EQ(output.rfind("info string No nodes per second limit\n"), output.size() - 38);
    EXPECT_EQ(output.find("info string Nodes per second limit: 2682."), 0u) << output;
}
}  // namespace app

namespace app {
TEST_F(RandomEngineTest, RefusedOptionValueChangesNothing)
{
    TSetOptionCommand setOption;
    setOption.SetInternalEngine(&FEngine);
    setOption.Execute("name Threads value 2");
    EXPECT_EQ(FEngine.Threads().Value(), 2);
    // Below the range, above it, and a number with something behind it. As 2x begins with the
    // value already set, only the expected error can tell that it was refused.
    for (const char* refused : {"name Threads value 0", "name Threads value 513", "name Threads value 2x"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(setOption.Execute(refused), EError);
        EXPECT_EQ(FEngine.Threads().Value(), 2);
    }
}

// A text refused by its change event is put back without reading the old text again, whose
// own error (an empty opponent is no opponent) would replace the real one.
TEST_F(RandomEngineTest, RefusedTextReportsItsOwnErrorAndKeepsTheOldText)
{
    TStringArgument opponent;
    opponent.SetShortcut("UCI_Opponent");
    // The event runs when the text has already changed, and an error from ParseUCIOpponent leaves
    // through it. That is why a refused text has to be put back.
    opponent.SetOnChange([this, &opponent](TCustomArgument*) { FEngine.SetOpponent(ParseUCIOpponent(opponent.Value())); });
    FEngine.Options().Add(&opponent);
    TSetOptionCommand setOption;
    setOption.SetInternalEngine(&FEngine);
    const std::string expected = "Parse: 'computer' or 'human' expected but token 'robot' found.";
    for (const char* before : {"", "IM 2400 human Judit"}) {
        SCOPED_TRACE(before);
        opponent.SetValue(before);
        EXPECT_EQ(test::MessageOf<EError>([&] { setOption.Execute("name UCI_Opponent value GM 2500 robot X"); }),
                  expected);
        EXPECT_EQ(opponent.Value(), before);
    }
    // Parsing fails before SetOpponent is called, so the engine still has the opponent from the
    // second starting text.
    EXPECT_EQ(FEngine.Opponent().Name, "Judit");
    EXPECT_EQ(FEngine.Opponent().Elo, 2400);
}
}  // namespace app
