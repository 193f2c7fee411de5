/*
 * Writes shogi moves as text and reads such text back into a TMove, checked against the position's
 * board, hands and promotion rules. The writers choose between the USI form and xboard's by the
 * notation asked for; the reader is told no notation and decides from the characters it meets. It
 * tests the squares, the piece, the hand and the promotion mark, but not whether the piece moves
 * that way, so a returned move is not yet proven legal.
 */
#include "variants/uShogiMoveText.h"

#include <cctype>
#include <cstring>

#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"
#include "variants/uShogiPosition.h"

namespace app {
namespace {
// A square as xboard names it: the file letter from the left of the board text, the rank
// number from its bottom.
std::string XBoardSquare(const TChessBoard& ABoard, std::int64_t ASquare)
{
    std::int64_t x = 0, y = 0;
    ABoard.IToXY(ASquare, x, y);
    // Both coordinates count from 0 while the written rank counts from 1, so x = 2, y = 3 gives
    // "c4".
    return static_cast<char>('a' + x) + std::to_string(y + 1);
}
}  // namespace

std::string ShogiMoveToString(const TShogiPosition& APosition, const TMove& AMove)
{
    const TChessBoard& board = APosition.Board();
    // Without a moving piece the squares mean nothing, so such a move is written as "--".
    if (AMove.MovingPiece == 0)
        return "--";
    // ShogiKind drops the side, so both players' drops carry the same capital letter, as in
    // "P*5e".
    if (AMove.Kind == mkDrop)
        return std::string(cShogiPieceTexts[static_cast<std::size_t>(ShogiKind(AMove.MovingPiece))]) + "*" +
               board.SquareToString(AMove.ToSquare);
    return board.SquareToString(AMove.FromSquare) + board.SquareToString(AMove.ToSquare) +
           (IsPromotion(AMove.Kind) ? "+" : "");
}

std::string ShogiMoveToString(const TShogiPosition& APosition, const TMove& AMove, TMoveNotation ANotation)
{
    // A move without a piece takes this path in xboard's notation too, so "--" is the same in all
    // of them.
    if (ANotation != mnWinBoard || AMove.MovingPiece == 0)
        return ShogiMoveToString(APosition, AMove);
    const TChessBoard& board = APosition.Board();
    if (AMove.Kind == mkDrop)
        return std::string(cShogiPieceTexts[static_cast<std::size_t>(ShogiKind(AMove.MovingPiece))]) + "@" +
               XBoardSquare(board, AMove.ToSquare);
    return XBoardSquare(board, AMove.FromSquare) + XBoardSquare(board, AMove.ToSquare) + (IsPromotion(AMove.Kind) ? "+" : "");
}

// Builds the accepted variant from the regular text and compares: "P*5e" becomes "P@5e" outside
// xboard's notation, "c3c4" becomes "c3c4=" within it. Overwriting index 1 relies on a droppable
// kind having a one-letter text.
bool IsAlternativeShogiMoveText(const TShogiPosition& APosition, const TMove& AMove, const std::string& AText,
                                TMoveNotation ANotation)
{
    if (AMove.Kind == mkDrop && ANotation != mnWinBoard) {
        std::string text = ShogiMoveToString(APosition, AMove);
        text[1]          = '@';
        return SameText(text, AText);
    }
    // xboard marks a promotion it was offered and declined with "=".
    return ANotation == mnWinBoard && AMove.Kind == mkOrdinary && SameText(ShogiMoveToString(APosition, AMove, mnWinBoard) + "=", AText);
}

std::unique_ptr<TMove> ShogiStringToMove(const TShogiPosition& APosition, const std::string& AMove)
{
    auto fail = [&AMove](const char* AWhat) {
        throw EConvertError("Move '" + EchoedToken(AMove) + "': " + AWhat);
    };
    auto move = std::make_unique<TMove>();
    // Fields not set below, such as CapturedPiece of a drop, must read as 0.
    std::memset(move.get(), 0, sizeof(TMove));
    const TChessBoard& board = APosition.Board();
    const int          side  = APosition.Side();
    const TSquares&    squares = board.Squares();
    std::size_t        index   = 0;
    // A square in the board's notation ("7g") or in xboard's ("c3"): the file letter from the
    // left of the board text and the rank number from its bottom. Only xboard's begins with a
    // letter.
    auto readSquare = [&]() -> std::int8_t {
        if (index < AMove.size() && std::islower(static_cast<unsigned char>(AMove[index]))) {
            const std::int64_t x = AMove[index++] - 'a';
            std::int64_t       y = 0;
            const std::size_t  digits = index;
            while (index < AMove.size() && IsClassDigit(AMove[index]) && index - digits < 2)
                y = y * 10 + (AMove[index++] - '0');
            // The first test catches a letter with no number after it. The rank is still counted
            // from 1 here, so "c4" passes y = 4 and looks up (2, 3).
            if (index == digits || x >= board.SqXC() || y < 1 || y > board.SqYC())
                fail("no square of the board");
            return static_cast<std::int8_t>(board.XYToI(x, y - 1));
        }
        try {
            return static_cast<std::int8_t>(board.StringToSquare(AMove, index));
        } catch (const EConvertError&) {
            fail("no square of the board");
        }
        // Not reached, since fail throws; the lambda just needs a value on this path.
        return 0;
    };
    // In a board move the second character belongs to the first square, so "*" or "@" there marks
    // a drop.
    if (AMove.size() >= 2 && (AMove[1] == '*' || AMove[1] == '@')) {
        const char  upper = static_cast<char>(std::toupper(static_cast<unsigned char>(AMove[0])));
        std::int8_t kind  = 0;
        // The range stops before the king, so a king's letter leaves kind at 0 and is refused.
        for (std::int8_t code = cShogiPawn; code < cShogiKing; ++code)
            if (cShogiPieceTexts[static_cast<std::size_t>(code)][0] == upper)
                kind = code;
        // A capacity of 0 means the game played on this board has no such piece in hand.
        if (kind == 0 || APosition.Rules().HandCapacity[static_cast<std::size_t>(kind)] == 0)
            fail("no piece that can be dropped");
        if (APosition.CapturedPieces().Count(side, kind) <= 0)
            fail("drops a piece not in hand");
        index = 2;
        const std::int8_t to = readSquare();
        if (index != AMove.size())
            fail("unexpected text after the square");
        if (squares[static_cast<std::size_t>(to)] != cEmptySquare)
            fail("drops onto an occupied square");
        // A drop has no origin; its target is stored in both fields.
        move->FromSquare  = to;
        move->ToSquare    = to;
        move->MovingPiece = ShogiPiece(kind, side);
        move->Kind        = mkDrop;
        return move;
    }
    if (AMove.empty())
        fail("empty");
    const std::int8_t from = readSquare();
    const std::int8_t to   = readSquare();
    bool              plus = false;
    if (index < AMove.size() && AMove[index] == '+') {
        plus = true;
        ++index;
    } else if (index < AMove.size() && AMove[index] == '=') {
        // plus stays false, so "c3c4=" is read like "c3c4" and still fails below where promotion
        // is forced.
        ++index;  // xboard's declined promotion
    }
    if (index != AMove.size())
        fail("unexpected text after the squares");
    const std::int8_t piece = squares[static_cast<std::size_t>(from)];
    if (piece == cEmptySquare)
        fail("the first square is empty");
    // Pieces of side 0 are positive and those of side 1 negative.
    if ((piece > 0) != (side == 0))
        fail("the first square holds a piece of the opponent");
    const std::int8_t captured = squares[static_cast<std::size_t>(to)];
    if (captured != cEmptySquare && (captured > 0) == (piece > 0))
        fail("the second square holds an own piece");
    const std::int8_t kind = ShogiKind(piece);
    if (plus && !APosition.CanPromote(side, kind, from, to))
        fail("'+' where the piece cannot promote");
    if (!plus && APosition.MustPromote(side, kind, to))
        fail("the piece must promote there: '+' missing");
    move->FromSquare    = from;
    move->ToSquare      = to;
    move->MovingPiece   = piece;
    move->CapturedPiece = captured;
    // A promotion carries the promoted kind itself as its move kind; TShogiPosition::DoMove builds
    // the placed piece from it.
    move->Kind          = plus ? ShogiPromoted(kind) : static_cast<std::int8_t>(mkOrdinary);
    return move;
}
}  // namespace app
