#pragma once

// The abstract position the engine layer and perft work with: side to move, clocks and an
// incrementally kept hash key. Positions never check legality; legal moves come from the move
// generator or from the graphical interface, which the program trusts. A position belongs to
// one thread (the reader thread's engine, or one perft worker working on a clone).

#include <cstdint>
#include <memory>
#include <string>

#include "game/uChessTypes.h"
#include "game/uHash.h"
#include "game/uMove.h"
#include "game/uMoveNotation.h"

namespace app {
class TChessBoard;

// What a position string says, read apart from the position: each game's reader fills its own
// kind of record, and the position takes it over in one step, so that a refused string leaves
// the position as it was.
struct TPositionRecord {
    TPositionRecord();
    TPositionRecord(const TPositionRecord&)            = delete;
    TPositionRecord& operator=(const TPositionRecord&) = delete;
    virtual ~TPositionRecord();

    std::unique_ptr<TChessBoard> Board;  // the size and cells the string gives
    std::uint8_t                 Side      = 0;
    std::int32_t                 MoveIndex = 0;
    std::uint32_t                LongDraw  = 0;
};

class TPosition {
public:
    TPosition()                            = default;
    TPosition(const TPosition&)            = delete;
    TPosition& operator=(const TPosition&) = delete;
    virtual ~TPosition()                   = default;

    // Copies half-move clock, ply number, side and hash.
    virtual void Assign(const TPosition& ASource);

    virtual std::string  SideColorToString(std::int64_t APlayerIndex) const              = 0;
    virtual std::string  PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const = 0;
    virtual std::int64_t GetRemainMoveCount() const                                      = 0;
    virtual THash        GetHash() const                                                 = 0;
    // Every game is played on squares: displays and the check of a read string's board size
    // look at them without asking which game the position belongs to.
    virtual const TChessBoard& Board() const = 0;
    // The pieces off the board with their label, as the board pictures show them under the
    // board: "Captured Pieces: …" (a game with hands names them its own way).
    virtual std::string HandsText() const = 0;

    // Moves (hot path: no allocation, no legality check)
    virtual void DoMove(const TMove& AMove)             = 0;
    virtual void MakeRevertableMove(const TMove& AMove) = 0;
    // REQUIRES: AMove is the last move made with MakeRevertableMove.
    virtual void RevertMove(const TMove& AMove) = 0;

    // Position strings. ReadString only reads: a string it refuses raises and changes nothing.
    // Adopt takes over a record of this position's own ReadString in one step and clears the
    // undo records. FromString does both, so a failed FromString leaves the position untouched.
    virtual std::unique_ptr<TPositionRecord> ReadString(const std::string& AValue) const = 0;
    virtual void                             Adopt(const TPositionRecord& ARecord)      = 0;
    void                                     FromString(const std::string& AValue) { Adopt(*ReadString(AValue)); }
    virtual std::string                      ToFENString() const = 0;

    // Move text. StringToMove raises before anything changes; the record is the caller's.
    virtual std::string            MoveToString(const TMove& AMove) const       = 0;
    virtual std::unique_ptr<TMove> StringToMove(const std::string& AMove) const = 0;
    // A generated move of this position in a protocol's dialect. Raises
    // ENotSupportedException for a dialect the game has no form for.
    virtual std::string MoveToString(const TMove& AMove, TMoveNotation ANotation) const = 0;
    // Whether AText names the generated move AMove in a form the dialect also accepts besides
    // the one MoveToString writes (chess castling: "O-O", the king onto its rook, ...). Letter
    // case is ignored. A reader tries every move's written form first: an alternative form
    // never names another move's written form.
    virtual bool IsAlternativeMoveText(const TMove&, const std::string&, TMoveNotation) const { return false; }

    virtual std::unique_ptr<TPosition> Clone() const = 0;

    // Must be called after FromString before relying on Hash.
    void        InitializeHash() { FHash = GetHash(); }
    std::string PieceToString(std::int8_t APiece, std::int64_t ASide,
                              TPieceLanguage ALanguage) const
    {
        return PieceToString(ASide == 1 ? static_cast<std::int8_t>(-APiece) : APiece, ALanguage);
    }
    // "w" / "b": the first letter of the side's name in lower case; "-" for an empty name.
    char SideColorToChar(std::int64_t APlayerIndex) const;
    // The signed piece written at the 0-based index, advancing the index past it; 0 when
    // nothing matches (the index is then unchanged). With ABothSides the text is compared in
    // upper case and a lower-case text gives the negated (Black) code.
    std::int8_t StringToPiece(const std::string& ALine, std::size_t& AInLineIndex,
                              bool ABothSides, TPieceLanguage ALanguage) const;

    // Properties
    std::uint32_t LongDraw() const { return FLongDraw; }
    void          SetLongDraw(std::uint32_t AValue) { FLongDraw = AValue; }
    std::int32_t  MoveIndex() const { return FMoveIndex; }
    void          SetMoveIndex(std::int32_t AValue) { FMoveIndex = AValue; }
    std::uint8_t  Side() const { return FSide; }
    void          SetSide(std::uint8_t AValue) { FSide = AValue; }
    const THash&  Hash() const { return FHash; }
    void          SetHash(const THash& AValue) { FHash = AValue; }

protected:
    std::uint32_t FLongDraw  = 0;  // plies since the last pawn move or capture
    std::int32_t  FMoveIndex = 0;  // ply number: 0 = White's first move
    std::uint8_t  FSide      = 0;  // 0 = White (first player)
    THash         FHash{};
};
}  // namespace app
