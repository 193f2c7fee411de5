#include "variants/uAtomicChessPosition.h"

#include <gtest/gtest.h>

#include "tests/variants/uVariantTestGames.h"
#include "variants/uAtomicChessMoveGenerator.h"

namespace app {
using test::MakeGame;

TEST(TAtomicChessPosition, CapturesExplode)
{
    struct TCase {
        const char* Position;
        const char* Move;
        const char* After;
    };
    const TCase cases[] = {
        // Only the two pawns leave: nothing but pawns stands next to d5.
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5",
         "rnbqkbnr/ppp1pppp/8/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"},
        // King, bishop and knight beside f7 go with the knight and the pawn; e7 and g7 stay.
        {"rnbqkbnr/pppppppp/8/6N1/8/8/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "g5f7",
         "rnbq3r/ppppp1pp/8/8/8/8/PPPPPPPP/RNBQKB1R b KQkq - 0 1"},
        // In the corner: the rook blown off a8 takes Black's right with it.
        {"r3k3/1p6/8/8/8/8/6B1/4K3 w q - 0 1", "g2b7", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        // En passant: the victim, the capturing pawn and the knight beside c6 go.
        {"4k3/8/1n6/1Pp5/8/8/8/4K3 w - c6 0 1", "b5c6", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Move);
        test::TVariantGame game = MakeGame("atomic", c.Position);
        const THash        before = game.Position->Hash();
        const std::unique_ptr<TMove> move = game.Position->StringToMove(c.Move);
        game.Position->MakeRevertableMove(*move);
        EXPECT_EQ(game.Position->ToFENString(), c.After);
        EXPECT_EQ(game.Position->Hash(), game.Position->GetHash());
        game.Position->RevertMove(*move);
        EXPECT_EQ(game.Position->ToFENString(), c.Position);
        EXPECT_EQ(game.Position->Hash(), before);
    }
}

TEST(TAtomicChessMoveGenerator, FollowsTheCommonAtomicRules)
{
    struct TCase {
        const char* Position;
        const char* Listed;   // blank-separated moves that must be listed
        const char* Refused;  // and moves that must not
    };
    const TCase cases[] = {
        // Kings side by side: no check; the king never captures and may not leave the touch
        // for an attacked square, but c1 touches the other king.
        {"8/8/8/8/8/8/2kq4/3K4 w - - 0 1", "d1c1", "d1d2 d1c2 d1e1 d1e2"},
        // Taking d2 would blow up the own king.
        {"7k/8/8/8/8/8/3p4/3KQ3 w - - 0 1", "d1c2", "e1d2"},
        // The queen blows up the king on a8 although its own king stands in check.
        {"k7/1p6/8/8/8/8/8/r3K2Q w - - 0 1", "h1b7 e1e2", "h1h2 h1g1"},
        // An explosion that removes the checker answers the check.
        {"4k3/8/8/8/8/2rn4/8/2R1K3 w - - 0 1", "c1c3", "c1c2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        const std::string moves = " " + MakeGame("atomic", c.Position).MoveTexts() + " ";
        std::string       word;
        for (const char* list : {c.Listed, c.Refused}) {
            const std::string text = std::string(list) + " ";
            for (const char ch : text) {
                if (ch != ' ') {
                    word += ch;
                    continue;
                }
                if (!word.empty()) {
                    EXPECT_EQ(moves.find(" " + word + " ") != std::string::npos, list == c.Listed) << word << ":" << moves;
                }
                word.clear();
            }
        }
    }
    // Without its king a side has no moves.
    EXPECT_EQ(MakeGame("atomic", "rnbq3r/ppppp1pp/8/8/8/8/PPPPPPPP/RNBQKB1R b KQ - 0 1").MoveTexts(), "");
}

TEST(TAtomicChessMoveGenerator, ListsTheSameMovesWhenItEvaluates)
{
    for (const char* position : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                 "8/8/8/8/8/8/2kq4/3K4 w - - 0 1",
                                 "r1bqkbnr/pp1ppp2/n1p3p1/7p/3N2P1/NP1P4/P1P1PP1P/R1BQKBR1 b Qq - 1 7"}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(MakeGame("atomic", position, true).MoveTexts(), MakeGame("atomic", position).MoveTexts());
    }
}

// The count of the last ply (bit sets on 8 × 8) equals the list at every node of a small tree.
TEST(TAtomicChessMoveGenerator, CountsWhatItLists)
{
    for (const char* position : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                 "rnq2bnr/p1pkp1pp/Bp3p2/8/1PP2P2/7N/P2P2PP/RNBQK2R w KQ - 1 8",
                                 "rnb5/1p2k2p/2pp4/p3Pp2/P1P5/R4P2/1P1K1NPP/1N5R b - - 2 16",
                                 "4k3/8/1n6/1Pp5/8/8/8/4K3 w - c6 0 1",
                                 "8/8/8/8/8/8/2kq4/3K4 w - - 0 1"}) {
        SCOPED_TRACE(position);
        test::TVariantGame game       = MakeGame("atomic", position);
        std::uint64_t      mismatches = 0;
        std::uint64_t      nodes      = 0;
        TMoveListScope     scope(*game.Generator);
        for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
            game.Position->MakeRevertableMove(*move);
            std::uint64_t listed = 0;
            {
                TMoveListScope replies(*game.Generator);
                listed = replies.List().Count;
            }
            mismatches += game.Generator->CountMoves() != listed;
            ++nodes;
            game.Position->RevertMove(*move);
        }
        EXPECT_GT(nodes, 0u);
        EXPECT_EQ(mismatches, 0u);
        TMoveListScope again(*game.Generator);
        EXPECT_EQ(game.Generator->CountMoves(), again.List().Count);
    }
}
}  // namespace app
