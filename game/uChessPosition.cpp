/*
 * Holds a chess position, plays moves on it and takes them back. An array of cells with off-board
 * markers is the main record; DoMove keeps the captured pieces, castling entries, en passant
 * square, running hash and, when valid, the bit sets in step with it. MakeRevertableMove saves
 * what the move alone cannot restore before calling DoMove, and RevertMove combines that record
 * with the move. Moves must therefore be reverted in reverse order, each with the same TMove it
 * was made with. Check tests use the bit sets on boards that suit them and the cells otherwise.
 */
#include "game/uChessPosition.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "game/uChessGeometry.h"
#include "game/uChessMoveText.h"
#include "game/uChessPositionHash.h"
#include "support/uErrors.h"

namespace app {
TChessPosition::TChessPosition()
    : FBoard(std::make_unique<TChessBoard>()), FHashTable(&ChessPositionHash())
{
    // The stack hands out untyped items of this size, so it has to be set before
    // MakeRevertableMove adds its first record.
    FStack.SetItemSize(sizeof(TChessUndoRecord));
}

TChessPosition::~TChessPosition() = default;

void TChessPosition::SetBoard(std::unique_ptr<TChessBoard> ABoard)
{
    FBoard      = std::move(ABoard);
    // The bit sets still describe the former board and must be rebuilt before they are used again.
    FBitsState  = bsStale;
}

std::int64_t TChessPosition::Column(std::int64_t ASquare) const
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    FBoard->IToXY(ASquare, x, y);
    return x;
}

// The base part is copied from any position, the chess state only from another chess position;
// with a different source the chess fields keep their values.
void TChessPosition::Assign(const TPosition& ASource)
{
    inherited::Assign(ASource);
    const auto* source = dynamic_cast<const TChessPosition*>(&ASource);
    if (source == nullptr)
        return;
    FUseCastleStrings     = source->FUseCastleStrings;
    FCastleIdAsCoordinate = source->FCastleIdAsCoordinate;
    if (!FBoard)
        FBoard = std::make_unique<TChessBoard>();
    FBoard->SetSymmetryType(source->FBoard->SymmetryType());
    FBoard->SetNotation(source->FBoard->Notation());
    // The cells are copied after the size is set, so the source's contents are what remains. A
    // source board without a size skips the call.
    if (source->FBoard->SqXC() > 0)
        FBoard->SetSize(source->FBoard->SqXC(), source->FBoard->SqYC());
    FBoard->Squares() = source->FBoard->Squares();
    FCapturedPieces = source->FCapturedPieces;
    FCastles        = source->FCastles;
    FEnPassant      = source->FEnPassant;
    FChecksGiven    = source->FChecksGiven;
    FCastling       = source->FCastling;
    FRoyalKing      = source->FRoyalKing;
    FBitsState      = bsStale;
    // The records belong to the position just replaced. The source's own records are not taken
    // over, so moves made there cannot be reverted here.
    FStack.Clear();
}

std::unique_ptr<TPosition> TChessPosition::Clone() const
{
    auto result = std::make_unique<TChessPosition>();
    result->Assign(*this);
    return result;
}

std::string TChessPosition::SideColorToString(std::int64_t APlayerIndex) const
{
    return APlayerIndex == 0 ? "White" : "Black";
}

std::string TChessPosition::HandsText() const
{
    return "Captured Pieces: " + FCapturedPieces.AsString();
}

std::string TChessPosition::PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const
{
    if (APiece == 0)
        return std::string();
    // Values beyond the kings, such as a hole in the board, have no letter or figurine.
    if (APiece < -cKing || APiece > cKing)
        return ALanguage == plUnicode ? std::string() : std::string("?");
    // Adding 6 turns pieces -6 to 6 into table indexes 0 to 12.
    if (ALanguage == plUnicode)
        return cPieceFigurines[static_cast<std::size_t>(APiece + 6)];
    // Type 1 has its letter at index 0. The table is indexed without the sign, which then selects
    // small letters for negative pieces.
    const char letter = cPieceLetters[ALanguage][static_cast<std::size_t>((APiece < 0 ? -APiece : APiece) - 1)];
    return std::string(1, APiece < 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter);
}

