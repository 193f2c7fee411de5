#include "variants/uShogiPosition.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/common/uMoveTexts.h"
#include "tests/variants/uVariantTestGames.h"

namespace app {
using test::MakeGame;

TEST(TShogiPosition, StartPositionsAndHandsSurviveARoundTrip)
{
    struct TCase {
        const char* Variant;
        const char* Position;  // empty: the start position must write Expected
        const char* Expected;
    };
    const TCase cases[] = {
        {"shogi", "", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
        {"minishogi", "", "rbsgk/4p/5/P4/KGSBR b - 1"},
        {"dobutsushogi", "", "rkb/1p1/1P1/BKR b - 1"},
        {"shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 2Pl 1",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 2Pl 1"},
        {"shogi", "lnsgk2nl/1r4gs1/p1pppp1pp/1p4p2/7P1/2P6/PP1PPPP1P/1SG4R1/LN2KGSNL b Bb 11",
         "lnsgk2nl/1r4gs1/p1pppp1pp/1p4p2/7P1/2P6/PP1PPPP1P/1SG4R1/LN2KGSNL b Bb 11"},
        // Promoted pieces of both sides; hands in the order rook … pawn, Black first.
        {"minishogi", "1+Bsg1/3k1/r2B1/P4/KGS2 w 2rP 5", "1+Bsg1/3k1/r2B1/P4/KGS2 w P2r 5"},
        {"dobutsushogi", "1kr/r2/1Kp/+p2 w Bb 15", "1kr/r2/1Kp/+p2 w Bb 15"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game = MakeGame(c.Variant, c.Position);
        EXPECT_EQ(game.Position->ToFENString(), c.Expected);
        test::TVariantGame again = MakeGame(c.Variant, game.Position->ToFENString());
        EXPECT_EQ(again.Position->ToFENString(), c.Expected);
        EXPECT_EQ(again.Position->Hash(), game.Position->Hash());
    }
}

TEST(TShogiPosition, RefusesBadPositionStringsAndKeepsThePosition)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Message;
    };
    const TCase cases[] = {
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b 0P 1", "Hand: '0P' is not a count from 1 to 18"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b 99P 1", "Hand: '99P' is not a count from 1 to 18"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b 10P9P 1", "Hand: '9P' is not a count from 1 to 18"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b 3R 1", "Hand: '3R' is not a count from 1 to 2"},
        {"minishogi", "4k/5/5/5/K4 b 3P 1", "Hand: '3P' is not a count from 1 to 2"},
        {"minishogi", "4k/5/5/5/K4 b L 1", "Hand: 'L' cannot be held in hand in this game"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b K 1", "Hand: 'K' cannot be held in hand in this game"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b +P 1", "Hand: '+' is no piece"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b Px 1", "Hand: 'x' is no piece"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b 2 1", "Hand: count '2' without a piece"},
        {"shogi", "8x/9/9/9/9/9/9/9/4K4 b - 1", "Unknown piece 'x'"},
        {"shogi", "7+Kk/9/9/9/9/9/9/9/4K4 b - 1", "Unknown piece '+K'"},
        {"shogi", "7+Gk/9/9/9/9/9/9/9/4K4 b - 1", "Unknown piece '+G'"},
        {"minishogi", "3lk/5/5/5/K4 b - 1", "Unknown piece 'l'"},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4/9 b - 1", "Too many rows: the board has 9"},
        {"shogi", "8k/9/9/9/9/9/9/4K4 b - 1", "Too few rows: 8, the board has 9"},
        {"shogi", "9k/9/9/9/9/9/9/9/4K4 b - 1", "Row 1 too long: the board has 9 squares"},
        {"shogi", "8k/9/9/9/10/9/9/9/4K4 b - 1", "Row 5 too long: the board has 9 squares"},
        {"shogi", "8k/8/9/9/9/9/9/9/4K4 b - 1", "Row 2 too short: 8 squares, the board has 9"},
        {"dobutsushogi", "1k1/3/3/1K1 b - 0", "Game offset out of range"},
        {"dobutsushogi", "1k1/3/3/1K1 b - x", "Move number expected but 'x' found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game   = MakeGame(c.Variant);
        const std::string  before = game.Position->ToFENString();
        const THash        hash   = game.Position->Hash();
        EXPECT_EQ(test::MessageOf<EConvertError>([&] { game.Position->FromString(c.Position); }), c.Message);
        EXPECT_EQ(game.Position->ToFENString(), before);
        EXPECT_EQ(game.Position->Hash(), hash);
    }
}

TEST(TShogiMoveGenerator, DropsAndPromotionsFollowTheRules)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Move;
        bool        Legal;
    };
    // Black's pawns on 6b, 8d; knights on 7c, 5e; silver 4c; gold 8f.
    const char* promotions = "8k/3P5/2N2S3/1P7/4N4/1G7/9/9/4K4 b - 1";
    const TCase cases[] = {
        // No second unpromoted pawn on a file; a promoted one does not count.
        {"shogi", "8k/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5e", false},
        {"shogi", "8k/9/9/9/9/9/4P4/9/4K4 b P 1", "P*4e", true},
        {"shogi", "8k/9/9/9/9/9/4+P4/9/4K4 b P 1", "P*5e", true},
        // No drop where the piece could never move.
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b PLN 1", "P*4a", false},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b PLN 1", "L*4a", false},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b PLN 1", "L*4b", true},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b PLN 1", "N*4b", false},
        {"shogi", "8k/9/9/9/9/9/9/9/4K4 b PLN 1", "N*4c", true},
        // A pawn drop may check but not mate; the king escapes once the silver is gone.
        {"shogi", "8k/6S2/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", false},
        {"shogi", "8k/6S2/7G1/9/9/9/9/9/4K4 b P 1", "P*5e", true},
        {"shogi", "8k/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true},
        // Taking the pawn with a piece other than the king also escapes; a pinned one cannot.
        {"shogi", "7gk/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true},
        {"shogi", "7sk/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true},
        {"shogi", "4R2sk/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", false},
        {"minishogi", "4k/2S2/3G1/5/K4 b P 1", "P*1b", false},
        // The rook behind the king cannot take the pawn: still mate, so no drop.
        {"minishogi", "+P1Bgr/4k/3s1/S4/1KG2 b RBP 1", "P*1c", false},
        // Into, inside and out of the zone: both; only the promotion where the piece could
        // never move again; gold never.
        {"shogi", promotions, "6b6a+", true},
        {"shogi", promotions, "6b6a", false},
        {"shogi", promotions, "8d8c+", true},
        {"shogi", promotions, "8d8c", true},
        {"shogi", promotions, "7c6a+", true},
        {"shogi", promotions, "7c6a", false},
        {"shogi", promotions, "5e6c+", true},
        {"shogi", promotions, "5e6c", true},
        {"shogi", promotions, "4c3d+", true},
        {"shogi", promotions, "4c3d", true},
        {"shogi", promotions, "8f8e+", false},
        {"shogi", promotions, "8f8e", true},
        {"minishogi", "4k/1P3/5/5/K4 b - 1", "4b4a+", true},
        {"minishogi", "4k/1P3/5/5/K4 b - 1", "4b4a", false},
        {"minishogi", "4k/5/1S3/5/K4 b - 1", "4c4b+", false},
        // Dobutsu: a chick promotes optionally on the far rank and drops anywhere.
        {"dobutsushogi", "k2/1P1/3/1K1 b P 1", "2b2a+", true},
        {"dobutsushogi", "k2/1P1/3/1K1 b P 1", "2b2a", true},
        {"dobutsushogi", "k2/1P1/3/1K1 b P 1", "P*2c", true},
        {"dobutsushogi", "k2/1P1/3/1K1 b P 1", "P*1a", true},
        // The lion that reached its far rank unattacked has won; an attacked one may be taken.
        {"dobutsushogi", "1K1/3/3/k2 w - 1", "3d3c", false},
        {"dobutsushogi", "1K1/k2/3/3 w - 1", "3b2a", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position + " " + c.Move);
        test::TVariantGame             game  = MakeGame(c.Variant, c.Position);
        const std::vector<std::string> moves = test::MoveTextList(*game.Generator);
        EXPECT_EQ(std::find(moves.begin(), moves.end(), c.Move) != moves.end(), c.Legal);
    }
}

// Perft counts the last ply without listing it; the count must be the list's and must leave
// the board as it was (the pawn-drop mate test places a pawn for a moment).
TEST(TShogiMoveGenerator, CountsWhatItListsAndLeavesTheBoard)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Then;  // a move after the count, whose answers are compared with a fresh game's
    };
    const TCase cases[] = {
        // White holds a pawn; the square in front of Black's king is beyond the top edge.
        {"shogi", "6K2/8B/9/9/9/9/9/9/4k4 w p 1", "5i4i"},
        {"shogi", "8k/6S2/7G1/9/9/9/9/9/4K4 b P 1", "5i4i"},
        {"shogi", "7gk/9/7G1/9/9/9/9/9/4K4 b P 1", "5i4i"},
        {"minishogi", "+P1Bgr/4k/3s1/S4/1KG2 b RBP 1", "4e4d"},
        {"dobutsushogi", "1kr/r2/1Kp/+p2 w Bb 15", "2a3a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game   = MakeGame(c.Variant, c.Position);
        const std::uint64_t count = game.Generator->CountMoves();
        EXPECT_EQ(count, test::MoveTextList(*game.Generator).size());
        game.Play({c.Then});
        test::TVariantGame fresh = MakeGame(c.Variant, game.Position->ToFENString());
        EXPECT_EQ(test::MoveTexts(*game.Generator), test::MoveTexts(*fresh.Generator));
        EXPECT_EQ(game.Generator->CountMoves(), fresh.Generator->CountMoves());
    }
}

