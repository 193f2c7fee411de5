/*
 * Gives each rule variant its start position and move generator. A start position is made by
 * NewPosition, gets its board, then its castling state, and is hashed once these are in place.
 * Rule changes travel by two ways: settings on the position and the generator returned by
 * CreateMoveGenerator. Giveaway needs both to agree, and three-check pairs its own position type
 * with a generator that reads the check counts.
 */
#include "variants/uRuleChessGameVariants.h"

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "game/uMoveList.h"
#include "variants/uKingOfTheHillChessMoveGenerator.h"
#include "variants/uRacingKingsChessMoveGenerator.h"
#include "variants/uThreeCheckChessPosition.h"

namespace app {
TNoCastleGameVariant::TNoCastleGameVariant()
{
    SetName("nocastle");
    SetURL("https://en.wikipedia.org/wiki/No_castling_chess");
    SetXBoard({.OwnRules = true});
}

// ClearCastles removes the rights and SetCastling(false) turns castling itself off; giveaway
// relies on these being separate, since it reverses only the second.
std::unique_ptr<TPosition> TNoCastleGameVariant::CreateStartPosition()
{
    std::unique_ptr<TChessPosition> position = NewPosition();
    AttachBoard(*position, CreateBoard());
    position->ClearCastles();
    position->SetCastling(false);
    position->InitializeHash();
    return position;
}

TGiveawayChessGameVariant::TGiveawayChessGameVariant()
{
    SetName("giveaway");
    SetURL("https://en.wikipedia.org/wiki/Losing_chess");
    // xboard's giveaway (ICC wild 26) keeps the castling rights that ours starts without.
    SetXBoard({.OwnRules = true, .StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"});
    SetOtherName("antichess");
}

// The cast is unchecked and holds because the inherited method returns what NewPosition made, a
// TChessPosition. Castling is switched on again but the cleared rights are not restored, so the
// start has none while a position string can still bring some.
std::unique_ptr<TPosition> TGiveawayChessGameVariant::CreateStartPosition()
{
    std::unique_ptr<TPosition> position = TNoCastleGameVariant::CreateStartPosition();
    auto&                      chess    = static_cast<TChessPosition&>(*position);
    chess.SetCastling(true);
    chess.SetRoyalKing(false);
    return position;
}

std::unique_ptr<TMoveGenerator> TGiveawayChessGameVariant::CreateMoveGenerator() const
{
    auto generator = std::make_unique<TChessMoveGenerator>();
    // These settings are the generator's side of SetRoyalKing(false) on the start position: a king
    // that can be lost may also be a promotion piece.
    generator->SetPromotePawnTo(cKing);
    generator->SetMustCapture(true);
    generator->SetMateKing(false);
    return generator;
}

THordeGameVariant::THordeGameVariant()
{
    SetName("horde");
    SetURL("https://lichess.org/variant/horde");
    SetForeignGame({"horde", false, false, "", "its first-rank pawns may double-step there, never here"});
}

std::unique_ptr<TChessBoard> THordeGameVariant::CreateBoard()
{
    std::unique_ptr<TChessBoard> board = TChessGameVariant::CreateBoard();
    // Every cell of White's half is overwritten, its king included: on 8 × 8, rows 0 to 3 give 4 ·
    // 8 = 32 pawns. Black's half keeps the standard arrangement.
    for (std::int64_t y = 0; y < board->SqYC() / 2; ++y)
        for (std::int64_t x = 0; x < board->SqXC(); ++x)
            board->Squares()[static_cast<std::size_t>(board->XYToI(x, y))] = cPawn;
    return board;
}

TThreeCheckChessGameVariant::TThreeCheckChessGameVariant()
{
    SetName("3Check");
    SetURL("https://lichess.org/variant/threeCheck");
    SetForeignGame({"3check", false, false, "", ""});
    SetXBoard({.OwnRules = true});
}

std::unique_ptr<TChessPosition> TThreeCheckChessGameVariant::NewPosition() const
{
    return std::make_unique<TThreeCheckChessPosition>();
}

namespace {
// Chess's moves, until a side has given its third check.
class TThreeCheckChessMoveGenerator final : public TChessMoveGenerator {
public:
    // FMayBeDecided belongs with the Decided override below; a change to one needs a look at the
    // other.
    TThreeCheckChessMoveGenerator()
    {
        FPlainChess      = false;
        FListsAsChess    = true;
        FMayBeDecided    = true;
        FCountsTwoPlies = true;
    }
    // The checks are counted by the chess position itself; a position of another game never
    // counts one, so it is never decided here.
    bool Decided() override { return GivenThird(0) || GivenThird(1); }

protected:
    // Asks about a check that is not yet in the count, hence the + 1: with two checks given, 2 + 1
    // reaches three and the move decides, while with one given it does not. Without a chess
    // position the answer is false.
    bool CheckDecides(int AMover) const override
    {
        return FChessPosition != nullptr
               && FChessPosition->ChecksGiven(AMover) + 1 >= TThreeCheckChessPosition::cChecksToWin;
    }

private:
    // Looks at checks already counted, so unlike CheckDecides it adds nothing.
    bool GivenThird(int APlayer) const
    {
        return FChessPosition != nullptr && FChessPosition->ChecksGiven(APlayer) >= TThreeCheckChessPosition::cChecksToWin;
    }
};
}  // namespace

std::unique_ptr<TMoveGenerator> TThreeCheckChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TThreeCheckChessMoveGenerator>();
}

TKingOfTheHillChessGameVariant::TKingOfTheHillChessGameVariant()
{
    SetName("kingOfTheHill");
    SetURL("https://lichess.org/variant/kingOfTheHill");
    SetForeignGame({"kingofthehill", false, false, "", ""});
}

std::unique_ptr<TMoveGenerator> TKingOfTheHillChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TKingOfTheHillChessMoveGenerator>(FHill);
}

TRacingKingsChessGameVariant::TRacingKingsChessGameVariant()
{
    SetName("racingKings");
    SetURL("https://lichess.org/variant/racingKings");
    SetForeignGame({"racingkings", false, false, "", ""});
}

std::unique_ptr<TMoveGenerator> TRacingKingsChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TRacingKingsChessMoveGenerator>(FGoal);
}