THash TChessPosition::GetHash() const
{
    // Asks the key table for the hash instead of returning FHash, the running value DoMove
    // updates.
    return FHashTable->GetHash(*this);
}

// ---------------------------------------------------------------------------------------------
// Moves

inline __attribute__((always_inline)) void TChessPosition::UpdateOpponentCastles(std::int8_t AToSquare, int AOpponent)
{
    // An entry names the square where the opponent's castling rook stands, so a move landing there
    // has captured it and the right must go. No look at the captured piece is needed.
    if (FCastles[static_cast<std::size_t>(AOpponent * 3 + caKingRook)] == AToSquare)
        ClearCastleRight(AOpponent, caKingSide);
    if (FCastles[static_cast<std::size_t>(AOpponent * 3 + caQueenRook)] == AToSquare)
        ClearCastleRight(AOpponent, caQueenSide);
}

const TChessBits* TChessPosition::BuildBits()
{
    // Set first, so that an early return leaves the bit sets marked unusable, even when FBits has
    // been partly filled.
    FBitsState = bsNone;
    if (!FBoard || FBoard->SqXC() != 8 || FBoard->SqYC() != 8 || FBoard->SqXC2() != cBitBoardStride)
        return nullptr;
    const std::int8_t* squares = FBoard->Squares().data();
    FBits                      = {};
    for (int bit = 0; bit < 64; ++bit) {
        const std::int8_t cell = squares[BitSquare(bit)];
        if (cell == cEmptySquare)
            continue;
        // A hole or other special cell cannot be expressed in the bit sets, so such a board keeps
        // using its cells.
        if (cell < -cKing || cell > cKing)
            return nullptr;
        FBits.Toggle(BitSquare(bit), cell);
    }
    FBitsState = bsValid;
    return &FBits;
}