TEST(TShogiMoveGenerator, ScoresMaterialOnTheBoardAndInHand)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        int         Sign;  // of the score, from Black's side
    };
    const TCase cases[] = {
        {"shogi", "", 0},
        {"minishogi", "", 0},
        {"dobutsushogi", "", 0},
        {"shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN1 w l 1", -1},  // White holds Black's lance
        {"shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b r 1", -1},
        {"shogi", "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 2", 1},
        {"dobutsushogi", "rkb/1+P1/3/BKR w p 1", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game = MakeGame(c.Variant, c.Position, true);
        TMoveListScope     scope(*game.Generator);
        const int          score = game.Generator->Score();
        EXPECT_EQ((score > 0) - (score < 0), c.Sign) << score;
    }
}

TEST(TShogiPosition, ReadsMoveTextsAndRefusesImpossibleOnes)
{
    struct TCase {
        const char* Position;
        const char* Move;
        const char* Message;  // empty: read
    };
    const char* position = "8k/3P5/9/9/9/9/9/1b7/4K4 b GP 1";
    const TCase cases[] = {
        {position, "6b6a+", ""},
        {position, "G*5e", ""},
        {position, "G@5e", ""},
        {position, "", "Move '': empty"},
        {position, "5e5d", "Move '5e5d': the first square is empty"},
        {position, "8h7g", "Move '8h7g': the first square holds a piece of the opponent"},
        {position, "R*5e", "Move 'R*5e': drops a piece not in hand"},
        {position, "K*5e", "Move 'K*5e': no piece that can be dropped"},
        {position, "G*1a", "Move 'G*1a': drops onto an occupied square"},
        {position, "5i5h+", "Move '5i5h+': '+' where the piece cannot promote"},
        {position, "6b6a", "Move '6b6a': the piece must promote there: '+' missing"},
        {position, "0z5e", "Move '0z5e': no square of the board"},
        {position, "6b6a+x", "Move '6b6a+x': unexpected text after the squares"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Move);
        test::TVariantGame game = MakeGame("shogi", c.Position);
        const std::string  expected = *c.Message != 0 ? std::string(c.Message) : std::string("<no error>");
        EXPECT_EQ(test::MessageOf<EConvertError>([&] { game.Position->StringToMove(c.Move); }), expected);
        EXPECT_EQ(game.Position->ToFENString(), std::string(c.Position));
    }
    // A read drop is the generated one; the "@" form names it too.
    test::TVariantGame game = MakeGame("shogi", position);
    game.Play({"G@5e"});
    EXPECT_EQ(game.Position->ToFENString(), "8k/3P5/9/9/4G4/9/9/1b7/4K4 w P 2");  // USI counts plies
}