// No castling setup is called here, although kings and rooks stand on the board.
std::unique_ptr<TPosition> TRacingKingsChessGameVariant::CreateStartPosition()
{
    std::unique_ptr<TChessPosition> position = NewPosition();
    AttachBoard(*position, CreateBoard());
    position->InitializeHash();
    return position;
}

std::unique_ptr<TChessBoard> TRacingKingsChessGameVariant::CreateBoard()
{
    // Not mirrored: the two armies stand side by side, White's on the right.
    constexpr std::int8_t cRows[2][8] = {
        {-cQueen, -cRook, -cBishop, -cKnight, cKnight, cBishop, cRook, cQueen},
        {-cKing, -cRook, -cBishop, -cKnight, cKnight, cBishop, cRook, cKing}};
    // Starts from a new board, as nothing of the standard arrangement is kept. The size is fixed
    // at 8 × 8 to match the columns of cRows.
    auto board = std::make_unique<TChessBoard>();
    board->SetSymmetryType(stLineSymmetry);
    board->SetSize(8, 8);
    board->SetNotation(ntChess);
    // cRows has just two rows, so the test y < 2 also keeps the index inside the table. Row 0
    // holds the queens at its ends and row 1 the kings; negative codes are Black's.
    for (std::int64_t y = 0; y < board->SqYC(); ++y)
        for (std::int64_t x = 0; x < board->SqXC(); ++x)
            board->Squares()[static_cast<std::size_t>(board->XYToI(x, y))] =
                y < 2 ? cRows[y][x] : cEmptySquare;
    return board;
}
}  // namespace app
