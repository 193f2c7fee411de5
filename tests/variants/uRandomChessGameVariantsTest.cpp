/*
 * Checks the randomly drawn start positions and the castling rules that go with them. Fixed draws
 * feed a chosen arrangement number through a variant's own generator slot, so whole position
 * strings can be compared; the arrangement routines are also called directly on a board for the
 * full range of numbers. The variants come from a registry shared between tests, so a test that
 * swaps the random generator puts the former one back before its own goes out of scope. The
 * castling tests play from given positions and search the listed move texts.
 */
#include "variants/uRandomChessGameVariants.h"

#include <set>

#include <gtest/gtest.h>

#include "game/uChessPosition.h"
#include "support/uRandomGenerators.h"
#include "tests/variants/uVariantTestGames.h"

namespace app {
namespace {
// Draws the same value every time: RangeU4(ACount − 1) gives ANumber.
class TFixedRandom final : public TRandomGenerator {
public:
    // Needs ANumber < ACount, so that the quotient fits 32 bits. The division rounds down and the
    // + 1 makes up for it: for 5 of 256 the value is 5 · 2^24 + 1, and multiplied by 256 its upper
    // 32 bits are 5. Without it, an inexact quotient such as 518 of 960 would scale back to 517.
    TFixedRandom(std::uint32_t ANumber, std::uint32_t ACount)
        : FValue(static_cast<std::uint32_t>((std::uint64_t(ANumber) << 32) / ACount + 1)) { }
    std::uint32_t RandomU4() override { return FValue; }
    // The upper 32 bits are zero here; the scaling above holds for 32-bit draws only.
    std::uint64_t RandomU8() override { return FValue; }

private:
    std::uint32_t FValue;
};

// The start position string of the variant for the arrangement number.
std::string StartOf(const char* AVariant, std::uint32_t ANumber, std::uint32_t ACount)
{
    // The cast is unchecked: AVariant must name a variant derived from TRandomChessGameVariant.
    auto*        variant = static_cast<TRandomChessGameVariant*>(test::TestVariants().FindByName(AVariant));
    TFixedRandom random(ANumber, ACount);
    TRandomGenerator* previous = variant->RandomGenerator();
    variant->SetRandomGenerator(&random);
    const std::string result = variant->CreateStartPosition()->ToFENString();
    variant->SetRandomGenerator(previous);
    return result;
}

std::string BackRow(std::int64_t ANumber, void (*AGenerate)(std::int64_t, TChessBoard&))
{
    std::unique_ptr<TChessBoard> board = TStandardChessGameVariant().CreateBoard();
    AGenerate(ANumber, *board);
    std::string row;
    // The piece code indexes the letters, so an empty square (0) shows as '?' and codes 1 to 6
    // give P to K.
    for (std::int64_t x = 0; x < 8; ++x)
        row += "?PNBRQK"[board->Squares()[static_cast<std::size_t>(board->XYToI(x, 0))]];
    return row;
}
}  // namespace

TEST(TRandomChessGameVariant, NumberedStartPositions)
{
    struct TCase {
        const char*   Variant;
        std::uint32_t Number;
        std::uint32_t Count;
        const char*   Position;
    };
    // In random256 each bit of the number moves one file's pawns a step: 5 is binary 101, so the a
    // and c pawns of both sides advance. Castling rights name the rook's file; in the shuffle row
    // both rooks stand on the same side of the king and only the nearer, on g, has a right.
    const TCase cases[] = {
        {"chess960", 518, 960, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
        {"chess960", 0, 960, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"},
        {"shuffle", 0, 2880, "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1"},
        {"random256", 0, 256, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
        {"random256", 255, 256, "rnbqkbnr/8/pppppppp/8/8/PPPPPPPP/8/RNBQKBNR w HAha - 0 1"},
        {"random256", 5, 256, "rnbqkbnr/1p1ppppp/p1p5/8/8/P1P5/1P1PPPPP/RNBQKBNR w HAha - 0 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + std::to_string(c.Number));
        EXPECT_EQ(StartOf(c.Variant, c.Number, c.Count), c.Position);
    }
}

TEST(TRandomChessGameVariant, CastlingTextsFollowTheVariant)
{
    test::TVariantGame chess960 = test::MakeGame("chess960", "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1");
    const std::string  moves    = chess960.MoveTexts();
    // The closing space matters: without it O-O-O alone would satisfy the search.
    EXPECT_NE(moves.find(" O-O "), std::string::npos) << moves;
    EXPECT_NE(moves.find(" O-O-O"), std::string::npos) << moves;
    // "Gg": the letter K would name the outer rook (h1), which cannot castle past g1.
    test::TVariantGame shuffle = test::MakeGame("shuffle", "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1");
    // Both knights leave e1 and f1, clearing the squares between the king on d1 and the rook on
    // g1.
    shuffle.Play({"e2e4", "e7e5", "e1f3", "e8f6", "f1e3", "f8e6"});
    EXPECT_EQ(shuffle.Position->ToFENString(), "bbqk2rr/pppp1ppp/4nn2/4p3/4P3/4NN2/PPPP1PPP/BBQK2RR w Gg - 4 4");
    EXPECT_NE(shuffle.MoveTexts().find("d1g1"), std::string::npos) << shuffle.MoveTexts();
}

TEST(TChess960RandomPosition, EveryNumberGivesALegalArrangement)
{
    std::set<std::string> rows;
    for (std::int64_t number = 0; number < 960; ++number) {
        const std::string row = BackRow(number, &TChess960RandomPosition::Generate);
        SCOPED_TRACE(std::to_string(number) + " " + row);
        const auto bishop1 = row.find('B');
        const auto bishop2 = row.rfind('B');
        // Squares of one row alternate in colour, so different parity means bishops on opposite
        // colours.
        EXPECT_NE(bishop1 % 2, bishop2 % 2);
        const auto king = row.find('K');
        EXPECT_LT(row.find('R'), king);
        EXPECT_GT(row.rfind('R'), king);
        EXPECT_EQ(std::string(row).erase(row.find('Q'), 1).find('Q'), std::string::npos);
        rows.insert(row);
    }
    // 4 · 4 bishop placements, 6 queen squares and 10 knight pairs make 960, with the king between
    // the rooks on the last three squares. Distinct rows therefore leave no arrangement out.
    EXPECT_EQ(rows.size(), 960u);
    EXPECT_EQ(BackRow(518, &TChess960RandomPosition::Generate), "RNBQKBNR");
}

TEST(TShuffleChessRandomPosition, EveryNumberGivesADifferentArrangement)
{
    std::set<std::string> rows;
    for (std::int64_t number = 0; number < 2880; ++number) {
        const std::string row = BackRow(number, &TShuffleChessRandomPosition::Generate);
        EXPECT_NE(row.find('B') % 2, row.rfind('B') % 2) << number;
        rows.insert(row);
    }
    // Three times 960: the king may take any of the three squares left to it and the rooks.
    EXPECT_EQ(rows.size(), 2880u);
}

TEST(TRandomChessGameVariant, DrawsANewArrangementForEveryStart)
{
    auto* variant = static_cast<TRandomChessGameVariant*>(test::TestVariants().FindByName("chess960"));
    TVyRandomGenerator random;
    random.SetSeed(1);
    TRandomGenerator* previous = variant->RandomGenerator();
    variant->SetRandomGenerator(&random);
    std::set<std::string> starts;
    for (int i = 0; i < 5; ++i)
        starts.insert(variant->CreateStartPosition()->ToFENString());
    variant->SetRandomGenerator(previous);
    // Draws may repeat, so five distinct starts are not demanded.
    EXPECT_GT(starts.size(), 1u);
}

// The castling rook stops shielding the king's path once it castles: an enemy rook or queen
// behind it makes castling illegal. Both generator paths (with and without evaluation).
TEST(TChess960GameVariant, TheCastlingRookShieldsNoSquareOfThePath)
{
    struct TCase {
        const char* Position;
        bool        Castles;
    };
    // In the first two rows the rook leaves b1 for d1, opening the line from a1 to the king's
    // target c1. A knight on a1 attacks only b3 and c2, so the third row may castle.
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", false},  // the king would land on c1, seen from a1
        {"4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", false},
        {"4k3/8/8/8/8/8/8/nR2K3 w B - 0 1", true},
        {"4k3/8/8/8/8/8/8/R3KN1r w A - 0 1", true},  // the rook on h1 sees only the knight
    };
    for (const TCase& c : cases) {
        for (const bool evaluate : {false, true}) {
            SCOPED_TRACE(std::string(c.Position) + (evaluate ? " evaluated" : ""));
            const std::string moves = test::MakeGame("chess960", c.Position, evaluate).MoveTexts();
            EXPECT_EQ(moves.find("O-O-O") != std::string::npos, c.Castles) << moves;
        }
    }
}
}  // namespace app
