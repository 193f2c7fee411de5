/*
 * Checks how a board numbers, names and searches its squares, then two smaller types, TChessBoard
 * and TStack. Squares lie in a flat array with a border around the playing area, so a square is
 * one number and a scan can stop at the border. Each test builds its own object and calls SetSize
 * before it asks for any square, as the numbers depend on the width. Expected errors are caught by
 * type and compared by their full text.
 */
#include "game/uSquaredBoard.h"

#include <gtest/gtest.h>

#include "game/uChessBoard.h"
#include "game/uStack.h"
#include "support/uErrors.h"

namespace app {
namespace {
// Joins the first ACount used squares in their stored order, each followed by a blank. ACount must
// not exceed the number of used squares, as the index is not checked.
std::string Names(const TSquaredBoard& ABoard, int ACount)
{
    std::string result;
    for (int i = 0; i < ACount; ++i)
        result += ABoard.SquareToString(ABoard.UsedSquares()[static_cast<std::size_t>(i)]) + " ";
    return result;
}
}  // namespace

TEST(TSquaredBoard, ChessBoardLayoutAndUsedSquareOrders)
{
    TSquaredBoard line;
    line.SetSymmetryType(stLineSymmetry);
    line.SetSize(8, 8);
    // The expected numbers fit (y + 2) * 10 + x + 1: one border column on each side and two border
    // rows below and above. So (0, 0) is 21, (7, 7) is 98, and 12 rows of 10 make 120 cells.
    EXPECT_EQ(line.XYToI(0, 0), 21);
    EXPECT_EQ(line.XYToI(7, 7), 98);
    EXPECT_EQ(line.SqXC2(), 10);
    EXPECT_EQ(line.Squares().size(), 120u);
    // Under line symmetry entry i and entry 63 - i share a column on mirrored ranks: entry 7 is d8
    // and entry 56 is d1.
    EXPECT_EQ(Names(line, 8), "h8 a8 g8 b8 f8 c8 e8 d8 ");
    EXPECT_EQ(line.SquareToString(line.UsedSquares()[56]), "d1");
    EXPECT_EQ(line.SquareToString(line.UsedSquares()[63]), "h1");  // mirror of entry 0

    TSquaredBoard point;
    point.SetSize(8, 8);
    EXPECT_EQ(Names(point, 3), "a8 b8 c8 ");
    EXPECT_EQ(point.SquareToString(point.UsedSquares()[63]), "h1");
}

TEST(TSquaredBoard, ReadsSquaresAndReportsBadOnes)
{
    TSquaredBoard board;
    board.SetSize(8, 8);
    std::size_t index = 0;
    EXPECT_EQ(board.StringToSquare("e4", index), 55);
    EXPECT_EQ(index, 2u);
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // The messages carry the computed coordinate: 'E' is 69 and 'a' is 97, which gives -28, and
    // '9' is row 8 counted from zero.
    const TCase cases[] = {{"E4", "Invalid coordinate x value: -28"},
                           {"e9", "Invalid coordinate y value: 8"},
                           {"e", "Square too short"},
                           {"ex", "Invalid coordinate y value: -1"},
                           {"", "Square too short"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::size_t at = 0;
        try {
            board.StringToSquare(c.Text, at);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
        // A failed read leaves the caller's index where it was; a good one moves it past the
        // square, to 2 for "e4".
        EXPECT_EQ(at, 0u);
    }
    board.SetNotation(ntDraughts);
    std::size_t at = 0;
    try {
        board.StringToSquare("12", at);
        ADD_FAILURE() << "no error";
    } catch (const EArgumentException& error) {
        EXPECT_STREQ(error.what(), "Invalid notation.");
    }
}

TEST(TSquaredBoard, WritesSquaresInEveryNotation)
{
    TSquaredBoard board;
    board.SetSize(8, 8);
    board.SetNotation(ntTechnical);
    EXPECT_EQ(board.SquareToString(55), "55");
    board.SetNotation(ntOthello);
    // Square 55 is column 4, row 3. Othello counts ranks from the top, so row 3 of 8 becomes 5.
    EXPECT_EQ(board.SquareToString(55), "e5");
    board.SetNotation(ntShogi);  // files from the right, ranks from the top
    EXPECT_EQ(board.SquareToString(55), "4e");
    EXPECT_EQ(board.SquareToString(board.XYToI(0, 7)), "8a");
    std::size_t index = 0;
    EXPECT_EQ(board.StringToSquare("4e", index), 55);
}

TEST(TSquaredBoard, RefusesBoardsBeyondTheSquareNumberLimit)
{
    TSquaredBoard board;
    board.SetSize(9, 9);
    // The last square of a 9x9 board is (8 + 2) * 11 + 8 + 1 = 119. On 10x10 it would be 11 * 12 +
    // 10 = 142, beyond 127.
    EXPECT_EQ(board.EnP(), 119u);
    try {
        board.SetSize(10, 10);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Board 10x10 too large: square numbers must stay below 128");
    }
    EXPECT_EQ(board.SqXC(), 9);  // unchanged
}

TEST(TSquaredBoard, CreatesSymmetricBoardsAndScans)
{
    TSquaredBoard board;
    board.SetSize(9, 9);
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i)
        board.Squares()[static_cast<std::size_t>(board.UsedSquares()[static_cast<std::size_t>(i)])] = 0;
    for (std::int64_t x = 0; x < 9; ++x)
        board.Squares()[static_cast<std::size_t>(board.XYToI(x, 0))] = 1;
    board.Squares()[static_cast<std::size_t>(board.XYToI(4, 4))] = 2;
    board.Squares()[static_cast<std::size_t>(board.XYToI(0, 1))] = 0;
    board.CreateSymmetricBoard();
    // The centre is its own point mirror and cannot hold both a piece and its negative, so it ends
    // up empty.
    EXPECT_EQ(board.Squares()[static_cast<std::size_t>(board.XYToI(4, 4))], 0);   // centre emptied
    EXPECT_EQ(board.Squares()[static_cast<std::size_t>(board.XYToI(8, 8))], -1);  // point mirror
    EXPECT_EQ(board.FirstPieceTop(board.XYToI(3, 3)), 1);  // towards row 0
    // Column 3 of row 8 mirrors column 5 of row 0, hence the -1. Row 3 is empty, so the scan to
    // the left ends at the border.
    EXPECT_EQ(board.FirstPieceBottom(board.XYToI(3, 3)), -1);
    EXPECT_EQ(board.FirstPieceLeft(board.XYToI(3, 3)), cOffBoardSquare);
    EXPECT_EQ(board.RelativeHVPosition(40, 40), rpBottom);
    EXPECT_EQ(board.RelativePosition(board.XYToI(2, 2), board.XYToI(4, 4)), rpBottomRight);
    EXPECT_EQ(board.RelativePosition(board.XYToI(2, 2), board.XYToI(0, 4)), rpBottomLeft);
    EXPECT_EQ(board.RelativePosition(board.XYToI(2, 2), board.XYToI(3, 4)), rpNone);
}

TEST(TChessBoard, FindsKingsAndPieces)
{
    TChessBoard board;
    board.SetSize(8, 8);
    // Zero means no king; it is a border cell and cannot be mistaken for a playing square.
    EXPECT_EQ(board.FindKingPos(0), 0);
    board.Squares()[25] = cKing;
    EXPECT_EQ(board.FindKingPos(0), 25);
    EXPECT_EQ(board.FindKingPos(1), 0);
}

TEST(TStack, OwnsItsPointersAndRefusesAPopTooMany)
{
    TStack<int> stack;
    stack.SetOwnPointers(true);
    for (int i = 0; i < 17; ++i)
        stack.Push(new int(i));
    // Pop hands the pointer to the caller, who must delete it; the 16 still on the stack are left
    // to Clear.
    std::unique_ptr<int> top(stack.Pop());
    EXPECT_EQ(*top, 16);
    stack.Clear();
    try {
        stack.Pop();
        ADD_FAILURE() << "no error";
    } catch (const EError& error) {
        EXPECT_STREQ(error.what(), "Number of pop calls is bigger then number of push calls.");
    }
}
}  // namespace app
