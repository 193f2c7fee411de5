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
    const std::string direct = MakeGame("racingKings", "8/7k/8/8/8/8/8/R2BK3 w - - 0 1").MoveTexts();
    for (const char* refused : {"a1a7", "d1c2"})
        EXPECT_EQ(direct.find(refused), std::string::npos) << refused << ": " << direct;
    for (const char* listed : {"a1a6", "a1b1", "d1e2"})
        EXPECT_NE(direct.find(listed), std::string::npos) << listed << ": " << direct;
    // A discovered check: every move of the knight opens the h-file.
    const std::string discovered = MakeGame("racingKings", "8/7k/8/8/7N/8/8/4K2R w - - 0 1").MoveTexts();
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

// The checks each side gives are counted by the move, kept by the undo records and the hash
// key, and written as the checks still to give.
TEST(TThreeCheckChessPosition, CountsTheChecksEachSideGives)
{
    test::TVariantGame game = MakeGame("3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 2+3 0 1");
    TPosition&         position = *game.Position;
    const THash        before   = position.Hash();
    const std::unique_ptr<TMove> check = position.StringToMove("a1a8");
    position.MakeRevertableMove(*check);
    EXPECT_EQ(position.ToFENString(), "R3k3/8/8/8/8/8/8/4K3 b - - 1+3 1 1");
    EXPECT_TRUE(position.Hash() == position.GetHash());
    const std::unique_ptr<TMove> quiet = position.StringToMove("e8d7");
    position.MakeRevertableMove(*quiet);
    EXPECT_EQ(position.ToFENString(), "R7/3k4/8/8/8/8/8/4K3 w - - 1+3 2 2");
    position.RevertMove(*quiet);
    position.RevertMove(*check);
    EXPECT_EQ(position.ToFENString(), "4k3/8/8/8/8/8/8/R3K3 w - - 2+3 0 1");
    EXPECT_TRUE(position.Hash() == before);
    // The same board with other counters is another position.
    EXPECT_FALSE(MakeGame("3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 3+3 0 1").Position->Hash() == before);
    const std::unique_ptr<TPosition> clone = position.Clone();
    EXPECT_EQ(clone->ToFENString(), position.ToFENString());
}

TEST(TThreeCheckChessPosition, ReadsTheCounterFieldsOfOtherPrograms)
{
    struct TCase {
        const char* Read;
        const char* Written;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 3+3 0 1"},              // none: 3+3
        {"4k3/8/8/8/8/8/8/R3K3 w - - 3+2 4 8", "4k3/8/8/8/8/8/8/R3K3 w - - 3+2 4 8"},          // Fairy-Stockfish
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 9 +2+1", "4k3/8/8/8/8/8/8/R3K3 w - - 1+2 0 9"},         // lichess: given
        {"4k3/8/8/8/8/8/8/R3K3 b - - 1+0 0 9", "4k3/8/8/8/8/8/8/R3K3 b - - 1+0 0 9"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeGame("3Check", c.Read).Position->ToFENString(), c.Written) << c.Read;
}

TEST(TThreeCheckChessPosition, RefusesMalformedCounters)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Message;
    };
    const TCase cases[] = {
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 4+x 0 1", "Check counter 4+x malformed: W+B or +W+B expected"},
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 9+9 0 1", "Check counter 9+9 out of range: 0 to 3 checks"},
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 +1+2+3", "Check counter +1+2+3 malformed: W+B or +W+B expected"},
        {"chess", "4k3/8/8/8/8/8/8/R3K3 w - - 3+3 0 1", "Check counter 3+3 in a game that counts no checks"},
    };
    for (const TCase& c : cases) {
        const std::unique_ptr<TPosition> position = test::TestVariants().FindByName(c.Variant)->CreateStartPosition();
        const std::string                start    = position->ToFENString();
        try {
            std::unique_ptr<TPosition> scratch = position->Clone();
            scratch->FromString(c.Position);
            ADD_FAILURE() << "read: " << c.Position;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(position->ToFENString(), start);
    }
}

// A game its own rule has ended has no moves: perft, the move list and the engine's answer all
// follow. Racing kings: Black, to move after White's king arrived, may still draw by arriving
// too, and then has its moves.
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
        {"racingKings", "4K3/k7/2B5/8/8/8/8/1R6 b - - 0 1", true},  // a8 and b8 covered
        {"racingKings", "4K1k1/8/8/8/8/8/8/8 w - - 0 1", true},
        {"racingKings", "6k1/8/8/8/8/8/4K3/8 w - - 0 1", true},
        {"racingKings", "8/4K1k1/8/8/8/8/8/8 w - - 0 1", false},
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 b - - 0+3 0 1", true},
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 +0+3", true},
        {"3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 1+1 0 1", false},
        {"chess", "8/8/8/8/4K3/8/8/k7 b - - 0 1", false},
    };
    for (const TCase& c : cases) {
        test::TVariantGame game = test::MakeGame(c.Variant, c.Position);
        EXPECT_EQ(test::TestVariants().FindByName(c.Variant)->GameDecided(*game.Position), c.Decided)
            << c.Variant << " " << c.Position;
        EXPECT_EQ(game.MoveTexts().empty(), c.Decided) << c.Variant << " " << c.Position;
        auto& generator = static_cast<TChessMoveGenerator&>(*game.Generator);
        EXPECT_EQ(generator.CountMoves() == 0, c.Decided) << c.Variant << " " << c.Position;
    }
}

