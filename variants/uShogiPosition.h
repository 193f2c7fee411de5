#pragma once

// The position of the shogi family: the chess position's board and undo stack with the
// shogi pieces, the pieces in hand and the SFEN position string
// ("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"). Black (side 0, upper
// case) moves first from the bottom of the board as the string draws it. Moves are written the
// USI way ("7g7f", "7g7f+", "P*5e": the file number counted from the right edge, the rank
// letter from the top) except for WinBoard, which has xboard's form. Belongs to one thread, as
// every position. The position strings are in variants/uShogiPositionText, the move texts in
// variants/uShogiMoveText.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/uChessPosition.h"
#include "variants/uShogiCapturedPieces.h"
#include "variants/uShogiTypes.h"

namespace app {
class TShogiPositionHash;

class TShogiPosition : public TChessPosition {
public:
    using inherited = TChessPosition;

    TShogiPosition();

    void                       Assign(const TPosition& ASource) override;
    std::unique_ptr<TPosition> Clone() const override;

    // "Black" for 0, "White" for 1.
    std::string SideColorToString(std::int64_t APlayerIndex) const override;
    // The English texts only ("+P"); other languages raise ENotSupportedException.
    std::string PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const override;
    using inherited::PieceToString;
    // "Pieces in Hand: …".
    std::string HandsText() const override;
    THash       GetHash() const override;

    void DoMove(const TMove& AMove) override;
    void MakeRevertableMove(const TMove& AMove) override;
    void RevertMove(const TMove& AMove) override;

    // Position strings (variants/uShogiPositionText). A bad string raises EConvertError. The
    // board must have the size of the current one (the game's). Adopt also sets the hash.
    std::unique_ptr<TPositionRecord> ReadString(const std::string& AValue) const override;
    void                             Adopt(const TPositionRecord& ARecord) override;
    std::string                      ToFENString() const override;
    // The move number of an SFEN: the ply the position's move is, counted from 1.
    void ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const override;
    // The board field of the position string, with "+" before promoted pieces.
    void ReadBoard(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const override;

    // Move text: forwards to variants/uShogiMoveText.
    std::string            MoveToString(const TMove& AMove) const override;
    // The USI form in every dialect but xboard's: files a… from the left of the board text
    // (Black's left), ranks 1… from its bottom, as xboard draws a shogi board with the first
    // player below: "c3c4", "b2h8+", "P@e4".
    std::string            MoveToString(const TMove& AMove, TMoveNotation ANotation) const override;
    // Reads "7g7f", "7g7f+", "P*5e" and "P@5e", and xboard's "c3c4", "b2h8+", "P@e4" and "c3c4="
    // (the promotion declined). Raises EConvertError for text that cannot be a move here: an
    // empty or opposing from-square, a drop of a piece not in hand or onto an occupied square,
    // a "+" where the piece cannot promote, none where it must.
    std::unique_ptr<TMove> StringToMove(const std::string& AMove) const override;
    // Drops written with "@" (USI); xboard's "=" after a move that does not promote.
    bool IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const override;

    // Properties
    TShogiCapturedPieces&       CapturedPieces() { return FHands; }
    const TShogiCapturedPieces& CapturedPieces() const { return FHands; }
    const TShogiRules&          Rules() const { return FRules; }
    // Adopts the board's size for the rules and its pieces for the square sets and king
    // squares; call after replacing the board.
    void                        UpdateRules();
    // The squares of ASide's pieces; where its king stands (0: none). Kept on every move.
    const TShogiSquareSet&      Occupied(int ASide) const { return FOccupied[static_cast<std::size_t>(ASide & 1)]; }
    std::int8_t                 KingSquare(int ASide) const { return FKingSquare[static_cast<std::size_t>(ASide & 1)]; }
    // The squares of ASide's unpromoted pawns (the generator moves them together). Kept on
    // every move; the other kinds have no set, which would cost every move more than it saves.
    const TShogiSquareSet& Pawns(int ASide) const { return FPawns[static_cast<std::size_t>(ASide & 1)]; }

    // The promotion zone of ASide (its far ranks); whether a piece of ASide's kind AKind may
    // promote moving from AFrom to ATo, and whether it must (it could never move again).
    bool InZone(int ASide, std::int64_t ASquare) const;
    bool CanPromote(int ASide, std::int8_t AKind, std::int64_t AFrom, std::int64_t ATo) const;
    bool MustPromote(int ASide, std::int8_t AKind, std::int64_t ATo) const;
    // The rank of ASquare counted from ASide's far edge: 0 for the last rank.
    std::int64_t DistanceToFarRank(int ASide, std::int64_t ASquare) const;

private:
    const TShogiPositionHash* FShogiHash;  // the run's table
    TShogiCapturedPieces      FHands;
    TShogiRules               FRules;
    std::array<TShogiSquareSet, 2> FOccupied{};
    std::array<std::int8_t, 2>     FKingSquare{};
    std::array<TShogiSquareSet, 2> FPawns{};
};
}  // namespace app
