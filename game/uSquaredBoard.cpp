/*
 * Converts between column and row, mailbox index and written square name, and copies, compares,
 * mirrors and scans the cells. SetSize must run first: it derives the stride, the first and last
 * playable index and the lookup tables the other methods read. A column and row read from text
 * pass a range check before they become an index. Scans walk the cell array by a fixed step and
 * rely on the off-board border to stop them.
 */
#include "game/uSquaredBoard.h"

#include <algorithm>

#include "support/uErrors.h"

namespace app {
namespace {
// Square numbers are signed bytes in moves and castle records.
constexpr std::int64_t cMaxSquareNumber = 127;
// Tested before a digit is added, so a value stops growing once it reaches 10^12 and stays below
// 10^13, far inside 64 bits.
constexpr std::int64_t cNumberSaturation = 1'000'000'000'000LL;

// Only lower case gives usable numbers: "a" is 0, while "A" is 65 - 97 = -32, which XYToIChecked
// then refuses.
std::int64_t ReadLetter(const std::string& AText, std::size_t& AInLineIndex)
{
    if (AInLineIndex >= AText.size())
        throw EConvertError("Square too short");
    return static_cast<unsigned char>(AText[AInLineIndex++]) - 'a';
}

// The end of the text must be caught here, because ReadTextNumber would return 0 for it without
// complaint.
std::int64_t ReadSquareNumber(const std::string& AText, std::size_t& AInLineIndex)
{
    if (AInLineIndex >= AText.size())
        throw EConvertError("Square too short");
    return ReadTextNumber(AText, AInLineIndex);
}
}  // namespace

std::int64_t ReadTextNumber(const std::string& AText, std::size_t& AInLineIndex)
{
    std::size_t i = AInLineIndex;
    while (i < AText.size() && (AText[i] == ' ' || AText[i] == '\t'))
        ++i;
    bool negative = false;
    while (i < AText.size() && (AText[i] == '+' || AText[i] == '-')) {
        if (AText[i] == '-')
            negative = !negative;
        ++i;
    }
    std::int64_t value = 0;
    while (i < AText.size() && AText[i] >= '0' && AText[i] <= '9') {
        if (value < cNumberSaturation)
            value = value * 10 + (AText[i] - '0');
        // Digits past the saturation point are still consumed, so the index ends after the whole
        // number.
        ++i;
    }
    AInLineIndex = i;
    return negative ? -value : value;
}

void TSquaredBoard::SetSize(std::int64_t AWidth, std::int64_t AHeight)
{
    // An equal size keeps the cells and also the square order, so a new symmetry type takes effect
    // only if it is set before a call that changes the size.
    if (AWidth == FSqXC && AHeight == FSqYC && !FSquares.empty())
        return;
    // Two border rows and one border cell precede the first playable square, hence 2 * (width + 2)
    // + 1. For 8x8 the stride is 10, the first square 21 and the last 28 + 70 = 98. A 10x10 board
    // would end at 142 and is refused.
    const std::int64_t stride = AWidth + 2;
    const std::int64_t stp    = 2 * AWidth + 5;
    const std::int64_t enp    = 3 * AWidth + 4 + (AHeight - 1) * stride;
    if (AWidth < 1 || AHeight < 1 || enp > cMaxSquareNumber)
        throw EConvertError("Board " + std::to_string(AWidth) + "x" + std::to_string(AHeight) +
                            " too large: square numbers must stay below 128");
    // Members change only after the check has passed, so a refused size leaves the board as it
    // was.
    FSqXC  = AWidth;
    FSqYC  = AHeight;
    FSqXC2 = stride;
    FSqX   = AWidth - 1;
    FSqY   = AHeight - 1;
    FStP   = static_cast<std::uint64_t>(stp);
    FEnP   = static_cast<std::uint64_t>(enp);
    FSquares.assign(static_cast<std::size_t>(stride * (AHeight + 4)), cOffBoardSquare);

    // Border cells keep the entry {0, 0}, so IToXY cannot tell them from the corner square.
    FIToXYA          = {};
    FUsedSquares     = {};
    FUsedSquareCount = 0;
    const std::int64_t middle = (AWidth - 1) / 2;
    // The list order matters: CreateSymmetricBoard treats entries i and n - 1 - i as partners.
    // With plain row order the partner of (x, y) is the square turned by 180 degrees.
    for (std::int64_t y = AHeight - 1; y >= 0; --y)
        for (std::int64_t c = 0; c < AWidth; ++c) {
            std::int64_t x = c;
            if (FSymmetryType == stLineSymmetry) {
                // Line symmetry needs partners on the same column. Columns are numbered from the
                // middle outwards: for width 8, b = 0, 1, 2, 3 gives x = 3, 4, 2, 5. The upper
                // half runs through b backwards, so on a board of even height the mirrored list
                // entry has the same b and thus the same column.
                const std::int64_t b = y >= AHeight / 2 ? (AWidth - 1) - c : c;
                x = (b % 2 == 0) ? middle - b / 2 : middle + (b + 1) / 2;
            }
            const std::int64_t square = XYToI(x, y);
            FUsedSquares[static_cast<std::size_t>(FUsedSquareCount++)] =
                static_cast<std::int8_t>(square);
            FIToXYA[static_cast<std::size_t>(square)] = {x, y};
        }
}

std::int64_t TSquaredBoard::XYToIChecked(std::int64_t AX, std::int64_t AY) const
{
    if (AX < 0 || AX > FSqX)
        throw EConvertError("Invalid coordinate x value: " + std::to_string(AX));
    if (AY < 0 || AY > FSqY)
        throw EConvertError("Invalid coordinate y value: " + std::to_string(AY));
    return XYToI(AX, AY);
}

void TSquaredBoard::SquareToXYString(std::int64_t AToXY, std::string& AColumn,
                                     std::string& ARow) const
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    IToXY(AToXY, x, y);
    AColumn.clear();
    ARow.clear();
    switch (FNotation) {
    case ntChess:
        AColumn = std::string(1, static_cast<char>('a' + x));
        ARow    = std::to_string(y + 1);
        break;
    case ntOthello:
        AColumn = std::string(1, static_cast<char>('a' + x));
        ARow    = std::to_string(FSqYC - y);
        break;
    case ntShogi:
        // As shogi programs write it: files counted from the right, ranks from the top.
        AColumn = std::to_string(FSqXC - x);
        ARow    = std::string(1, static_cast<char>('a' + (FSqYC - 1 - y)));
        break;
    case ntDraughts:
        // On 8x8, x = 1, y = 7 gives 0 + 0 + 1 = 1, and x = 6, y = 0 gives 3 + 28 + 1 = 32. The
        // row text stays empty.
        AColumn = std::to_string(x / 2 + (FSqXC * (FSqYC - 1 - y)) / 2 + 1);
        break;
    case ntDraughtsSwapped:
        // Counts from the opposite corner: the same two squares give 32 and 1.
        AColumn = std::to_string((FSqXC - 1 - x) / 2 + (FSqXC * y) / 2 + 1);
        break;
    case ntTechnical:
        AColumn = std::to_string(AToXY);
        break;
    }
}

