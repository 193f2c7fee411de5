// Move text in the protocols' dialects: what a chess position writes for each dialect and
// which other castling forms it accepts when reading.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/uChessPosition.h"
#include "game/uMoveNotation.h"
#include "support/uErrors.h"
#include "tests/game/uChessTestPositions.h"

namespace app {
namespace {
const char* cCastles      = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* cBlackCastles = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// Chess960 arrangements where the king's step onto its castling square is a single column.
const char* cShortStep    = "4k3/8/8/8/8/8/8/5K1R w H - 0 1";
const char* cLongStep     = "4k3/8/8/8/8/8/8/RK6 w A - 0 1";

// The move as the generator makes it. StringToMove takes a king's step of one column for an
// ordinary move; a text followed by " O-O" or " O-O-O" names such a castling.
std::unique_ptr<TMove> ReadMove(const TChessPosition& APosition, const std::string& AText)
{
    const std::size_t blank = AText.find(' ');
    auto              move  = APosition.StringToMove(AText.substr(0, blank));
    if (blank != std::string::npos)
        move->Kind = AText.substr(blank + 1) == "O-O" ? mkKingSideCastle : mkQueenSideCastle;
    return move;
}
}  // namespace

TEST(TChessPosition, WritesEachMoveInTheDialectAsked)
{
    struct TCase {
        const char*   Position;
        const char*   Move;  // as StringToMove reads it
        TMoveNotation Notation;
        const char*   Text;
    };
    const TCase cases[] = {
        {cCastles, "e1g1", mnUCI, "e1g1"},
        {cCastles, "e1g1", mnWinBoard, "e1g1"},
        {cCastles, "e1g1", mnUCIChess960, "e1h1"},
        {cCastles, "e1c1", mnUCI, "e1c1"},
        {cCastles, "e1c1", mnUCIChess960, "e1a1"},
        {cBlackCastles, "e8c8", mnUCIChess960, "e8a8"},
        {cBlackCastles, "e8g8", mnUCI, "e8g8"},
        {cShortStep, "f1g1 O-O", mnUCIChess960, "f1h1"},
        // The destination would read as the king's step: the king takes its rook instead.
        {cShortStep, "f1g1 O-O", mnUCI, "f1h1"},
        {cShortStep, "f1g1 O-O", mnWinBoardCastleTexts, "O-O"},
        {cLongStep, "b1c1 O-O-O", mnUCI, "b1a1"},
        {cLongStep, "b1c1 O-O-O", mnWinBoardCastleTexts, "O-O-O"},
        {cCastles, "e1c1", mnWinBoardCastleTexts, "O-O-O"},
        {cLongStep, "b1c1 O-O-O", mnUCIChess960, "b1a1"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", mnUCIChess960, "e7d8n"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", mnWinBoard, "e7e8q"},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "P@e4", mnUCI, "P@e4"},
        {cCastles, "a1a8", mnUCIChess960, "a1a8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Position) + " " + c.Move);
        auto position = MakeChessPosition(c.Position);
        // A position set to write "O-O" for its own diagnostics still writes the dialect's form.
        position->SetUseCastleStrings(true);
        EXPECT_EQ(position->MoveToString(*ReadMove(*position, c.Move), c.Notation), c.Text);
    }
}

TEST(TChessPosition, RefusesTheUSIDialect)
{
    auto position = MakeChessPosition(cCastles);
    auto move     = position->StringToMove("e1g1");
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                position->MoveToString(*move, mnUSI);
            else
                position->IsAlternativeMoveText(*move, "O-O", mnUSI);
            ADD_FAILURE() << "no error " << i;
        } catch (const ENotSupportedException& e) {
            EXPECT_STREQ(e.what(), "Chess moves have no USI notation.");
        }
    }
}

TEST(TChessPosition, ReadsCastlingInEveryAcceptedForm)
{
    struct TCase {
        const char* Position;
        const char* Move;
        const char* Accepted;  // blank-separated
        const char* Refused;
    };
    const TCase cases[] = {
        {cCastles, "e1g1", "O-O o-o 0-0 e1h1 E1H1 e1g1", "O-O-O 0-0-0 e1f1 e1a1 OO"},
        {cCastles, "e1c1", "O-O-O o-o-o 0-0-0 e1a1 e1c1", "O-O e1b1 e1d1 e1h1"},
        {cBlackCastles, "e8g8", "O-O e8h8 e8g8", "e1g1 e1h1"},
        // One column is no castling form of its own: there the king's ordinary step is meant.
        {cShortStep, "f1g1 O-O", "O-O f1h1", "f1g1 O-O-O"},
        {cLongStep, "b1c1 O-O-O", "O-O-O b1a1", "b1c1"},
        // Other moves have no second form.
        {cCastles, "e1f1", "", "e1f1 O-O"},
    };
    for (const TCase& c : cases) {
        auto position = MakeChessPosition(c.Position);
        auto move     = ReadMove(*position, c.Move);
        for (TMoveNotation notation : {mnUCI, mnUCIChess960, mnWinBoard}) {
            SCOPED_TRACE(std::string(c.Position) + " " + c.Move + " in dialect " + std::to_string(notation));
            std::istringstream accepted(c.Accepted), refused(c.Refused);
            for (std::string text; accepted >> text;)
                EXPECT_TRUE(position->IsAlternativeMoveText(*move, text, notation)) << text;
            for (std::string text; refused >> text;)
                EXPECT_FALSE(position->IsAlternativeMoveText(*move, text, notation)) << text;
        }
    }
}
}  // namespace app
