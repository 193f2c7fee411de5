#pragma once

// The position of chess and of every chess variant (the shogi family derives from it too):
// the board, castling rights, the en-passant square, the captured pieces and the undo records
// of revertable moves. Belongs to one thread: the reader thread's engine, or one perft worker
// (which works on a clone). This unit makes and reverts moves; the position strings are in
// game/uChessPositionText, the move texts in game/uChessMoveText.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/uChessBits.h"
#include "game/uChessBoard.h"
#include "game/uChessCapturedPieces.h"
#include "game/uChessPositionHash.h"
#include "game/uPosition.h"
#include "support/uData.h"

namespace app {
struct TChessPositionRecord;

#pragma pack(push, 4)
// Pushed by MakeRevertableMove. The half-move clock is kept in 16 bits, as far as the reader
// takes it.
struct TChessUndoRecord {
    THash                       Hash;
    TCastles                    Castles;
    std::int8_t                 EnPassant;
    std::array<std::uint8_t, 2> ChecksGiven;
    std::uint16_t               LongDraw;
};
#pragma pack(pop)
static_assert(sizeof(TChessUndoRecord) == 24);

class TChessPosition : public TPosition {
public:
    using inherited = TPosition;

    TChessPosition();
    ~TChessPosition() override;

    void Assign(const TPosition& ASource) override;

    std::string  SideColorToString(std::int64_t APlayerIndex) const override;
    std::string  PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const override;
    using inherited::PieceToString;
    std::string  HandsText() const override;
    std::int64_t GetRemainMoveCount() const override { return 35; }
    THash        GetHash() const override;

    void DoMove(const TMove& AMove) override;
    void MakeRevertableMove(const TMove& AMove) override;
    void RevertMove(const TMove& AMove) override;

    std::unique_ptr<TPositionRecord> ReadString(const std::string& AValue) const override;
    void                             Adopt(const TPositionRecord& ARecord) override;
    std::string                      ToFENString() const override;

    // Move text: forwards to game/uChessMoveText.
    std::string            MoveToString(const TMove& AMove) const override;
    // Also reads "O-O" / "O-O-O" (or with zeros) by the castling rights of the side to move.
    std::unique_ptr<TMove> StringToMove(const std::string& AMove) const override;
    // UCI and WinBoard write castling as the king's move to its destination ("e1g1") whatever
    // UseCastleStrings says, or as the king onto its own rook where the destination would
    // read as a king step; UCI for Chess960 always as the king onto its own rook ("e1h1");
    // WinBoard for shuffled back ranks "O-O" / "O-O-O". Every other move as MoveToString
    // writes it. USI is refused.
    std::string            MoveToString(const TMove& AMove, TMoveNotation ANotation) const override;
    // Castling in every dialect but USI: "O-O" / "O-O-O" (or with zeros), the king onto its
    // own rook, and the king's move to its destination when that covers two or more columns.
    bool IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const override;

    std::unique_ptr<TPosition> Clone() const override;

