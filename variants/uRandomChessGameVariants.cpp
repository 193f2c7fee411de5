/*
 * Builds a start board from an arrangement number. For two of the variants the number is peeled
 * into digits, each choosing a square for a piece or the order of the last ones; for the third its
 * bits place the pawns. CreateBoard draws the number and Arrange passes it to a Generate routine,
 * which rewrites White's side before CreateSymmetricBoard. The order of the digit steps decides
 * which number means which arrangement.
 */
#include "variants/uRandomChessGameVariants.h"

#include <algorithm>
#include <array>

#include "game/uChessBoard.h"
#include "game/uChessPosition.h"
#include "support/uRandomGenerators.h"

namespace app {
namespace {
// The pieces left after bishops, queen (and king in shuffle chess), left to right.
constexpr std::array<std::array<std::int8_t, 5>, 10> cChess960Pieces = {{
    {cKnight, cKnight, cRook, cKing, cRook},
    {cKnight, cRook, cKnight, cKing, cRook},
    {cKnight, cRook, cKing, cKnight, cRook},
    {cKnight, cRook, cKing, cRook, cKnight},
    {cRook, cKnight, cKnight, cKing, cRook},
    {cRook, cKnight, cKing, cKnight, cRook},
    {cRook, cKnight, cKing, cRook, cKnight},
    {cRook, cKing, cKnight, cKnight, cRook},
    {cRook, cKing, cKnight, cRook, cKnight},
    {cRook, cKing, cRook, cKnight, cKnight},
}};
constexpr std::array<std::array<std::int8_t, 4>, 6> cShufflePieces = {{
    {cKnight, cKnight, cRook, cRook},
    {cKnight, cRook, cKnight, cRook},
    {cKnight, cRook, cRook, cKnight},
    {cRook, cKnight, cKnight, cRook},
    {cRook, cKnight, cRook, cKnight},
    {cRook, cRook, cKnight, cKnight},
}};

// Splits the number: the remainder by ABase, the number continuing with the quotient.
std::int64_t Next(std::int64_t& AId, std::int64_t ABase)
{
    // AId must not be negative. Taking base 4 from 518 returns 2 and leaves 129 for the next step.
    const std::int64_t result = AId % ABase;
    AId /= ABase;
    return result;
}

std::int8_t& Cell(TChessBoard& ABoard, std::int64_t AX, std::int64_t AY)
{
    return ABoard.Squares()[static_cast<std::size_t>(ABoard.XYToI(AX, AY))];
}

// The AIndex-th empty square of White's back row, counted from column 0; -1 if none.
std::int64_t EmptyColumn(TChessBoard& ABoard, std::int64_t AIndex)
{
    for (std::int64_t x = 0; x < ABoard.SqXC(); ++x)
        if (Cell(ABoard, x, 0) == cEmptySquare && AIndex-- == 0)
            return x;
    return -1;
}

void PlaceOnEmpty(TChessBoard& ABoard, std::int64_t AIndex, std::int8_t APiece)
{
    const std::int64_t x = EmptyColumn(ABoard, AIndex);
    if (x >= 0)
        Cell(ABoard, x, 0) = APiece;
}

// Steps shared by Chess960 and shuffle chess: one bishop on each colour.
void PlaceBishops(std::int64_t& AId, TChessBoard& ABoard)
{
    const std::int64_t width = ABoard.SqXC();
    // On 8 columns this digit picks column 1, 3, 5 or 7 and the next one 0, 2, 4 or 6. The base
    // stays at least 4 on a narrower board, where a digit past the edge places no bishop.
    std::int64_t       r     = Next(AId, std::max<std::int64_t>(4, width / 2));
    if (r < width / 2)
        Cell(ABoard, 2 * r + 1, 0) = cBishop;
    r = Next(AId, std::max<std::int64_t>(4, (width + 1) / 2));
    if (r < (width + 1) / 2)
        Cell(ABoard, 2 * r, 0) = cBishop;
}
}  // namespace

// Number 518 gives the digits 2, 1, 2 and 5: bishops on columns 5 and 2, the queen on the third
// empty square, column 3, and table row 5 (rook, knight, king, knight, rook) in the gaps. The
// bases 4, 4, 6 and 10 multiply to 960.
void TChess960RandomPosition::Generate(std::int64_t AId, TChessBoard& ABoard)
{
    ABoard.ClearFirstRow();
    PlaceBishops(AId, ABoard);
    PlaceOnEmpty(ABoard, Next(AId, std::max<std::int64_t>(6, ABoard.SqXC() - 2)), cQueen);
    const auto& pieces = cChess960Pieces[static_cast<std::size_t>(Next(AId, 10))];
    // Index 0 each time, because every piece fills the leftmost gap and exposes the next.
    for (const std::int8_t piece : pieces)
        PlaceOnEmpty(ABoard, 0, piece);
    ABoard.CreateSymmetricBoard();
}

void TShuffleChessRandomPosition::Generate(std::int64_t AId, TChessBoard& ABoard)
{
    ABoard.ClearFirstRow();
    PlaceBishops(AId, ABoard);
    PlaceOnEmpty(ABoard, Next(AId, std::max<std::int64_t>(6, ABoard.SqXC() - 2)), cQueen);
    // Five squares are still empty on 8 columns, hence 4 · 4 · 6 · 5 · 6 = 2880 arrangements.
    PlaceOnEmpty(ABoard, Next(AId, std::max<std::int64_t>(5, ABoard.SqXC() - 3)), cKing);
    const auto& pieces = cShufflePieces[static_cast<std::size_t>(Next(AId, 6))];
    for (const std::int8_t piece : pieces)
        PlaceOnEmpty(ABoard, 0, piece);
    ABoard.CreateSymmetricBoard();
}

void TRandom256ChessRandomPosition::Generate(std::int64_t AId, TChessBoard& ABoard)
{
    const std::int64_t height = ABoard.SqYC();
    if (height < 3)
        return;
    // Row 2 is not cleared, so it must come in empty.
    for (std::int64_t x = 0; x < ABoard.SqXC(); ++x) {
        Cell(ABoard, x, 1)          = cEmptySquare;
        Cell(ABoard, x, height - 2) = cEmptySquare;
    }
    // Number 5, binary 101, puts the pawns of columns 0 and 2 on row 2. That row must lie within
    // White's half: at height 5 all pawns stay on row 1.
    for (std::int64_t x = 0; x < ABoard.SqXC(); ++x, AId >>= 1)
        Cell(ABoard, x, (AId & 1) != 0 && 2 < height / 2 ? 2 : 1) = cPawn;
    ABoard.CreateSymmetricBoard();
}

// FOwnGenerator is declared first and so initialised first; swapping the fields would break get()
// here.
TRandomChessGameVariant::TRandomChessGameVariant()
    : FOwnGenerator(std::make_unique<TVyRandomGenerator>()), FRandomGenerator(FOwnGenerator.get())
{
}

TRandomChessGameVariant::~TRandomChessGameVariant() = default;

std::unique_ptr<TChessBoard> TRandomChessGameVariant::CreateBoard()
{
    std::unique_ptr<TChessBoard> board = TChessGameVariant::CreateBoard();
    Arrange(FRandomGenerator->RangeU4(ArrangementCount() - 1), *board);
    return board;
}

std::unique_ptr<TPosition> TRandomChessGameVariant::CreateStartPosition()
{
    std::unique_ptr<TChessPosition> position = NewPosition();
    position->SetUseCastleStrings(UseCastleTexts());
    position->SetCastleIdAsCoordinate(UseCastleTexts());
    AttachBoard(*position, CreateBoard());
    // Needs the drawn board attached, as kings and rooks differ from game to game; the hash comes
    // last.
    position->AutoInitializeCastles();
    position->InitializeHash();
    return position;
}

TChess960GameVariant::TChess960GameVariant()
{
    SetName("chess960");
    SetURL("https://en.wikipedia.org/wiki/Chess960");
    SetForeignGame({"chess", true, false, "", ""});
    SetXBoard({.Name = "fischerandom", .OwnRules = true});
}

TShuffleChessGameVariant::TShuffleChessGameVariant()
{
    SetName("shuffle");
    SetURL("https://en.wikipedia.org/wiki/Shuffle_chess");
    SetForeignGame({"chess", true, false, "", ""});
}

TRandom256ChessGameVariant::TRandom256ChessGameVariant()
{
    SetName("random256");
    SetURL("https://www.chessvariants.com/diffsetup.dir/pawns.html");
    SetForeignGame({"chess", true, false, "", ""});
}
}  // namespace app
