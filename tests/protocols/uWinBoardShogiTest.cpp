// The shogi games in xboard's forms: moves with files a… from the first player's left and ranks
// 1… from its side, "+" for a promotion and "=" for one declined, drops with "@"; positions with
// the hands in brackets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/uMoveList.h"
#include "game/uMoveNotation.h"
#include "protocols/winboard/uXBoardGames.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "tests/common/uErrorMessage.h"
#include "tests/variants/uVariantTestGames.h"

namespace app {
namespace {
struct TMoveTextCase {
    const char* Variant;
    const char* Position;  // empty: the start position
    const char* USI;       // the move, as USI writes it
    const char* WinBoard;  // as xboard writes it
    const char* Declined;  // xboard's form with "=", where the move declines a promotion
};

void PrintTo(const TMoveTextCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Variant << " " << ACase.Position << " " << ACase.USI;
}

const char* const cBishopsFace = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3";
const char* const cChickAhead  = "k2/1P1/3/1K1 b P 1";

const TMoveTextCase cMoveTextCases[] = {
    {"shogi", "", "7g7f", "c3c4", ""},
    {"shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", "3c3d", "g7g6", ""},
    {"shogi", cBishopsFace, "8h2b+", "b2h8+", ""},
    {"shogi", cBishopsFace, "8h2b", "b2h8", "b2h8="},
    {"shogi", "8k/9/9/9/9/9/9/9/4K4 b P 1", "P*5e", "P@e5", ""},
    {"shogi", "8k/9/9/9/9/9/9/9/4K4 w p 1", "P*1i", "", ""},  // not on its last rank
    {"shogi", "8k/9/9/9/9/9/9/9/4K4 w p 1", "P*1h", "P@i2", ""},
    {"minishogi", "", "5d5c", "a2a3", ""},
    {"minishogi", "", "2e4c", "d1b3", ""},
    {"minishogi", "4k/1P3/5/5/K4 b - 1", "4b4a+", "b4b5+", ""},
    {"minishogi", "4k/2S2/5/5/K4 b - 1", "3b3a", "c4c5", "c4c5="},
    {"dobutsushogi", cChickAhead, "2b2a+", "b3b4+", ""},
    {"dobutsushogi", cChickAhead, "2b2a", "b3b4", "b3b4="},
    {"dobutsushogi", cChickAhead, "P*1a", "P@c4", ""},
};

class TWinBoardShogiMoveText : public testing::TestWithParam<TMoveTextCase> {};

// The legal move whose text in ANotation, or whose alternative text, is AText: how the engine
// finds the move a GUI names.
const TMove* Lookup(const std::vector<TMove>& AMoves, const TPosition& APosition, const std::string& AText,
                    TMoveNotation ANotation)
{
    for (const TMove& move : AMoves)
        if (SameText(APosition.MoveToString(move, ANotation), AText))
            return &move;
    for (const TMove& move : AMoves)
        if (APosition.IsAlternativeMoveText(move, AText, ANotation))
            return &move;
    return nullptr;
}

bool SameMove(const TMove& A, const TMove& B)
{
    return A.FromSquare == B.FromSquare && A.ToSquare == B.ToSquare && A.Kind == B.Kind && A.MovingPiece == B.MovingPiece;
}
}  // namespace

TEST_P(TWinBoardShogiMoveText, IsWrittenAndReadAsXBoardDoes)
{
    const TMoveTextCase& c    = GetParam();
    test::TVariantGame   game = test::MakeGame(c.Variant, c.Position);
    std::vector<TMove>   moves;
    {
        TMoveListScope scope(*game.Generator);
        for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
            moves.push_back(*move);
    }
    const TMove* move = Lookup(moves, *game.Position, c.USI, mnUSI);
    if (*c.WinBoard == 0) {
        EXPECT_EQ(move, nullptr);
        return;
    }
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(game.Position->MoveToString(*move, mnWinBoard), c.WinBoard);
    std::vector<std::string> texts = {c.WinBoard};
    if (*c.Declined != 0)
        texts.push_back(c.Declined);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const TMove* found = Lookup(moves, *game.Position, text, mnWinBoard);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(SameMove(*found, *move));
        // The reader that explains a refusal reads the same move.
        EXPECT_TRUE(SameMove(*game.Position->StringToMove(text), *move));
    }
}

INSTANTIATE_TEST_SUITE_P(Shogi, TWinBoardShogiMoveText, testing::ValuesIn(cMoveTextCases));

TEST(TWinBoardShogiMoveText, TextsThatNameNoMoveAreRefusedWithTheReason)
{
    struct TCase {
        const char* Move;
        const char* Message;
    };
    // Black's pawn on 6b (xboard d8), a gold in hand.
    const char* position = "8k/3P5/9/9/9/9/9/1b7/4K4 b G 1";
    const TCase cases[] = {
        {"d8d9=", "Move 'd8d9=': the piece must promote there: '+' missing"},
        {"e1e2+", "Move 'e1e2+': '+' where the piece cannot promote"},
        {"j1j2", "Move 'j1j2': no square of the board"},
        {"e0e1", "Move 'e0e1': no square of the board"},
        {"b2c3", "Move 'b2c3': the first square holds a piece of the opponent"},
        {"G@i9", "Move 'G@i9': drops onto an occupied square"},
        {"G@e5x", "Move 'G@e5x': unexpected text after the square"},
    };
    for (const TCase& c : cases) {
        test::TVariantGame game = test::MakeGame("shogi", position);
        EXPECT_EQ(test::MessageOf<EConvertError>([&] { game.Position->StringToMove(c.Move); }), c.Message);
    }
}

TEST(TWinBoardShogiPosition, XBoardsPositionFormIsRead)
{
    struct TCase {
        const char* Variant;
        const char* XBoard;
        const char* Read;  // the position string, or the error
    };
    const TCase cases[] = {
        {"shogi", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL[-] w 0 1",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
        {"minishogi", "r1s1k/4p/5/P1+b2/KGS1R[Bg] b - - 0 9", "r1s1k/4p/5/P1+b2/KGS1R w Bg 18"},  // full move 9, second player: ply 18
        {"dobutsushogi", "1k1/3/3/1K1[PPr] w 0 3", "1k1/3/3/1K1 b 2Pr 5"},
        {"dobutsushogi", "rkb/1p1/1P1/BKR[-", "Hands expected in brackets but '[-' found"},
        {"dobutsushogi", "rkb/1p1/1P1/BKR[-] s 0 1", "Side 'w' or 'b' expected but 's' found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.XBoard);
        test::TVariantGame game  = test::MakeGame(c.Variant);
        const std::string  start = game.Position->ToFENString();
        const std::string  error = test::MessageOf<EConvertError>(
            [&] { game.Position->FromString(XBoardPositionText(*test::TestVariants().FindByName(c.Variant), c.XBoard)); });
        if (error == "<no error>") {
            EXPECT_EQ(game.Position->ToFENString(), c.Read);
        } else {
            EXPECT_EQ(error, c.Read);
            EXPECT_EQ(game.Position->ToFENString(), start);
        }
    }
}
}  // namespace app
