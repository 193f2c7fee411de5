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
}

std::unique_ptr<TPosition> TNoCastleGameVariant::CreateStartPosition()
{
    std::unique_ptr<TChessPosition> position = NewPosition();
    AttachBoard(*position, CreateBoard());
    position->ClearCastles();
    position->InitializeHash();
    return position;
}

TGiveawayChessGameVariant::TGiveawayChessGameVariant()
{
    SetName("giveaway");
    SetURL("https://en.wikipedia.org/wiki/Losing_chess");
}

std::unique_ptr<TMoveGenerator> TGiveawayChessGameVariant::CreateMoveGenerator() const
{
    auto generator = std::make_unique<TChessMoveGenerator>();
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
}

std::unique_ptr<TChessPosition> TThreeCheckChessGameVariant::NewPosition() const
{
    return std::make_unique<TThreeCheckChessPosition>();
}

TKingOfTheHillChessGameVariant::TKingOfTheHillChessGameVariant()
{
    SetName("kingOfTheHill");
    SetURL("https://lichess.org/variant/kingOfTheHill");
    SetForeignGame({"kingofthehill", false, false, "", ""});
}

std::unique_ptr<TMoveGenerator> TKingOfTheHillChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TKingOfTheHillChessMoveGenerator>();
}

bool TKingOfTheHillChessGameVariant::GameDecided(const TPosition& APosition) const
{
    const auto* position = dynamic_cast<const TChessPosition*>(&APosition);
    if (position == nullptr)
        return false;
    const TChessBoard& board = position->Board();
    const std::int64_t w     = board.SqXC();
    const std::int64_t h     = board.SqYC();
    for (std::int64_t side = 0; side < 2; ++side) {
        const std::int64_t king = board.FindKingPos(side);
        if (king == 0)
            continue;
        std::int64_t x = 0, y = 0;
        board.IToXY(king, x, y);
        if ((x == (w - 1) / 2 || x == w / 2) && (y == (h - 1) / 2 || y == h / 2))
            return true;
    }
    return false;
}

TRacingKingsChessGameVariant::TRacingKingsChessGameVariant()
{
    SetName("racingKings");
    SetURL("https://lichess.org/variant/racingKings");
    SetForeignGame({"racingkings", false, false, "", ""});
}

std::unique_ptr<TMoveGenerator> TRacingKingsChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TRacingKingsChessMoveGenerator>();
}

bool TRacingKingsChessGameVariant::GameDecided(const TPosition& APosition) const
{
    const auto* position = dynamic_cast<const TChessPosition*>(&APosition);
    if (position == nullptr)
        return false;
    const TChessBoard& board = position->Board();
    const auto onLastRank = [&board](std::int64_t ASide) {
        const std::int64_t king = board.FindKingPos(ASide);
        std::int64_t       x = 0, y = 0;
        if (king != 0)
            board.IToXY(king, x, y);
        return king != 0 && y == board.SqY();
    };
    if (onLastRank(1))
        return true;
    if (!onLastRank(0))
        return false;
    if (position->Side() == 0)
        return true;
    // Black's last chance: a king step onto the last rank draws.
    std::unique_ptr<TMoveGenerator> generator = CreateMoveGenerator();
    // Generating reads the position only.
    generator->SetPosition(const_cast<TPosition*>(&APosition));
    TMoveListScope scope(*generator);
    TMoveList&     list = scope.List();
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        std::int64_t x = 0, y = 0;
        board.IToXY(move->ToSquare, x, y);
        if (move->MovingPiece == -cKing && y == board.SqY())
            return false;
    }
    return true;
}

std::unique_ptr<TChessBoard> TRacingKingsChessGameVariant::CreateBoard()
{
    // Not mirrored: the two armies stand side by side, White's on the left.
    constexpr std::int8_t cRows[2][8] = {
        {cQueen, cRook, cBishop, cKnight, -cKnight, -cBishop, -cRook, -cQueen},
        {cKing, cRook, cBishop, cKnight, -cKnight, -cBishop, -cRook, -cKing}};
    auto board = std::make_unique<TChessBoard>();
    board->SetSymmetryType(stLineSymmetry);
    board->SetSize(8, 8);
    board->SetNotation(ntChess);
    for (std::int64_t y = 0; y < board->SqYC(); ++y)
        for (std::int64_t x = 0; x < board->SqXC(); ++x)
            board->Squares()[static_cast<std::size_t>(board->XYToI(x, y))] =
                y < 2 ? cRows[y][x] : cEmptySquare;
    return board;
}
}  // namespace app
