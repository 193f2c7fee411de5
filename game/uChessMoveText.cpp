/*
 * Turns chess moves into text and text back into moves, reading the position's board, castling
 * entries and en passant square without altering them. Writer and reader share the helpers in the
 * unnamed namespace, so both agree on where a castling king lands and when its rook's square is
 * named instead. The reader tries castling words first, then drops, then coordinates, and works
 * out the move's kind from the pieces on the board. It does not test whether the move is legal.
 * Unusable text that it detects is reported as EConvertError.
 */
#include "game/uChessMoveText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
// Characters that end a move text after its squares.
bool IsMoveTextEnd(const std::string& AText, std::size_t AIndex)
{
    // Running out of text counts as an end, so callers may pass the index just past the last
    // square.
    if (AIndex >= AText.size())
        return true;
    const char c = AText[AIndex];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r')
        return true;
    // No-break space: Latin-1 0xA0 or UTF-8 C2 A0.
    const auto byte = static_cast<unsigned char>(c);
    // The cast to unsigned char matters where char is signed: 0xA0 would otherwise compare as a
    // negative number.
    return byte == 0xA0 ||
           (byte == 0xC2 && AIndex + 1 < AText.size() && static_cast<unsigned char>(AText[AIndex + 1]) == 0xA0);
}
// Fills the first %1 with the value as EchoedToken returns it. One replacement is made, so a "%1"
// inside the value stays as text, and a format without the marker comes back unchanged.
std::string ReplaceFirstArgument(const std::string& AFormat, const std::string& AValue)
{
    std::string result = AFormat;
    const auto  at     = result.find("%1");
    if (at != std::string::npos)
        result.replace(at, 2, EchoedToken(AValue));
    return result;
}

bool IsCastling(const TMove& AMove)
{
    return AMove.Kind == mkKingSideCastle || AMove.Kind == mkQueenSideCastle;
}

// Called before the castling test in both functions that take a notation, so mnUSI throws for
// ordinary moves too.
void RefuseUSI(TMoveNotation ANotation)
{
    if (ANotation == mnUSI)
        throw ENotSupportedException("Chess moves have no USI notation.");
}

bool IsCastlingText(const std::string& AMove, const char* AText)
{
    const std::size_t length = std::strlen(AText);
    // The size test keeps substr within the text. The end test keeps "O-O" from matching "O-O-O",
    // whose character at index 3 is '-'; a text such as "O-O e5" still matches.
    return AMove.size() >= length && SameText(AMove.substr(0, length), AText) &&
           IsMoveTextEnd(AMove, length);
}

// The castling that "O-O" / "O-O-O" (or with zeros, any letter case) names; none for any
// other text.
std::optional<TCastleType> CastlingTextType(const std::string& AMove)
{
    if (IsCastlingText(AMove, "O-O-O") || IsCastlingText(AMove, "0-0-0"))
        return caQueenSide;
    if (IsCastlingText(AMove, "O-O") || IsCastlingText(AMove, "0-0"))
        return caKingSide;
    return std::nullopt;
}

// Whether the castling's king moves less than two columns, so that its destination would read
// as a king step (or as no move).
bool CastlingReadsAsKingStep(const TChessBoard& ABoard, const TMove& AMove)
{
    std::int64_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    ABoard.IToXY(AMove.FromSquare, fromX, fromY);
    ABoard.IToXY(AMove.ToSquare, toX, toY);
    // A king castling from g1 to g1 gives 0 and from f1 to g1 gives 1, both under 2; from e1 to g1
    // gives 2, which no king step can cover.
    return std::abs(toX - fromX) < 2;
}

// The square a castling's text names after the king's: its destination, or its rook where the
// destination would read as a king step.
std::int8_t CastlingTextTarget(const TChessPosition& APosition, const TMove& AMove)
{
    return CastlingReadsAsKingStep(APosition.Board(), AMove) ? APosition.CastlingRook(AMove).From : AMove.ToSquare;
}

// The square a castling king on AKing lands on: the generator's column, on the king's row.
std::int8_t CastlingDestination(const TChessBoard& ABoard, bool AKingSide, std::int64_t AKing)
{
    const std::int64_t column = CastlingKingColumn(ABoard.SqXC(), AKingSide);
    std::int64_t       x = 0, y = 0;
    ABoard.IToXY(AKing, x, y);
    return static_cast<std::int8_t>(ABoard.XYToI(column, y));
}

