#pragma once

// A rectangular board in a one-dimensional mailbox with a border of off-board cells: two rows
// above and below and one column on each side, so a king or knight step from any playable
// square stays inside the array and an off-board test is one comparison with 127. Square
// numbers are signed bytes everywhere in the game model, so every playable square must be
// below 128; SetSize refuses larger boards.
//
// Owned by its position; belongs to the thread of that position.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/uChessTypes.h"

namespace app {
using TSquares     = std::vector<std::int8_t>;
using TUsedSquares = std::array<std::int8_t, 128>;

enum TNotation : std::uint8_t {
    ntChess,
    ntOthello,
    ntShogi,
    ntDraughts,
    ntDraughtsSwapped,
    ntTechnical
};
enum TSymmetryType : std::uint8_t { stPointSymmetry, stLineSymmetry };
enum TRelativePosition : std::uint8_t {
    rpNone,
    rpLeft,
    rpRight,
    rpTop,
    rpBottom,
    rpTopLeft,
    rpTopRight,
    rpBottomLeft,
    rpBottomRight
};

// The number primitive of square and position texts: skips blanks and tabs, takes any run of
// "+" and "-" signs (each "-" flips the sign), then decimal digits; no digit gives 0. The
// index (0-based) is left after the last digit. Very long digit runs saturate instead of
// overflowing.
std::int64_t ReadTextNumber(const std::string& AText, std::size_t& AInLineIndex);

class TSquaredBoard {
public:
    TSquaredBoard() = default;
    TSquaredBoard(const TSquaredBoard&)            = delete;
    TSquaredBoard& operator=(const TSquaredBoard&) = delete;
    virtual ~TSquaredBoard()                       = default;

    // Nothing happens when the size is unchanged; otherwise every cell becomes off-board and
    // the used-square order is rebuilt. Raises EConvertError for a board whose squares would
    // not fit in a signed byte.
    void SetSize(std::int64_t AWidth, std::int64_t AHeight);

    std::int64_t XYToI(std::int64_t AX, std::int64_t AY) const { return FStP + AX + AY * FSqXC2; }
    std::int64_t XYToIChecked(std::int64_t AX, std::int64_t AY) const;
    void         IToXY(std::int64_t AI, std::int64_t& AX, std::int64_t& AY) const
    {
        AX = FIToXYA[static_cast<std::size_t>(AI) & 127][0];
        AY = FIToXYA[static_cast<std::size_t>(AI) & 127][1];
    }

    void                SquareToXYString(std::int64_t AToXY, std::string& AColumn,
                                         std::string& ARow) const;
    virtual std::string SquareToString(std::int64_t AToXY) const;
    // Reads one square at the 0-based AInLineIndex and leaves the index after it.
    virtual std::int64_t StringToSquare(const std::string& ASquare,
                                        std::size_t&       AInLineIndex) const;

    static bool PieceOnSquare(std::int8_t ASquare) { return app::PieceOnSquare(ASquare); }
    static void CopyBoard(const TSquaredBoard& ASB, TSquaredBoard& ADB);
    static bool CompareBoard(const TSquaredBoard& AB1, const TSquaredBoard& AB2);
    static bool CompareFullBoard(const TSquaredBoard& AB1, const TSquaredBoard& AB2);

    void         ClearFirstRow();
    void         CreateSymmetricBoard();
    std::int64_t FreeSquares() const;

    TRelativePosition RelativeHVPosition(std::int64_t ASourceSquare, std::int64_t ATargetSquare) const;
    TRelativePosition RelativeDiagonalPosition(std::int64_t ASourceSquare,
                                               std::int64_t ATargetSquare) const;
    TRelativePosition RelativePosition(std::int64_t ASourceSquare, std::int64_t ATargetSquare) const;

    std::int8_t FirstPieceLeft(std::int64_t ASquare) const { return FirstPiece(ASquare, -1); }
    std::int8_t FirstPieceRight(std::int64_t ASquare) const { return FirstPiece(ASquare, 1); }
    std::int8_t FirstPieceTop(std::int64_t ASquare) const { return FirstPiece(ASquare, -FSqXC2); }
    std::int8_t FirstPieceBottom(std::int64_t ASquare) const { return FirstPiece(ASquare, FSqXC2); }
    std::int8_t FirstPieceTopLeft(std::int64_t ASquare) const
    {
        return FirstPiece(ASquare, -(FSqXC2 + 1));
    }
    std::int8_t FirstPieceTopRight(std::int64_t ASquare) const
    {
        return FirstPiece(ASquare, 1 - FSqXC2);
    }
    std::int8_t FirstPieceBottomLeft(std::int64_t ASquare) const
    {
        return FirstPiece(ASquare, FSqXC2 - 1);
    }
    std::int8_t FirstPieceBottomRight(std::int64_t ASquare) const
    {
        return FirstPiece(ASquare, FSqXC2 + 1);
    }

    // Properties
    TSymmetryType SymmetryType() const { return FSymmetryType; }
    void          SetSymmetryType(TSymmetryType AValue) { FSymmetryType = AValue; }
    TNotation     Notation() const { return FNotation; }
    void          SetNotation(TNotation AValue) { FNotation = AValue; }

    TSquares&           Squares() { return FSquares; }
    const TSquares&     Squares() const { return FSquares; }
    std::int64_t        SqX() const { return FSqX; }
    std::int64_t        SqY() const { return FSqY; }
    std::int64_t        SqXC() const { return FSqXC; }
    std::int64_t        SqYC() const { return FSqYC; }
    std::int64_t        SqXC2() const { return FSqXC2; }
    std::uint64_t       StP() const { return FStP; }
    std::uint64_t       EnP() const { return FEnP; }
    std::int64_t        UsedSquareCount() const { return FUsedSquareCount; }
    const TUsedSquares& UsedSquares() const { return FUsedSquares; }

private:
    std::int8_t FirstPiece(std::int64_t ASquare, std::int64_t AStep) const;

    std::array<std::array<std::int64_t, 2>, 128> FIToXYA{};
    TSymmetryType                                FSymmetryType = stPointSymmetry;
    TNotation                                    FNotation     = ntChess;
    TSquares                                     FSquares;
    std::int64_t                                 FSqX   = -1;
    std::int64_t                                 FSqY   = -1;
    std::int64_t                                 FSqXC  = 0;
    std::int64_t                                 FSqYC  = 0;
    std::int64_t                                 FSqXC2 = 2;
    std::uint64_t                                FStP   = 0;
    std::uint64_t                                FEnP   = 0;
    std::int64_t                                 FUsedSquareCount = 0;
    TUsedSquares                                 FUsedSquares{};
};
}  // namespace app