    // Readers of the position string's fields into a record (0-based indexes), and the writer
    // of the placement field.
    virtual void ReadBoard(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const;
    virtual void ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const;
    virtual void ReadCapturedPieces(const std::string& ALine, std::size_t& AInLineIndex,
                                    TChessPositionRecord& ARecord) const;
    virtual std::string BoardToString() const;
    // Written right after the piece on ASquare in the placement field (crazyhouse: "~").
    virtual std::string PieceMarker(std::int64_t) const { return ""; }

    // King bytes from FindKingPos; rook bytes from the nearest own rook on each side of it.
    void         AutoInitializeCastles();
    void         ClearCastles() { FCastles = {}; }
    // The reader behind ReadString.
    void         FENStrToPos(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const;
    void         ReadSide(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const;
    void         StrToSide(const std::string& ALine);
    // Whether ASide's king stands attacked (a side without a king is not in check).
    virtual bool InCheck(int ASide);
    // The same question about a board the position does not hold yet (a read one), answered
    // square by square.
    virtual bool KingAttacked(const TChessBoard& ABoard, int ASide) const;
    TPackedBoard PackedBoard() const;
    bool         IsSamePackedBoard(const TPackedBoard& APackedBoard) const
    {
        return PackedBoard() == APackedBoard;
    }

    // Properties
    bool UseCastleStrings() const { return FUseCastleStrings; }
    void SetUseCastleStrings(bool AValue) { FUseCastleStrings = AValue; }
    bool CastleIdAsCoordinate() const { return FCastleIdAsCoordinate; }
    void SetCastleIdAsCoordinate(bool AValue) { FCastleIdAsCoordinate = AValue; }

    // Writing cells through the board, other than by moves and position strings, must be
    // followed by BoardChanged: the bit sets are kept by the moves.
    TChessBoard&       Board() { return *FBoard; }
    const TChessBoard& Board() const final { return *FBoard; }
    void               SetBoard(std::unique_ptr<TChessBoard> ABoard);  // frees the previous board

    TChessCapturedPieces&       CapturedPieces() { return FCapturedPieces; }
    const TChessCapturedPieces& CapturedPieces() const { return FCapturedPieces; }
    TCastles&                   Castles() { return FCastles; }
    const TCastles&             Castles() const { return FCastles; }
    std::int8_t                 EnPassant() const { return FEnPassant; }
    void                        SetEnPassant(std::int8_t AValue) { FEnPassant = AValue; }
    std::int64_t                UndoCount() const { return FStack.Count(); }
    // Checks each player has given (three-check counts them; 0 in every other game).
    std::uint8_t                ChecksGiven(int APlayer) const { return FChecksGiven[static_cast<std::size_t>(APlayer & 1)]; }
    // Rules of the game the reader holds a position string to. Without castling, rights in
    // a string are dropped; without a royal king, any number of kings may stand and be attacked.
    bool Castling() const { return FCastling; }
    void SetCastling(bool AValue) { FCastling = AValue; }
    bool RoyalKing() const { return FRoyalKing; }
    void SetRoyalKing(bool AValue) { FRoyalKing = AValue; }

    // The pieces as bit sets, kept up to date by the moves and built again after the board
    // changed otherwise; nullptr where the board is not 8 × 8 or holds other than chess pieces.
    const TChessBits* Bits()
    {
        if (FBitsState == bsValid)
            return &FBits;
        return FBitsState == bsNone ? nullptr : BuildBits();
    }
    void BoardChanged() { FBitsState = bsStale; }

    // Where the castling rook of a castling move stands, from the rights before the move (the
    // rights keep the rook's square), and where it lands: beside the king's destination.
    struct TCastlingRook {
        std::int8_t From;
        std::int8_t To;
    };
    TCastlingRook CastlingRook(const TMove& AMove) const
    {
        const bool kingSide = AMove.Kind == mkKingSideCastle;
        return {FCastles[static_cast<std::size_t>(FSide * 3 + (kingSide ? caKingRook : caQueenRook))],
                static_cast<std::int8_t>(kingSide ? AMove.ToSquare - 1 : AMove.ToSquare + 1)};
    }

    // The bit sets' part of a move on ABits, in either direction. REQUIRES: the castling
    // rights and the side to move are those before the move.
    void ToggleMoveBits(TChessBits& ABits, const TMove& AMove) const;
    // The castling rights of ACastles as AMove of ASide leaves them: a king or rook that moves,
    // and a rook that is taken, takes its rights along (castling clears both of the mover's).
    // DoMove applies the same rule as it goes, swapping each right's key: calling this there
    // cost 2.5 % of a start-position count, so the two are kept side by side.
    static void UpdateCastles(TCastles& ACastles, const TMove& AMove, int ASide);

protected:
    // The piece a move leaves on its to-square (the new piece of a promotion).
    static std::int8_t PlacedPiece(const TMove& AMove)
    {
        if (!IsPromotion(AMove.Kind))
            return AMove.MovingPiece;
        return static_cast<std::int8_t>(AMove.MovingPiece < 0 ? -AMove.Kind : AMove.Kind);
    }
    void ToggleMoveBits(const TMove& AMove) { ToggleMoveBits(FBits, AMove); }
    const TChessBits* BuildBits();

    // Clears one rook byte, toggling its key while the right counts in the hash.
    void ClearCastleRight(int APlayer, TCastleType ACastleType)
    {
        std::int8_t& rook = FCastles[static_cast<std::size_t>(APlayer * 3 + ACastleType)];
        if (rook == 0)
            return;
        rook = 0;
        if (FCastles[static_cast<std::size_t>(APlayer * 3 + caKing)] != 0)
            FHashTable->SwapCastle(FHash, APlayer, ACastleType);
    }
    void UpdateOpponentCastles(std::int8_t AToSquare, int AOpponent);
    // Whether the game counts checks (three-check): its position strings carry the counters.
    virtual bool CountsChecks() const { return false; }
    // A counter field, "W+B" checks left to give or lichess's "+W+B" checks given.
    void         ReadCheckCounters(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const;
    // Refuses a read position no game reaches: a royal king of the side not to move in check,
    // or two royal kings of one side.
    void         RefuseUnreachable(const TPositionRecord& ARecord) const;
    // A read board in the game's notation and symmetry: AWidth × AHeight cells from ACells,
    // top row first, rows AStride cells apart. Raises EConvertError for a board too large.
    std::unique_ptr<TChessBoard> BoardFromRows(std::int64_t AWidth, std::int64_t AHeight, const std::int8_t* ACells,
                                               std::size_t AStride) const;
    // The part of Adopt every game of the family shares: the board's cells (the board object
    // stays, as generators and evaluations point to it), side, clocks; the undo records go.
    void         AdoptBoard(const TPositionRecord& ARecord);
    // Whether no own rook stands between the rook on ASquare and the board's edge on its side.
    bool IsOutermostRook(int APlayer, std::int64_t ASquare, bool AKingSide) const;
    std::int64_t Column(std::int64_t ASquare) const;

    bool                         FUseCastleStrings     = false;
    bool                         FCastleIdAsCoordinate = false;
    std::unique_ptr<TChessBoard> FBoard;
    TChessCapturedPieces         FCapturedPieces;
    TCastles                     FCastles{};
    std::int8_t                  FEnPassant = 0;  // 0 = none
    std::array<std::uint8_t, 2>  FChecksGiven{};  // per player, 0 … 3
    bool                         FCastling  = true;
    bool                         FRoyalKing = true;
    TData                        FStack;          // undo records
    enum TBitsState : std::uint8_t { bsStale, bsValid, bsNone };
    TChessBits                   FBits;
    TBitsState                   FBitsState = bsStale;
    TChessPositionHash*          FHashTable;      // not owned: the run's key table
};
// In the header: the moves and the two-ply count inline these.
inline __attribute__((always_inline)) void TChessPosition::ToggleMoveBits(TChessBits& ABits, const TMove& AMove) const
{
    const std::int8_t piece = AMove.MovingPiece;
    if (piece == cEmptySquare)
        return;  // the null move
    const std::int8_t from = AMove.FromSquare;
    const std::int8_t to   = AMove.ToSquare;
    switch (AMove.Kind) {
    case mkDrop:
        ABits.Toggle(to, piece);
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle: {
        const auto [rookFrom, rookTo] = CastlingRook(AMove);
        const std::int8_t rook        = piece > 0 ? cRook : static_cast<std::int8_t>(-cRook);
        ABits.Toggle(from, piece);
        ABits.Toggle(rookFrom, rook);
        ABits.Toggle(rookTo, rook);
        ABits.Toggle(to, piece);
        break;
    }
    case mkEnPassant: {
        const std::int64_t stride = FBoard->SqXC2();
        ABits.Toggle(from, piece);
        ABits.Toggle(to, piece);
        ABits.Toggle(static_cast<int>(from < to ? to - stride : to + stride), static_cast<std::int8_t>(-piece));
        break;
    }
    default:
        if (AMove.CapturedPiece != cEmptySquare)
            ABits.Toggle(to, AMove.CapturedPiece);
        ABits.Toggle(from, piece);
        ABits.Toggle(to, PlacedPiece(AMove));
        break;
    }
}

inline void TChessPosition::UpdateCastles(TCastles& ACastles, const TMove& AMove, int ASide)
{
    const std::size_t own   = static_cast<std::size_t>(ASide * 3);
    const std::size_t other = static_cast<std::size_t>((ASide ^ 1) * 3);
    const std::int8_t kind  = AMove.MovingPiece < 0 ? static_cast<std::int8_t>(-AMove.MovingPiece) : AMove.MovingPiece;
    switch (AMove.Kind) {
    case mkKingSideCastle:
    case mkQueenSideCastle:
        ACastles[own + caKingRook]  = 0;
        ACastles[own + caQueenRook] = 0;
        return;
    case mkOrdinary:
        if (kind == cRook) {
            for (const std::size_t right : {own + caKingRook, own + caQueenRook})
                if (ACastles[right] == AMove.FromSquare)
                    ACastles[right] = 0;
        } else if (kind == cKing && ACastles[own + caKing] == AMove.FromSquare) {
            ACastles[own + caKingRook]  = 0;
            ACastles[own + caQueenRook] = 0;
        }
        break;
    case mkDrop:
    case mkEnPassant:
    case mkDoubleStep:
        return;
    default:  // promotion
        break;
    }
    for (const std::size_t right : {other + caKingRook, other + caQueenRook})
        if (ACastles[right] == AMove.ToSquare)
            ACastles[right] = 0;
}
}  // namespace app