// Plays the move without testing that it is legal; its squares and pieces must match the board.
// Each piece that leaves or enters a square has its key swapped in FHash, so a change to the cells
// needs the matching swap.
void TChessPosition::DoMove(const TMove& AMove)
{
    // Must run before the cells, the side and the castling entries change: RevertMove makes the
    // same call once they are restored, and the two have to see the same state.
    if (FBitsState == bsValid)
        ToggleMoveBits(AMove);
    std::int8_t* squares  = FBoard->Squares().data();
    const TChessPositionHash& keys = *FHashTable;
    const int         side     = FSide;
    const std::int8_t from     = AMove.FromSquare;
    const std::int8_t to       = AMove.ToSquare;
    const std::int8_t piece    = AMove.MovingPiece;
    const std::int8_t captured = AMove.CapturedPiece;

    // The chance to take en passant lasts one move. Its key leaves the hash while the column is
    // still known, before a double step can set a new square.
    if (FEnPassant != 0) {
        keys.SwapEnPassant(FHash, Column(FEnPassant));
        FEnPassant = 0;
    }
    // The captured piece's key has to leave the target square, which the mover's key enters below.
    // An en passant victim stands elsewhere and is handled in its own case.
    if (captured != 0) {
        keys.SwapSquare(FHash, captured, to);
        FCapturedPieces.Add(side, captured);
    }
    // Reads the entries as one number, so that zero, meaning none are left, skips the comparisons
    // below. The array must fit into these eight bytes.
    std::uint64_t castles = 0;
    std::memcpy(&castles, FCastles.data(), sizeof(FCastles));
    switch (AMove.Kind) {
    case mkOrdinary:
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        if (castles != 0) {
            const std::int8_t kind = piece < 0 ? static_cast<std::int8_t>(-piece) : piece;
            if (kind == cRook) {
                if (FCastles[static_cast<std::size_t>(side * 3 + caKingRook)] == from)
                    ClearCastleRight(side, caKingSide);
                if (FCastles[static_cast<std::size_t>(side * 3 + caQueenRook)] == from)
                    ClearCastleRight(side, caQueenSide);
            } else if (kind == cKing && FCastles[static_cast<std::size_t>(side * 3 + caKing)] == from) {
                ClearCastleRight(side, caKingSide);
                ClearCastleRight(side, caQueenSide);
            }
            UpdateOpponentCastles(to, side ^ 1);
        }
        break;
    case mkDrop:
        squares[to] = piece;
        keys.SwapSquare(FHash, piece, to);
        FCapturedPieces.Remove(side, piece);
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle: {
        // The rook's squares are fetched before the castling rights are cleared at the end of this
        // case.
        const auto [rookFrom, rookTo] = CastlingRook(AMove);
        const std::int8_t rook   = side == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        // King and rook may start on each other's target, as with a king on f1 and a rook on g1.
        // Both start squares are emptied before the targets are filled; otherwise a piece just
        // placed would be wiped out.
        squares[from] = cEmptySquare;
        keys.SwapSquare(FHash, piece, from);
        squares[rookFrom] = cEmptySquare;
        squares[rookTo]   = rook;
        keys.SwapMove(FHash, rook, rookFrom, rookTo);
        squares[to] = piece;
        keys.SwapSquare(FHash, piece, to);
        ClearCastleRight(side, caKingSide);
        ClearCastleRight(side, caQueenSide);
        break;
    }
    case mkEnPassant: {
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        FCapturedPieces.Add(side, cPawn);
        const std::int64_t stride  = FBoard->SqXC2();
        // The captured pawn is one row behind the target, seen from the mover. With a stride of
        // 10, a capture from 64 to 75 removes the pawn on 65.
        const std::int64_t victim  = from < to ? to - stride : to + stride;
        // The key is chosen by the piece in the cell, so the swap must come before the cell is
        // emptied.
        keys.SwapSquare(FHash, squares[victim], victim);
        squares[victim] = cEmptySquare;
        break;
    }
    case mkDoubleStep: {
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        const auto opponentPawn = static_cast<std::int8_t>(-piece);
        // The square is recorded only when an enemy pawn stands beside the target; otherwise
        // positions with the same pieces would differ in hash over a capture nobody can make.
        // Off-board cells make both neighbours readable at the edge.
        if (squares[to - 1] == opponentPawn || squares[to + 1] == opponentPawn) {
            // The midpoint is the square passed over: with a stride of 10, a step from 35 to 55
            // gives 45.
            FEnPassant = static_cast<std::int8_t>((from + to) / 2);
            keys.SwapEnPassant(FHash, Column(FEnPassant));
        }
        break;
    }
    default: {  // promotion
        const auto promoted = static_cast<std::int8_t>(piece < 0 ? -AMove.Kind : AMove.Kind);
        keys.SwapSquare(FHash, piece, from);
        squares[to] = promoted;
        keys.SwapSquare(FHash, promoted, to);
        squares[from] = cEmptySquare;
        // A promotion may capture a castling rook on its home square. The mover's own rights stay,
        // since a pawn moved.
        if (castles != 0)
            UpdateOpponentCastles(to, side ^ 1);
        break;
    }
    }
    // Tests the piece that moved, so promotions and en passant restart the count as pawn moves.
    if (piece == cPawn || piece == -cPawn || captured != 0)
        FLongDraw = 0;
    else
        FLongDraw += FLongDraw < UINT16_MAX;  // stays what the reader takes
    ++FMoveIndex;
    FSide = static_cast<std::uint8_t>(side ^ 1);
    keys.SwapSideToMove(FHash);
}