// "O-O" / "O-O-O" (or with zeros) as the castling of the side to move its rights allow;
// nullptr for any other text.
std::unique_ptr<TMove> CastlingTextToMove(const TChessPosition& APosition, const std::string& AMove)
{
    const std::optional<TCastleType> type = CastlingTextType(AMove);
    // nullptr lets the caller go on to read coordinates, whereas castling words without a matching
    // right throw below.
    if (!type)
        return nullptr;
    const TChessBoard& board    = APosition.Board();
    const bool         kingSide = *type == caKingSide;
    // The castling entries lie in groups of three squares: side 0 starts at index 0, side 1 at
    // index 3.
    const auto         base     = static_cast<std::size_t>(APosition.Side() * 3);
    const std::int8_t  king     = APosition.Castles()[base + caKing];
    const std::int8_t  rook     = APosition.Castles()[base + (kingSide ? caKingRook : caQueenRook)];
    // An entry of 0 means there is no such king or rook. The piece test also catches an entry that
    // does not match the board, since MovingPiece is taken from that square.
    if (king == 0 || rook == 0 || !PieceOnSquare(board.Squares()[static_cast<std::size_t>(king)]))
        throw EConvertError(ReplaceFirstArgument("Move %1 has no castling right", AMove));
    auto move = std::make_unique<TMove>();
    // Fields not set below, CapturedPiece among them, must read as zero. Clearing with memset
    // requires TMove to stay plain data.
    std::memset(move.get(), 0, sizeof(TMove));
    move->FromSquare  = king;
    move->ToSquare    = CastlingDestination(board, kingSide, king);
    move->MovingPiece = board.Squares()[static_cast<std::size_t>(king)];
    move->Kind        = kingSide ? mkKingSideCastle : mkQueenSideCastle;
    return move;
}
}  // namespace

std::string ChessMoveToString(const TChessPosition& APosition, const TMove& AMove)
{
    if (AMove.MovingPiece == 0)
        return "--";
    // The overload with a notation comes here for moves other than castling, so this setting does
    // not change the castling texts it writes.
    if (APosition.UseCastleStrings()) {
        if (AMove.Kind == mkKingSideCastle)
            return "O-O";
        if (AMove.Kind == mkQueenSideCastle)
            return "O-O-O";
    }
    const TChessBoard& board = APosition.Board();
    if (AMove.Kind == mkDrop) {
        // The sign marks the side and would give a small letter, but a drop is written with a
        // capital for both sides.
        const auto kind = static_cast<std::int8_t>(AMove.MovingPiece < 0 ? -AMove.MovingPiece : AMove.MovingPiece);
        return APosition.PieceToString(kind, plEnglish) + "@" + board.SquareToString(AMove.ToSquare);
    }
    if (IsCastling(AMove))
        return board.SquareToString(AMove.FromSquare) + board.SquareToString(CastlingTextTarget(APosition, AMove));
    std::string result = board.SquareToString(AMove.FromSquare) + board.SquareToString(AMove.ToSquare);
    if (IsPromotion(AMove.Kind)) {
        // A promotion's Kind is the piece type itself. It is positive and gives a capital, which
        // the loop lowers: a queen adds 'q'.
        std::string letter = APosition.PieceToString(AMove.Kind, plEnglish);
        for (char& c : letter)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        result += letter;
    }
    return result;
}

std::string ChessMoveToString(const TChessPosition& APosition, const TMove& AMove, TMoveNotation ANotation)
{
    RefuseUSI(ANotation);
    if (!IsCastling(AMove))
        return ChessMoveToString(APosition, AMove);
    if (ANotation == mnWinBoardCastleTexts)
        return AMove.Kind == mkKingSideCastle ? "O-O" : "O-O-O";
    // With the king on e1, its rook on h1 and g1 as destination, mnUCIChess960 gives "e1h1" and
    // the plain form "e1g1". With the king already on g1 both give "g1h1".
    const std::int8_t  to    = ANotation == mnUCIChess960 ? APosition.CastlingRook(AMove).From : CastlingTextTarget(APosition, AMove);
    const TChessBoard& board = APosition.Board();
    return board.SquareToString(AMove.FromSquare) + board.SquareToString(to);
}

bool IsAlternativeChessMoveText(const TChessPosition& APosition, const TMove& AMove, const std::string& AText,
                                TMoveNotation ANotation)
{
    RefuseUSI(ANotation);
    if (!IsCastling(AMove))
        return false;
    const TChessBoard& board    = APosition.Board();
    const bool         kingSide = AMove.Kind == mkKingSideCastle;
    const std::string  from     = board.SquareToString(AMove.FromSquare);
    // Text that is no castling word gives an empty optional, which equals neither side. The
    // destination form is refused where it reads as a king step, because that text then means the
    // king's ordinary move.
    return CastlingTextType(AText) == (kingSide ? caKingSide : caQueenSide)
        || SameText(AText, from + board.SquareToString(APosition.CastlingRook(AMove).From))
        || (!CastlingReadsAsKingStep(board, AMove) && SameText(AText, from + board.SquareToString(AMove.ToSquare)));
}


