#include "variants/uGameVariant.h"

#include <gtest/gtest.h>

#include "tests/variants/uVariantTestGames.h"

namespace app {
using test::MakeGame;
using test::TestVariants;

TEST(TGameVariants, FindsByNameIgnoringCaseAndListsInRegistrationOrder)
{
    const TGameVariants& variants = TestVariants();
    EXPECT_EQ(variants.ToWinBoardString(),
              "chess,chess960,shuffle,random256,nocastle,horde,giveaway,3Check,kingOfTheHill,"
              "racingKings,atomic,crazyhouse");
    for (const char* name : {"CHESS960", "Chess960", "chess960"})
        EXPECT_EQ(variants.FindByName(name), variants.Items(1)) << name;
    ASSERT_NE(variants.FindByName("3check"), nullptr);
    EXPECT_EQ(variants.FindByName("3check")->Name(), "3Check");
    EXPECT_EQ(variants.FindByName("losers"), nullptr);
    EXPECT_EQ(variants.FindByName(""), nullptr);
}

TEST(TGameVariant, NamesSides)
{
    const TGameVariant& chess = *TestVariants().Items(0);
    EXPECT_EQ(chess.SideName(0), "White");
    EXPECT_EQ(chess.SideName(1), "Black");
    EXPECT_EQ(chess.SideName(2), "Player3");
}

// The start position of every variant whose start is not drawn at random.
TEST(TChessGameVariant, MakesEachVariantsStartPosition)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Moves;  // number of legal moves
    };
    const TCase cases[] = {
        {"chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"nocastle", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "20"},
        {"giveaway", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "20"},
        {"horde", "rnbqkbnr/pppppppp/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1", "8"},
        {"3Check", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"kingOfTheHill", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"racingKings", "8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w Kq - 0 1", "21"},
        {"atomic", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"crazyhouse", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variant);
        test::TVariantGame game = MakeGame(c.Variant);
        EXPECT_EQ(game.Position->ToFENString(), c.Position);
        EXPECT_EQ(game.Position->Hash(), game.Position->GetHash());
        TMoveListScope scope(*game.Generator);
        EXPECT_EQ(std::to_string(scope.List().Count), c.Moves);
    }
}

TEST(TChessGameVariant, StartPositionsAreIndependent)
{
    test::TVariantGame first  = MakeGame("chess");
    test::TVariantGame second = MakeGame("chess");
    first.Play({"e2e4"});
    EXPECT_EQ(first.Position->ToFENString(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(second.Position->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}
}  // namespace app