void TChessPosition::MakeRevertableMove(const TMove& AMove)
{
    // Filled before DoMove overwrites these values. Cells and captured pieces are not saved,
    // because RevertMove works them out from the move.
    auto* record      = static_cast<TChessUndoRecord*>(FStack.Add());
    record->Hash      = FHash;
    record->Castles   = FCastles;
    record->EnPassant   = FEnPassant;
    // DoMove leaves this count alone, but saving it also undoes a change made after the move.
    record->ChecksGiven = FChecksGiven;
    // The cap in DoMove keeps the counter within 16 bits, so the cast loses nothing.
    record->LongDraw    = static_cast<std::uint16_t>(FLongDraw);
    DoMove(AMove);
}

void TChessPosition::RevertMove(const TMove& AMove)
{
    // An empty stack is noticed before anything in the position has changed.
    const auto* record = static_cast<const TChessUndoRecord*>(FStack.GetAndDeleteLast());
    if (record == nullptr)
        throw EInvalidOperation("RevertMove without a revertable move");
    FHash      = record->Hash;
    FCastles   = record->Castles;
    FEnPassant   = record->EnPassant;
    FChecksGiven = record->ChecksGiven;
    FLongDraw    = record->LongDraw;
    --FMoveIndex;
    // Switched back before the cells are restored, so that side below means the mover, as it does
    // in DoMove.
    FSide = static_cast<std::uint8_t>(FSide ^ 1);

    std::int8_t*      squares  = FBoard->Squares().data();
    const int         side     = FSide;
    const std::int8_t from     = AMove.FromSquare;
    const std::int8_t to       = AMove.ToSquare;
    const std::int8_t piece    = AMove.MovingPiece;
    const std::int8_t captured = AMove.CapturedPiece;
    switch (AMove.Kind) {
    case mkDrop:
        squares[to] = cEmptySquare;
        FCapturedPieces.Add(side, piece);
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle: {
        const auto [rookFrom, rookTo] = CastlingRook(AMove);
        // Targets are emptied before the start squares are refilled, for the same overlap as in
        // DoMove: with king f1 and rook g1, the other order would erase both.
        squares[to]       = cEmptySquare;
        squares[rookTo]   = cEmptySquare;
        squares[rookFrom] = side == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        squares[from]     = piece;
        break;
    }
    case mkEnPassant: {
        squares[from] = piece;
        squares[to]   = cEmptySquare;
        const std::int64_t stride = FBoard->SqXC2();
        // The victim was a pawn of the other side, which is the moving pawn with its sign turned.
        squares[from < to ? to - stride : to + stride] = static_cast<std::int8_t>(-piece);
        FCapturedPieces.Remove(side, cPawn);
        break;
    }
    case mkDoubleStep:
        squares[from] = piece;
        squares[to]   = cEmptySquare;
        break;
    default:  // ordinary moves and promotions
        // MovingPiece is still the pawn in a promotion, so the promoted piece disappears by
        // itself. CapturedPiece refills the target, or empties it when nothing was taken.
        squares[from] = piece;
        squares[to]   = captured;
        break;
    }
    if (captured != 0)
        FCapturedPieces.Remove(side, captured);
    // Comes last, when cells and side are again as they were at the start of DoMove, so that the
    // same toggles cancel out.
    if (FBitsState == bsValid)
        ToggleMoveBits(AMove);
}

// ---------------------------------------------------------------------------------------------
// Checks

bool TChessPosition::InCheck(int ASide)
{
    if (const TChessBits* bits = Bits()) {
        // Three-check asks after every move: the bit sets answer in a few table lookups.
        const std::uint64_t kings = bits->Pieces(ASide, cKing);
        // Besides meaning no check, this guards the next step: __builtin_ctzll is undefined for
        // zero.
        if (kings == 0)
            return false;
        const auto          king     = static_cast<std::size_t>(__builtin_ctzll(kings));
        const int           them     = ASide ^ 1;
        const std::uint64_t occupied = bits->Occupied();
        const std::uint64_t queens   = bits->Pieces(them, cQueen);
        const TSliderAttacks& sliders = SliderAttacks();
        // Looks outward from the king: a piece type attacks it if the same type, placed on the
        // king's square, would reach an enemy one. For pawns the king's own side is used: a white
        // pawn on e4 attacks d5 and f5, the squares from which black pawns attack e4.
        return (cBitTables.PawnAttacks[static_cast<std::size_t>(ASide)][king] & bits->Pieces(them, cPawn)) != 0 ||
               (cBitGeometry.Knight[king] & bits->Pieces(them, cKnight)) != 0 ||
               (cBitGeometry.King[king] & bits->Pieces(them, cKing)) != 0 ||
               (sliders.Bishop(static_cast<int>(king), occupied) & (bits->Pieces(them, cBishop) | queens)) != 0 ||
               (sliders.Rook(static_cast<int>(king), occupied) & (bits->Pieces(them, cRook) | queens)) != 0;
    }
    return KingAttacked(*FBoard, ASide);
}