std::unique_ptr<TMove> ChessStringToMove(const TChessPosition& APosition, const std::string& AMove)
{
    // This must come before the length test: "O-O" has three characters and would be refused as
    // too short.
    if (auto castling = CastlingTextToMove(APosition, AMove))
        return castling;
    if (AMove.size() < 4)
        throw EConvertError(ReplaceFirstArgument("Move %1 too short", AMove));
    const TChessBoard& board   = APosition.Board();
    const TCastles&    castles = APosition.Castles();
    auto               move    = std::make_unique<TMove>();
    std::memset(move.get(), 0, sizeof(TMove));
    const TSquares& squares = board.Squares();
    const auto      at      = AMove.find('@');
    if (at != std::string::npos) {
        std::size_t index = 0;
        std::int8_t piece = APosition.StringToPiece(AMove, index, false, plEnglish);
        // The type must be positive here, because the sign for side 1 is put on afterwards.
        if (piece <= 0 || piece > cKing)
            throw EConvertError(std::string("Unknown Piece ") + AMove[0]);
        if (APosition.Side() == 1)
            piece = static_cast<std::int8_t>(-piece);
        index = at + 1;
        move->ToSquare    = static_cast<std::int8_t>(board.StringToSquare(AMove, index));
        move->MovingPiece = piece;
        move->Kind        = mkDrop;
        return move;
    }
    std::size_t        index = 0;
    // StringToSquare moves index past the square it reads, so the second call starts at the
    // destination. For "e7e8q" index then stands at 4, on the 'q'.
    const std::int64_t from  = board.StringToSquare(AMove, index);
    const std::int64_t to    = board.StringToSquare(AMove, index);
    if (!IsMoveTextEnd(AMove, index)) {
        const std::int8_t promoted = APosition.StringToPiece(AMove, index, true, plEnglish);
        // Kind takes the type without a sign; DoMove gives the promoted piece the mover's sign.
        move->Kind = static_cast<std::int8_t>(promoted < 0 ? -promoted : promoted);
    }
    move->FromSquare    = static_cast<std::int8_t>(from);
    move->ToSquare      = static_cast<std::int8_t>(to);
    move->CapturedPiece = squares[static_cast<std::size_t>(to)];
    move->MovingPiece   = squares[static_cast<std::size_t>(from)];
    if (!PieceOnSquare(move->MovingPiece))  // a hole holds no piece either
        throw EConvertError(ReplaceFirstArgument("First square of move %1 is empty", AMove));
    const std::int8_t kind = move->MovingPiece < 0 ? static_cast<std::int8_t>(-move->MovingPiece) : move->MovingPiece;
    // Using the absolute distance lets one double-step test serve pawns of both sides: two rows
    // are 2 * SqXC2 cells.
    const std::int64_t distance = to > from ? to - from : from - to;
    if (kind == cPawn) {
        if (distance == 2 * board.SqXC2())
            move->Kind = mkDoubleStep;
        else if (to == APosition.EnPassant() && move->CapturedPiece == cEmptySquare)
            move->Kind = mkEnPassant;
    } else if (kind == cKing) {
        std::int64_t fromX, fromY, toX, toY;
        board.IToXY(from, fromX, fromY);
        board.IToXY(to, toX, toY);
        if (toX - fromX == 2 && fromY == toY)
            move->Kind = mkKingSideCastle;
        else if (fromX - toX == 2 && fromY == toY)
            move->Kind = mkQueenSideCastle;
        else if (fromY == toY) {
            // A castling whose destination would read as a king step (or as no move) is
            // written as the king taking its own castling rook.
            const auto base = static_cast<std::size_t>(move->MovingPiece < 0 ? 3 : 0);
            // Takes "g1h1" with the king on g1 and its castling rook on h1: both entries match,
            // the destination g1 is 0 columns away, so the move becomes a king-side castling and
            // ToSquare changes from h1 to g1.
            for (const bool kingSide : {true, false}) {
                const std::int8_t rook = castles[base + (kingSide ? caKingRook : caQueenRook)];
                if (castles[base + caKing] != from || rook != to)
                    continue;
                std::int64_t destinationX = 0, destinationY = 0;
                board.IToXY(CastlingDestination(board, kingSide, from), destinationX, destinationY);
                if (std::abs(destinationX - fromX) < 2) {
                    move->Kind     = kingSide ? mkKingSideCastle : mkQueenSideCastle;
                    move->ToSquare = CastlingDestination(board, kingSide, from);
                }
            }
        }
        // The king never takes on castling: a piece on its destination is its own rook.
        if (move->Kind == mkKingSideCastle || move->Kind == mkQueenSideCastle)
            move->CapturedPiece = cEmptySquare;
    }
    return move;
}
}  // namespace app