TEST(TShogiPosition, HashFollowsBoardAndHandsThroughMovesAndBack)
{
    test::TVariantGame game  = MakeGame("shogi");
    const THash        start = game.Position->Hash();
    // Bishops traded with promotion and recapture, then dropped.
    std::vector<std::unique_ptr<TMove>> moves;
    for (const char* text : {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e", "B*6e"}) {
        moves.push_back(game.Position->StringToMove(text));
        game.Position->MakeRevertableMove(*moves.back());
        EXPECT_EQ(game.Position->Hash(), game.Position->GetHash()) << text;
    }
    EXPECT_EQ(game.Position->ToFENString(), "lnsgkg1nl/1r5s1/pppppp1pp/6p2/3b1B3/2P6/PP1PPPPPP/7R1/LNSGKGSNL b - 7");
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
        game.Position->RevertMove(**move);
    EXPECT_EQ(game.Position->Hash(), start);
    EXPECT_EQ(game.Position->ToFENString(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    // Only the hands differ: the keys must differ.
    EXPECT_NE(MakeGame("shogi", "8k/9/9/9/9/9/9/9/4K4 b P 1").Position->Hash(),
              MakeGame("shogi", "8k/9/9/9/9/9/9/9/4K4 b 2P 1").Position->Hash());
    EXPECT_NE(MakeGame("shogi", "8k/9/9/9/9/9/9/9/4K4 b P 1").Position->Hash(),
              MakeGame("shogi", "8k/9/9/9/9/9/9/9/4K4 b p 1").Position->Hash());
}
}  // namespace app