bool TChessPosition::KingAttacked(const TChessBoard& ABoard, int ASide) const
{
    // Works on the board it is given, which need not be FBoard. A result of 0 means the side has
    // no king and so cannot be in check.
    const std::int64_t king = ABoard.FindKingPos(ASide);
    if (king == 0)
        return false;
    const auto stride = static_cast<int>(ABoard.SqXC2());
    // The common stride has a ready direction table; other widths fetch one for their stride.
    return Attacked(ABoard.Squares().data(), static_cast<int>(king),
                    stride == cBitBoardStride ? cDirections8[static_cast<std::size_t>(ASide)] : DirectionTable(stride, ASide),
                    TSides(ASide));
}

void TChessPosition::AutoInitializeCastles()
{
    // Derives the entries from the pieces, so these must be on the board first. Where a king or
    // rook is missing, that castling has no entry.
    ClearCastles();
    const TSquares& squares = FBoard->Squares();
    for (int player = 0; player < 2; ++player) {
        const std::int64_t king = FBoard->FindKingPos(player);
        FCastles[static_cast<std::size_t>(player * 3 + caKing)] = static_cast<std::int8_t>(king);
        if (king == 0)
            continue;
        const std::int8_t rook = player == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        for (std::int64_t step : {std::int64_t(1), std::int64_t(-1)}) {
            // Walks from the king along its row, past other pieces, to the nearest own rook. The
            // off-board cell at the row's end stops the walk, so the row must be bordered by such
            // cells.
            for (std::int64_t square = king + step;
                 squares[static_cast<std::size_t>(square)] != cOffBoardSquare; square += step)
                if (squares[static_cast<std::size_t>(square)] == rook) {
                    FCastles[static_cast<std::size_t>(player * 3 + (step > 0 ? caKingRook : caQueenRook))] =
                        static_cast<std::int8_t>(square);
                    break;
                }
        }
    }
}

TPackedBoard TChessPosition::PackedBoard() const
{
    TPackedBoard    result{};
    const TSquares& squares = FBoard->Squares();
    // Larger boards are cut to their first 64 used squares; on smaller ones the rest of the result
    // stays zero.
    const std::int64_t count = FBoard->UsedSquareCount() < 64 ? FBoard->UsedSquareCount() : 64;
    for (std::int64_t i = 0; i < count; ++i)
        result[static_cast<std::size_t>(i)] =
            squares[static_cast<std::size_t>(FBoard->UsedSquares()[static_cast<std::size_t>(i)])];
    return result;
}

// ---------------------------------------------------------------------------------------------
// Move text (game/uChessMoveText)

std::string TChessPosition::MoveToString(const TMove& AMove) const
{
    return ChessMoveToString(*this, AMove);
}

std::string TChessPosition::MoveToString(const TMove& AMove, TMoveNotation ANotation) const
{
    return ChessMoveToString(*this, AMove, ANotation);
}

bool TChessPosition::IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const
{
    return IsAlternativeChessMoveText(*this, AMove, AText, ANotation);
}

std::unique_ptr<TMove> TChessPosition::StringToMove(const std::string& AMove) const
{
    return ChessStringToMove(*this, AMove);
}
}  // namespace app