std::string TSquaredBoard::SquareToString(std::int64_t AToXY) const
{
    std::string column;
    std::string row;
    SquareToXYString(AToXY, column, row);
    return column + row;
}

std::int64_t TSquaredBoard::StringToSquare(const std::string& ASquare,
                                           std::size_t&       AInLineIndex) const
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    // Reading advances a local index, so a refused text leaves the caller's index where it was.
    std::size_t  i = AInLineIndex;
    switch (FNotation) {
    case ntChess:
        x = ReadLetter(ASquare, i);
        // On 8x8 "e4" gives x = 4, y = 3 and so the index 21 + 4 + 30 = 55.
        y = ReadSquareNumber(ASquare, i) - 1;
        break;
    case ntOthello:
        x = ReadLetter(ASquare, i);
        y = FSqYC - ReadSquareNumber(ASquare, i);
        break;
    case ntShogi:
        x = FSqXC - ReadSquareNumber(ASquare, i);
        y = FSqYC - 1 - ReadLetter(ASquare, i);
        break;
    case ntTechnical: {
        const std::int64_t square = ReadSquareNumber(ASquare, i);
        AInLineIndex              = i;
        return square;
    }
    default:
        throw EArgumentException("Invalid notation.");
    }
    const std::int64_t square = XYToIChecked(x, y);
    AInLineIndex              = i;
    return square;
}

void TSquaredBoard::CopyBoard(const TSquaredBoard& ASB, TSquaredBoard& ADB)
{
    if (ASB.FSquares.empty() || ADB.FSquares.size() < ASB.FSquares.size())
        return;
    // The range also takes in the side border cells between the rows. Size and notation are not
    // copied, so the target should already have the source's dimensions.
    std::copy(ASB.FSquares.begin() + static_cast<std::ptrdiff_t>(ASB.FStP),
              ASB.FSquares.begin() + static_cast<std::ptrdiff_t>(ASB.FEnP) + 1,
              ADB.FSquares.begin() + static_cast<std::ptrdiff_t>(ASB.FStP));
}

bool TSquaredBoard::CompareBoard(const TSquaredBoard& AB1, const TSquaredBoard& AB2)
{
    // An equal start index means equal width, and with it an equal cell count means equal height,
    // so the range of AB1 fits AB2 as well.
    if (AB1.FSquares.size() != AB2.FSquares.size() || AB1.FStP != AB2.FStP)
        return false;
    if (AB1.FSquares.empty())
        return true;
    return std::equal(AB1.FSquares.begin() + static_cast<std::ptrdiff_t>(AB1.FStP),
                      AB1.FSquares.begin() + static_cast<std::ptrdiff_t>(AB1.FEnP) + 1,
                      AB2.FSquares.begin() + static_cast<std::ptrdiff_t>(AB1.FStP));
}