// Perft's two-ply count (replies counted on bit sets, the variant's rules through the
// generator's hooks) against making each move and listing the replies, at every node two plies
// above the leaves; ACounted: the nodes it counted (where it declines, the caller makes the
// moves).
void CompareTwoPlies(test::TVariantGame& AGame, int ADepth, int& ACounted)
{
    if (ADepth == 2) {
        const std::uint64_t counted = AGame.Generator->CountTwoPlies();
        if (counted == TChessMoveGenerator::cTwoPliesNotCounted)
            return;
        ++ACounted;
        ASSERT_EQ(counted, AGame.Perft(2)) << AGame.Position->ToFENString();
        return;
    }
    TMoveListScope scope(*AGame.Generator);
    TMoveList&     list = scope.List();
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        AGame.Position->MakeRevertableMove(*move);
        CompareTwoPlies(AGame, ADepth - 1, ACounted);
        AGame.Position->RevertMove(*move);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TChessMoveGenerator, TwoPlyCountOfEachVariantAgreesWithMakingTheMoves)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        int         Depth;
    };
    const TCase cases[] = {
        // Kings a step from the hill, and one move from it.
        {"kingOfTheHill", "8/8/8/2k5/8/4K3/8/8 w - - 0 1", 4},
        {"kingOfTheHill", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
        // No move gives check; White's king arrives and Black may or may not catch up. Where
        // a king may castle, the count declines.
        {"racingKings", "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1", 3},
        {"racingKings", "8/1k2K3/8/8/8/8/8/R6r w - - 0 1", 4},
        {"racingKings", "8/k3K3/2B5/8/8/8/8/1R6 w - - 0 1", 3},  // a8 and b8 covered
        {"racingKings", "8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w Kq - 0 1", 3},
        // A check either side gives now is its third.
        {"3Check", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1+1 0 1", 4},
        {"3Check", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 1+2 0 1", 3},
        // Drops from both pockets, into checks and out of them; a promoted queen to take.
        {"crazyhouse", "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR[Pp] w KQkq - 0 1", 3},
        {"crazyhouse", "rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQ] b KQkq - 0 5", 3},
        {"crazyhouse", "r1b1kbnr/1ppp3p/n5p1/pq1pp3/4P1P1/5PQ1/P2P3P/RNB1KBNR[Pp] w KQkq - 0 13", 3},
        {"horde", "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1", 3},
        {"giveaway", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 4},
        // Explosions that take kings, castling rooks and checkers off the board.
        {"atomic", "rn2kb1r/1pp1p2p/p2q1pp1/3P4/2P3b1/4PN2/PP3PPP/R2QKB1R b KQkq - 0 1", 3},
        {"atomic", "rn1qkb1r/p5pp/2p5/3p4/N3P3/5P2/PPP4P/R1BQK3 w Qkq - 0 1", 3},
        {"atomic", "rnq2bnr/p1pkp1pp/Bp3p2/8/1PP2P2/7N/P2P2PP/RNBQK2R w KQ - 1 8", 3},
        {"atomic", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game = MakeGame(c.Variant, c.Position);
        game.Generator->SetEvaluate(false);
        int counted = 0;
        CompareTwoPlies(game, c.Depth, counted);
        if (HasFatalFailure())
            return;
        EXPECT_GT(counted, 0);
    }
}

// The third check ends the game as it is given.
TEST(TThreeCheckChessPosition, TheThirdCheckDecides)
{
    test::TVariantGame game = MakeGame("3Check", "4k3/8/8/8/8/8/8/R3K3 w - - 1+3 0 1");
    const std::unique_ptr<TMove> check = game.Position->StringToMove("a1a8");
    game.Position->MakeRevertableMove(*check);
    EXPECT_TRUE(test::TestVariants().FindByName("3Check")->GameDecided(*game.Position));
    EXPECT_EQ(game.MoveTexts(), "");
}

TEST(TNoCastleGameVariant, DropsCastlingRightsOfAPositionString)
{
    test::TVariantGame game = MakeGame("nocastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(game.Position->ToFENString(), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_EQ(game.MoveTexts().find("e1g1"), std::string::npos);
    EXPECT_EQ(game.MoveTexts().find("e1c1"), std::string::npos);
    // Giveaway keeps them, as Fairy-Stockfish does.
    EXPECT_EQ(MakeGame("giveaway", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").Position->ToFENString(),
              "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
}
}  // namespace app
