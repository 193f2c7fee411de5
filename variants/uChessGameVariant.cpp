/*
 * Builds the chess starting board and wraps it in a position ready for play. CreateStartPosition
 * takes the object from NewPosition and the board from CreateBoard, both virtual, so a variant can
 * replace either and keep the sequence.
 */
#include "variants/uChessGameVariant.h"

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "game/uChessPositionHash.h"

namespace app {
std::unique_ptr<TChessBoard> TChessGameVariant::CreateBoard()
{
    auto board = std::make_unique<TChessBoard>();
    board->SetSymmetryType(stLineSymmetry);
    board->SetSize(8, 8);
    board->SetNotation(ntChess);
    const std::int64_t width  = board->SqXC();
    const std::int64_t height = board->SqYC();
    TSquares&          cells  = board->Squares();
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            std::int8_t piece = cEmptySquare;
            if (y == 0) {
                // For width 8 this gives the king x = 4, rooks 0 and 7, knights 1 and 6, bishops 2
                // and 5, and the queen 3. The king is tested first, so it wins where columns
                // coincide on a narrow board.
                if (x == width / 2)
                    piece = cKing;
                else if (x == 0 || x == width - 1)
                    piece = cRook;
                else if (x == 1 || x == width - 2)
                    piece = cKnight;
                else if (x == 2 || x == width - 3)
                    piece = cBishop;
                else if (x == (width - 1) / 2)
                    piece = cQueen;
            } else if (y == 1 && height > 3) {
                // With only three rows, row 1 would be the middle one, shared by both sides, so it
                // stays empty.
                piece = cPawn;
            }
            cells[static_cast<std::size_t>(board->XYToI(x, y))] = piece;
        }
    // Only one side was placed above; this step adds the other.
    board->CreateSymmetricBoard();
    return board;
}

std::unique_ptr<TChessPosition> TChessGameVariant::NewPosition() const
{
    return std::make_unique<TChessPosition>();
}

void TChessGameVariant::AttachBoard(TChessPosition& APosition, std::unique_ptr<TChessBoard> ABoard) const
{
    APosition.SetBoard(std::move(ABoard));
    // Filling the table takes a position, so the board is attached first. Later positions reuse
    // the same keys.
    if (!ChessPositionHash().Initialized())
        ChessPositionHash().Initialize(APosition);
}

std::unique_ptr<TPosition> TChessGameVariant::CreateStartPosition()
{
    std::unique_ptr<TChessPosition> position = NewPosition();
    AttachBoard(*position, CreateBoard());
    // Rights are found from the pieces, so the board must be attached by now; the key comes last,
    // when both are settled.
    position->AutoInitializeCastles();
    position->InitializeHash();
    return position;
}

std::unique_ptr<TMoveGenerator> TChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TChessMoveGenerator>();
}

TStandardChessGameVariant::TStandardChessGameVariant()
{
    SetName("chess");
    SetURL("https://www.fide.com/FIDE/handbook/LawsOfChess.pdf");
    SetXBoard({.Name = "normal", .OwnRules = true});
}
}  // namespace app
