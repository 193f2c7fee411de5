/*
 * Tests what crazyhouse adds to chess: pockets, drops and the ~ that marks a promoted piece.
 * Position strings are read and written back, or refused with an exact message. Games are then
 * played to see captures fill the pocket, and a make followed by a revert must restore marker,
 * pocket and key. The last tests take the generator's list and check which drops it holds and in
 * what order, above all when the king is in check.
 */
#include "variants/uCrazyhouseChessPosition.h"

#include <set>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/common/uMoveTexts.h"
#include "tests/variants/uVariantTestGames.h"
#include "variants/uCrazyhouseChessMoveGenerator.h"

namespace app {
using test::MakeGame;

namespace {
// The drops of the listed moves, in list order.
std::vector<std::string> Drops(test::TVariantGame& AGame)
{
    // Relies on a drop being written with an @, as in P@e4, which board moves lack.
    std::vector<std::string> result;
    for (const std::string& move : test::MoveTextList(*AGame.Generator))
        if (move.find('@') != std::string::npos)
            result.push_back(move);
    return result;
}
}  // namespace

TEST(TCrazyhouseChessPosition, PocketsAndMarkersSurviveARoundTrip)
{
    // The strings must already be in the form the position writes: White's pocket pieces before
    // Black's, and no brackets at all when both pockets are empty, as in the last row.
    for (const char* position : {
             "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR[Pp] w KQkq - 0 1",
             "rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQ] b KQkq - 0 5",
             "rn2k2r/p1pbbpQp/1p5n/pr~pp2P1/Q7/R1PBP3/3PKN1P/2B4R[PPn] b - - 0 26",
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         }) {
        EXPECT_EQ(MakeGame("crazyhouse", position).Position->ToFENString(), position);
    }
}

TEST(TCrazyhouseChessPosition, RefusesMarkersAndPocketsThatDoNotFit)
{
    struct TCase {
        const char* Position;
        const char* Message;
    };
    // The message quotes the character just before the marker, and a blank when the marker opens
    // the string. The marker is refused inside the pocket too, since a piece in hand is never a
    // promoted one.
    const TCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP~ w - - 0 1",
         "Promotion marker ~ after 'P': only a knight, bishop, rook or queen on the board can be promoted"},
        {"rnbqk~bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "Promotion marker ~ after 'k': only a knight, bishop, rook or queen on the board can be promoted"},
        {"~rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "Promotion marker ~ after ' ': only a knight, bishop, rook or queen on the board can be promoted"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Q~] w - - 0 1",
         "Promotion marker ~ after 'Q': only a knight, bishop, rook or queen on the board can be promoted"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Px] w - - 0 1", "Pocket: 'x' is no piece"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[PKq] w - - 0 1", "Pocket: 'K' is no piece"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[k] w - - 0 1", "Pocket: 'k' is no piece"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        test::TVariantGame game = MakeGame("crazyhouse");
        EXPECT_EQ(test::MessageOf<EConvertError>([&] { game.Position->FromString(c.Position); }), c.Message);
    }
    // Chess has no promotion markers.
    test::TVariantGame chess = MakeGame("chess");
    EXPECT_EQ(test::MessageOf<EConvertError>(
                  [&] { chess.Position->FromString("rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 5"); }),
              "Piece, integer or '/' expected but ~ found");
}

