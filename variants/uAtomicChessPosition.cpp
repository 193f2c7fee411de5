/*
 * Plays captures as explosions on top of the chess base class. DoMove lets the base make the move,
 * then clears the blast area while keeping hash key, bit sets and castling rights in step with the
 * board. MakeRevertableMove first pushes a record with the base fields and, for captures, the
 * eight surrounding cells; RevertMove hands the base its part of that record and then refills
 * those cells. Both check queries first rule out touching kings.
 */
#include "variants/uAtomicChessPosition.h"

#include <cassert>

#include "game/uChessPositionHash.h"

namespace app {
TAtomicChessPosition::TAtomicChessPosition()
{
    // Stack entries must hold the larger record before the first Add, since MakeRevertableMove
    // writes the neighbour cells behind the chess part.
    FStack.SetItemSize(sizeof(TAtomicUndoRecord));
}

std::unique_ptr<TPosition> TAtomicChessPosition::Clone() const
{
    auto result = std::make_unique<TAtomicChessPosition>();
    result->Assign(*this);
    return result;
}

std::array<std::int8_t, 8> TAtomicChessPosition::Neighbours(const TChessBoard& ABoard)
{
    // With a row stride s of 12, for example, the offsets come out as 11, 13, -13, -11, 12, -1, 1,
    // -12. Saving and restoring pair cells by index, so both must use this same order.
    const auto s = static_cast<std::int8_t>(ABoard.SqXC2());
    return {static_cast<std::int8_t>(s - 1), static_cast<std::int8_t>(s + 1),
            static_cast<std::int8_t>(-s - 1), static_cast<std::int8_t>(-s + 1), s,
            std::int8_t(-1), std::int8_t(1), static_cast<std::int8_t>(-s)};
}

bool TAtomicChessPosition::KingsTouch(const TChessBoard& ABoard)
{
    const std::int64_t king  = ABoard.FindKingPos(0);
    const std::int64_t other = ABoard.FindKingPos(1);
    // A position of 0 means the king is gone; then nothing touches and the base class decides.
    if (king != 0 && other != 0)
        for (const std::int8_t offset : Neighbours(ABoard))
            if (king + offset == other)
                return true;
    return false;
}

bool TAtomicChessPosition::InCheck(int ASide)
{
    return !KingsTouch(*FBoard) && inherited::InCheck(ASide);
}

bool TAtomicChessPosition::KingAttacked(const TChessBoard& ABoard, int ASide) const
{
    return !KingsTouch(ABoard) && inherited::KingAttacked(ABoard, ASide);
}

void TAtomicChessPosition::DoMove(const TMove& AMove)
{
    // En passant is tested by kind as well, so it explodes even if its CapturedPiece is empty. The
    // blast is centred on the to-square, not on the captured pawn's square.
    const bool capture = AMove.CapturedPiece != cEmptySquare || AMove.Kind == mkEnPassant;
    inherited::DoMove(AMove);
    if (!capture)
        return;
    std::int8_t*              squares = FBoard->Squares().data();
    const TChessPositionHash& keys    = *FHashTable;
    const std::int8_t         to      = AMove.ToSquare;
    const bool   bits    = FBitsState == bsValid;
    auto remove = [&](std::int8_t ASquare) {
        // The key and the bit sets both need the piece still standing here, so the cell is emptied
        // only after them.
        keys.SwapSquare(FHash, squares[ASquare], ASquare);
        if (bits)
            FBits.Toggle(ASquare, squares[ASquare]);
        squares[ASquare] = cEmptySquare;
        for (int player = 0; player < 2; ++player) {
            // The right goes when the cleared cell is the one recorded for that rook, for either
            // player, since a blast can hit both sides.
            if (FCastles[static_cast<std::size_t>(player * 3 + caKingRook)] == ASquare)
                ClearCastleRight(player, caKingSide);
            if (FCastles[static_cast<std::size_t>(player * 3 + caQueenRook)] == ASquare)
                ClearCastleRight(player, caQueenSide);
        }
    };
    remove(to);  // the capturing piece explodes with its victim
    for (const std::int8_t offset : Neighbours()) {
        const auto        square = static_cast<std::int8_t>(to + offset);
        const std::int8_t cell   = squares[square];
        // The off-board marker must survive, as it bounds the playing area. Neighbouring pawns
        // survive too, while a capturing pawn was already removed above.
        if (cell != cEmptySquare && cell != cOffBoardSquare && cell != cPawn && cell != -cPawn)
            remove(square);
    }
}

void TAtomicChessPosition::MakeRevertableMove(const TMove& AMove)
{
    auto* record             = static_cast<TAtomicUndoRecord*>(FStack.Add());
    // Everything saved here is read before DoMove changes it.
    record->Chess.Hash       = FHash;
    record->Chess.Castles    = FCastles;
    record->Chess.EnPassant   = FEnPassant;
    record->Chess.ChecksGiven = FChecksGiven;
    record->Chess.LongDraw    = static_cast<std::uint16_t>(FLongDraw);
    // Only a capture explodes, so only a capture needs the neighbours back.
    if (AMove.CapturedPiece != cEmptySquare || AMove.Kind == mkEnPassant) {
        const std::int8_t* cells   = FBoard->Squares().data();
        const auto         offsets = Neighbours();
        for (std::size_t i = 0; i < 8; ++i)
            record->Neighbours[i] = cells[AMove.ToSquare + offsets[i]];
    }
    DoMove(AMove);
}

void TAtomicChessPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const TAtomicUndoRecord*>(FStack.Last());
    assert(record != nullptr);
    if (record == nullptr) {
        inherited::RevertMove(AMove);  // raises: nothing to revert
        return;
    }
    // Copied out before the base call, so the loop below does not depend on the stack entry
    // outliving it. After a quiet move these cells were never filled in and are not used.
    const std::array<std::int8_t, 8> saved   = record->Neighbours;
    const bool                       capture = AMove.CapturedPiece != cEmptySquare || AMove.Kind == mkEnPassant;
    // The chess part's bit sets undo the move as it left the board: with the mover on its
    // to-square, where the explosion took it away.
    if (capture && FBitsState == bsValid)
        FBits.Toggle(AMove.ToSquare, PlacedPiece(AMove));
    // The chess part restores the fields and puts the mover and its victim back.
    inherited::RevertMove(AMove);
    if (!capture)
        return;
    std::int8_t* cells   = FBoard->Squares().data();
    const auto   offsets = Neighbours();
    const bool   bits    = FBitsState == bsValid;
    for (std::size_t i = 0; i < 8; ++i) {
        const int square = AMove.ToSquare + offsets[i];
        // The base has already put the mover and its victim back, and either may stand in this
        // ring: a capturing pawn starts next to its to-square. Such cells already match the saved
        // value, and toggling them would take the piece out of the bit sets again. Only exploded
        // pieces differ.
        if (bits && cells[square] != saved[i])
            FBits.Toggle(square, saved[i]);
        cells[square] = saved[i];
    }
}
}  // namespace app

