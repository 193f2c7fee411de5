#include "variants/uShogiGameVariants.h"

#include <initializer_list>
#include <utility>

#include "game/uChessBoard.h"
#include "variants/uShogiMoveGenerator.h"
#include "variants/uShogiPosition.h"

namespace app {
namespace {
struct TPlacement {
    std::int64_t X;
    std::int64_t Y;
    std::int8_t  Kind;
};

std::unique_ptr<TChessBoard> MakeBoard(std::int64_t AWidth, std::int64_t AHeight,
                                       std::initializer_list<TPlacement> ABlackPieces)
{
    auto board = std::make_unique<TChessBoard>();
    board->SetSymmetryType(stPointSymmetry);
    board->SetSize(AWidth, AHeight);
    board->SetNotation(ntShogi);
    TSquares& cells = board->Squares();
    for (std::int64_t y = 0; y < AHeight; ++y)
        for (std::int64_t x = 0; x < AWidth; ++x)
            cells[static_cast<std::size_t>(board->XYToI(x, y))] = cEmptySquare;
    for (const TPlacement& piece : ABlackPieces)
        cells[static_cast<std::size_t>(board->XYToI(piece.X, piece.Y))] = piece.Kind;
    board->CreateSymmetricBoard();
    return board;
}
}  // namespace

TShogiGameVariant::TShogiGameVariant()
{
    SetName("shogi");
    SetForeignGame({"shogi", false, true, "", ""});
    SetXBoard({.OwnRules = true, .ShogiForm = true});
}

std::string TShogiGameVariant::SideName(std::int64_t APlayerIndex) const
{
    if (APlayerIndex == 0)
        return "Black";
    if (APlayerIndex == 1)
        return "White";
    return TBoardGameVariant::SideName(APlayerIndex);
}

std::unique_ptr<TPosition> TShogiGameVariant::CreateStartPosition()
{
    auto position = std::make_unique<TShogiPosition>();
    position->SetBoard(CreateBoard());
    position->UpdateRules();
    position->InitializeHash();
    return position;
}

std::unique_ptr<TMoveGenerator> TShogiGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TShogiMoveGenerator>();
}

std::unique_ptr<TChessBoard> TShogiGameVariant::CreateBoard() const
{
    return MakeBoard(9, 9,
                     {{0, 0, cShogiLance}, {1, 0, cShogiKnight}, {2, 0, cShogiSilver}, {3, 0, cShogiGold},
                      {4, 0, cShogiKing}, {5, 0, cShogiGold}, {6, 0, cShogiSilver}, {7, 0, cShogiKnight},
                      {8, 0, cShogiLance}, {1, 1, cShogiBishop}, {7, 1, cShogiRook}, {0, 2, cShogiPawn},
                      {1, 2, cShogiPawn}, {2, 2, cShogiPawn}, {3, 2, cShogiPawn}, {4, 2, cShogiPawn},
                      {5, 2, cShogiPawn}, {6, 2, cShogiPawn}, {7, 2, cShogiPawn}, {8, 2, cShogiPawn}});
}

TMiniShogiGameVariant::TMiniShogiGameVariant()
{
    SetName("minishogi");
    SetURL("https://en.wikipedia.org/wiki/Minishogi");
    SetForeignGame({"minishogi", false, true, "", ""});
    // xboard has no rules for the small shogi games: they are told as its "N x M + holdings
    // _shogi" children of shogi. The letters stand in xboard's piece slots (pawn first, king
    // last, "+" the promoted form of the piece eleven slots before), and each piece's moves in
    // Betza notation ("&": for both colours; the drop suffix "@N" as Fairy-Stockfish writes it
    // when it describes the same games to xboard).
    SetXBoard({.ShogiForm  = true,
               .Pieces     = "(P.BR.S...G.+.++.+Kp.br.s...g.+.++.+k)",
               .Board      = "5x5+5_shogi",
               .PieceMoves = {"P& fWf@5", "+P& WfF", "S& FfW@5", "+S& WfF", "G& WfF@5", "B& B@5", "+B& BW", "R& R@5",
                              "+R& RF", "K& K@5"}});
}

std::unique_ptr<TChessBoard> TMiniShogiGameVariant::CreateBoard() const
{
    return MakeBoard(5, 5,
                     {{0, 0, cShogiKing}, {1, 0, cShogiGold}, {2, 0, cShogiSilver}, {3, 0, cShogiBishop},
                      {4, 0, cShogiRook}, {0, 1, cShogiPawn}});
}

TDobutsuShogiGameVariant::TDobutsuShogiGameVariant()
{
    SetName("dobutsushogi");
    SetURL("https://en.wikipedia.org/wiki/D%C5%8Dbutsu_sh%C5%8Dgi");
    // Fairy-Stockfish names the animals: chick, elephant, giraffe, lion.
    SetForeignGame({"dobutsu", false, true, "PCBERGKL", ""});
    // The chick, elephant, giraffe, lion and hen are our pawn, bishop, rook, king and promoted
    // pawn. The chick takes the silver's slot: in the pawn's, xboard would apply shogi's pawn
    // rules to it and refuse its drop on the far rank.
    SetXBoard({.ShogiForm  = true,
               .Pieces     = "(..BR.P..........+K..br.p..........+k)",
               .Board      = "3x4+3_shogi",
               .PieceMoves = {"P& fW@4", "+P& WfF", "B& F@4", "R& W@4", "K& K@4"}});
}

std::unique_ptr<TChessBoard> TDobutsuShogiGameVariant::CreateBoard() const
{
    return MakeBoard(3, 4, {{0, 0, cShogiBishop}, {1, 0, cShogiKing}, {2, 0, cShogiRook}, {1, 1, cShogiPawn}});
}
}  // namespace app