TEST(TCrazyhouseChessPosition, CapturesFillThePocketAndAPromotedPieceReturnsAsAPawn)
{
    test::TVariantGame game = MakeGame("crazyhouse");
    game.Play({"e2e4", "d7d5", "e4d5"});
    EXPECT_EQ(game.Position->ToFENString(), "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR[P] b KQkq - 0 2");
    game.Play({"g8f6"});
    const std::vector<std::string> drops = Drops(game);
    // Ranks 2 to 7 have 48 squares. Seven pawns of each side, the pawn on d5 and the knight on f6
    // take 16 of them, which leaves 32.
    EXPECT_EQ(drops.size(), 32u);  // every empty square of ranks 2 to 7
    for (const std::string& drop : drops) {
        EXPECT_EQ(drop.substr(0, 2), "P@");
        // In a text such as P@e4 the rank is the character at index 3.
        EXPECT_TRUE(drop[3] >= '2' && drop[3] <= '7') << drop;
    }

    test::TVariantGame promoted =
        MakeGame("crazyhouse", "rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQ] b KQkq - 0 5");
    // The key is kept from before the capture, because the revert must bring back this very value
    // along with the marker on d8 and the old pocket.
    const THash                  hash = promoted.Position->Hash();
    const std::unique_ptr<TMove> take = promoted.Position->StringToMove("e8d8");
    promoted.Position->MakeRevertableMove(*take);
    // The king takes the marked queen, yet Black's pocket gains a p and not a q. Moving the king
    // also costs Black both castling rights.
    EXPECT_EQ(promoted.Position->ToFENString(), "rnbk1b1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQp] w KQ - 0 6");
    promoted.Position->RevertMove(*take);
    EXPECT_EQ(promoted.Position->ToFENString(), "rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQ] b KQkq - 0 5");
    EXPECT_EQ(promoted.Position->Hash(), hash);
    // A promotion marks the new piece, a drop does not.
    test::TVariantGame promotion = MakeGame("crazyhouse", "4k3/P7/8/8/8/8/8/4K3[N] w - - 0 1");
    promotion.Play({"a7a8q", "e8e7", "N@c3"});
    // The pocket is empty again, so its brackets are gone. The first counter is 2 because the
    // promotion sets it to 0 and the king move and the drop each add one: a drop does not reset
    // it.
    EXPECT_EQ(promotion.Position->ToFENString(), "Q~7/4k3/8/8/8/2N5/8/4K3 b - - 2 2");
    EXPECT_EQ(promotion.Position->Hash(), promotion.Position->GetHash());
}

TEST(TCrazyhouseChessMoveGenerator, DropsFollowTheBoardMovesKingFirst)
{
    test::TVariantGame game  = MakeGame("crazyhouse", "k7/8/8/8/8/8/8/K7[QN] w - - 0 1");
    const std::string  moves = game.MoveTexts();
    // Two kings leave 62 empty squares for each of the two pocket pieces, and a drop with its
    // leading blank, such as " Q@a3", is 5 characters long.
    ASSERT_EQ(moves.size(), std::string("a1a2 a1b1 a1b2").size() + 62 * 2 * 5);
    EXPECT_EQ(moves.find('@'), std::string("a1a2 a1b1 a1b2 Q").size());
    // The 62 queen drops, 5 characters each, lie between the king moves and the first knight drop.
    EXPECT_EQ(moves.find("N@"), std::string("a1a2 a1b1 a1b2 ").size() + 62 * 5);
    // The last queen drop begins one entry before the first knight drop, so the two groups do not
    // mix.
    EXPECT_EQ(moves.rfind("Q@"), moves.find("N@") - 5);
}

TEST(TCrazyhouseChessMoveGenerator, DropsAnswerChecksOnlyByBlocking)
{
    // Double check: rook and knight; only the king moves.
    test::TVariantGame double_ = MakeGame("crazyhouse", "4k3/8/8/8/8/5n2/8/4K2r[QRBNP] w - - 0 1");
    EXPECT_TRUE(Drops(double_).empty());
    // A rook's check along the first rank: drops only between.
    test::TVariantGame      rank  = MakeGame("crazyhouse", "4k3/8/8/8/8/8/8/r3K3[N] w - - 0 1");
    std::vector<std::string> drops = Drops(rank);
    // Compared as sets because the order of the drops does not matter here. The squares b1, c1 and
    // d1 are those between the rook on a1 and the king on e1.
    EXPECT_EQ(std::set<std::string>(drops.begin(), drops.end()), (std::set<std::string>{"N@b1", "N@c1", "N@d1"}));
    // A knight's check cannot be blocked; a full board leaves no square.
    test::TVariantGame knight = MakeGame("crazyhouse", "4k3/8/8/8/8/3n4/8/4K3[Q] w - - 0 1");
    EXPECT_TRUE(Drops(knight).empty());
    test::TVariantGame full = MakeGame(
        "crazyhouse", "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR[Qq] w - - 0 1", true);
    EXPECT_TRUE(Drops(full).empty());
    // White's foremost pawns stand on rank 4 and can only take diagonally on rank 5: the two at
    // the edge have one capture each and the other six have two, 2 + 12 = 14.
    EXPECT_EQ(full.Perft(1), 14u);  // the pawns of rank 5 take on rank 6
}
}  // namespace app