bool TSquaredBoard::CompareFullBoard(const TSquaredBoard& AB1, const TSquaredBoard& AB2)
{
    // Border cells are compared too. Stopping at 128 cells loses no playable square, since their
    // numbers end at 127.
    const std::size_t n1 = std::min<std::size_t>(AB1.FSquares.size(), 128);
    const std::size_t n2 = std::min<std::size_t>(AB2.FSquares.size(), 128);
    return n1 == n2 && std::equal(AB1.FSquares.begin(), AB1.FSquares.begin() + n1,
                                  AB2.FSquares.begin());
}

// Empties both outermost rows, y = 0 and y = FSqY.
void TSquaredBoard::ClearFirstRow()
{
    for (std::int64_t x = 0; x < FSqXC; ++x) {
        FSquares[static_cast<std::size_t>(XYToI(x, 0))]    = cEmptySquare;
        FSquares[static_cast<std::size_t>(XYToI(x, FSqY))] = cEmptySquare;
    }
}

// Gives each piece a partner of the other colour on the partner square. The loop runs over the
// whole list, so a piece in the second half also fills an empty partner in the first. Where both
// squares hold pieces, the one listed first wins, because its partner is overwritten before its
// own turn comes.
void TSquaredBoard::CreateSymmetricBoard()
{
    const std::int64_t n = FUsedSquareCount;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto a = static_cast<std::size_t>(FUsedSquares[static_cast<std::size_t>(i)]);
        const auto b = static_cast<std::size_t>(FUsedSquares[static_cast<std::size_t>(n - 1 - i)]);
        // With an odd count the middle square is its own partner. No piece equals its own
        // negation, so the square is emptied.
        if (a == b) {
            FSquares[a] = cEmptySquare;
        } else if (FSquares[a] == cOffBoardSquare) {
            FSquares[b] = cOffBoardSquare;
        } else if (FSquares[a] != cEmptySquare) {
            FSquares[b] = static_cast<std::int8_t>(-FSquares[a]);
        }
    }
}

std::int64_t TSquaredBoard::FreeSquares() const
{
    std::int64_t result = 0;
    for (std::int64_t i = 0; i < FUsedSquareCount; ++i)
        if (FSquares[static_cast<std::size_t>(FUsedSquares[static_cast<std::size_t>(i)])] ==
            cEmptySquare)
            ++result;
    return result;
}

TRelativePosition TSquaredBoard::RelativeHVPosition(std::int64_t ASourceSquare,
                                                    std::int64_t ATargetSquare) const
{
    std::int64_t x1, y1, x2, y2;
    IToXY(ASourceSquare, x1, y1);
    IToXY(ATargetSquare, x2, y2);
    // A smaller y counts as top, in line with the negative step of FirstPieceTop. A square
    // compared with itself gives rpBottom.
    if (x1 == x2)
        return y2 < y1 ? rpTop : rpBottom;
    if (y1 == y2)
        return x2 < x1 ? rpLeft : rpRight;
    return rpNone;
}

TRelativePosition TSquaredBoard::RelativeDiagonalPosition(std::int64_t ASourceSquare,
                                                          std::int64_t ATargetSquare) const
{
    std::int64_t x1, y1, x2, y2;
    IToXY(ASourceSquare, x1, y1);
    IToXY(ATargetSquare, x2, y2);
    const std::int64_t dx = x2 - x1;
    const std::int64_t dy = y2 - y1;
    if (dx == dy)
        return dx < 0 ? rpTopLeft : rpBottomRight;
    if (dx == -dy)
        return dx < 0 ? rpBottomLeft : rpTopRight;
    return rpNone;
}

TRelativePosition TSquaredBoard::RelativePosition(std::int64_t ASourceSquare,
                                                  std::int64_t ATargetSquare) const
{
    const TRelativePosition result = RelativeHVPosition(ASourceSquare, ATargetSquare);
    return result != rpNone ? result : RelativeDiagonalPosition(ASourceSquare, ATargetSquare);
}

// Starts one step beyond ASquare, so the piece standing there is not seen. A border cell is not
// empty and ends the walk, which keeps a sideways scan from running into the next row. The caller
// gets cOffBoardSquare when no piece is met.
std::int8_t TSquaredBoard::FirstPiece(std::int64_t ASquare, std::int64_t AStep) const
{
    const auto size = static_cast<std::int64_t>(FSquares.size());
    std::int64_t square = ASquare + AStep;
    while (square >= 0 && square < size) {
        const std::int8_t cell = FSquares[static_cast<std::size_t>(square)];
        if (cell != cEmptySquare)
            return cell;
        square += AStep;
    }
    return cOffBoardSquare;
}
}  // namespace app
