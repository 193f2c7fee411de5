// TChessPosition's position strings: the reader, which fills a record and leaves the position
// alone, the adoption of that record, and the writer.
#include "game/uChessPositionText.h"

#include <cctype>
#include <climits>

#include "game/uChessPosition.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// Rows of ReadBoard's fixed grid; the '/' that would open a 33rd row is refused.
constexpr std::size_t cMaxBoardRows    = 32;
constexpr std::size_t cMaxBoardColumns = 24;  // the first row may hold 23 squares
// Stands in for the board's width until the first '/' shows the real one, so the first row is
// bounded too.
constexpr std::int64_t cFirstRowWidth  = 23;

// Castling rights and en-passant files are board letters only: "_" is a letter to the shared
// classes but names no file, and a field of it must be refused, not skipped.
bool IsFileLetter(char AChar)
{
    return (AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z');
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

std::unique_ptr<TPositionRecord> TChessPosition::ReadString(const std::string& AValue) const
{
    // Everything is read into a fresh record. A string that is refused by an exception therefore
    // leaves the position as it was, and the caller hands over only a complete record to Adopt.
    auto        record = std::make_unique<TChessPositionRecord>();
    std::size_t index  = 0;
    FENStrToPos(AValue, index, *record);
    if (!FCastling)
        record->Castles = {};
    // Runs last, as it needs both the board and the side to move.
    RefuseUnreachable(*record);
    return record;
}

// Copies size and cells into the existing board object instead of replacing it, because others
// hold pointers to it. Notation and symmetry need no copying: BoardFromRows took them from this
// same board. The undo records describe moves of the previous game and must go, and the bit sets
// are marked stale so that the next Bits() builds them from the new cells.
void TChessPosition::AdoptBoard(const TPositionRecord& ARecord)
{
    const TChessBoard& board = *ARecord.Board;
    FBoard->SetSize(board.SqXC(), board.SqYC());
    FBoard->Squares() = board.Squares();
    FSide      = ARecord.Side;
    FMoveIndex = ARecord.MoveIndex;
    FLongDraw  = ARecord.LongDraw;
    FStack.Clear();
    FBitsState = bsStale;
}

void TChessPosition::Adopt(const TPositionRecord& ARecord)
{
    // REQUIRES: ARecord came from this class's ReadString.
    const auto& record = static_cast<const TChessPositionRecord&>(ARecord);
    AdoptBoard(record);
    FCastles        = record.Castles;
    FEnPassant      = record.EnPassant;
    FChecksGiven    = record.ChecksGiven;
    FCapturedPieces = record.CapturedPieces;
}

// Reads the fields strictly in order, since later ones lean on earlier ones: castling and en
// passant need the board, the en-passant row needs the side, and the move number adds to the ply
// that ReadSide sets. Reading may end after any field.
void TChessPosition::FENStrToPos(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const
{
    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        throw EConvertError("Empty position string");
    // Fields missing at the end keep the record's empty values: a GUI that sends a short
    // position string must not inherit the previous game's state.
    ReadBoard(ALine, AInLineIndex, ARecord);
    const TChessBoard& board = *ARecord.Board;
    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    ReadSide(ALine, AInLineIndex, ARecord);

    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    const char castling = ALine[AInLineIndex];
    // The field must be '-' or begin with a letter; a digit here, as when the castling field was
    // left out before a clock, is refused.
    if (!IsFileLetter(castling)) {
        if (castling != '-')
            throw EParseError({"-", "letter"}, std::string(1, castling));
        ++AInLineIndex;
    } else {
        TCastles& castles    = ARecord.Castles;
        // Both king bytes are set as soon as the field holds a letter, even if only one side has
        // rights. A byte of 0 means that side has no king.
        castles[caKing]     = static_cast<std::int8_t>(board.FindKingPos(0));
        castles[3 + caKing] = static_cast<std::int8_t>(board.FindKingPos(1));
        const TSquares& squares = board.Squares();
        // Upper case is player 0, lower case player 1. A letter that finds no rook is passed over
        // without an error, so its right stays unset.
        while (AInLineIndex < ALine.size() && IsFileLetter(ALine[AInLineIndex])) {
            const char letter = ALine[AInLineIndex++];
            const int  player = (letter >= 'a' && letter <= 'z') ? 1 : 0;
            const char upper  = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            const std::int8_t  rook = player == 0 ? cRook : static_cast<std::int8_t>(-cRook);
            const std::int8_t  king = castles[static_cast<std::size_t>(player * 3 + caKing)];
            // The rook stands on the king's row, as AutoInitializeCastles finds it (racing
            // kings' kings start on the second row); without a king, on the back row.
            std::int64_t kingX = 0, kingY = 0;
            board.IToXY(king, kingX, kingY);
            const bool         kingOnRow = king != 0;
            const std::int64_t row       = kingOnRow ? kingY : (player == 1 ? board.SqY() : 0);
            std::int64_t column = upper - 'A';
            if (upper == 'K' || upper == 'Q') {
                // X-FEN: the outermost own rook on that side of the king, wherever it stands.
                const bool         kingSide = upper == 'K';
                const std::int64_t edge     = kingSide ? board.SqX() : 0;
                const std::int64_t step     = kingSide ? -1 : 1;
                // Scans from the edge towards the king and stops before him. With 8 columns and
                // the king on column 4, K tries 7, 6, 5 and Q tries 0 to 3. Without a king on the
                // row the end lies one step beyond the far edge (-1 for K, 8 for Q), so the whole
                // row is searched.
                const std::int64_t end      = kingOnRow ? kingX : edge + step * (board.SqX() + 1);
                column = -1;
                for (std::int64_t x = edge; x != end && column < 0; x += step)
                    if (squares[static_cast<std::size_t>(board.XYToI(x, row))] == rook)
                        column = x;
            }
            // Also catches the -1 left by a K or Q scan that met no rook.
            if (column < 0 || column > board.SqX())
                continue;  // a file letter beyond the board names no rook
            const std::int64_t square = board.XYToI(column, row);
            // Needed for file letters, which name a column without looking at what stands there.
            if (squares[static_cast<std::size_t>(square)] != rook)
                continue;
            // The side follows from where the rook stands relative to the king, not from the
            // letter: with the king on e1, "H" sets the king-side byte and "A" the queen-side one.
            castles[static_cast<std::size_t>(player * 3 + (square < king ? caQueenRook : caKingRook))] =
                static_cast<std::int8_t>(square);
        }
    }

    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    const char enPassant = ALine[AInLineIndex];
    if (enPassant == '-') {
        ARecord.EnPassant = 0;
        ++AInLineIndex;
    } else {
        if (!IsFileLetter(enPassant))
            throw EParseError({"En passant square"}, std::string(1, enPassant));
        // A single letter at the very end of the text cannot name a square; reading ends with no
        // en-passant square set.
        if (AInLineIndex + 1 >= ALine.size())
            return;
        const std::size_t  start  = AInLineIndex;
        const std::int64_t square = board.StringToSquare(ALine, AInLineIndex);
        // Only a pawn of the side that has just moved can have passed the square: on the third
        // row from the side to move's far edge. Elsewhere no capture could follow it.
        std::int64_t x = 0, y = 0;
        board.IToXY(square, x, y);
        // Rows count from 0. On 8 rows, player 0 to move expects row 5 (rank 6) and player 1
        // expects row 2 (rank 3).
        const std::int64_t row = ARecord.Side == 0 ? board.SqY() - 2 : 2;
        if (y != row)
            throw EConvertError("En passant square " + EchoedToken(ALine.substr(start, AInLineIndex - start)) +
                                " not on rank " + std::to_string(row + 1));
        ARecord.EnPassant = static_cast<std::int8_t>(square);
    }

    SkipBlanks(ALine, AInLineIndex);
    // The counters may stand here, before the clock, or at the very end, so the reader is called
    // in both places. It leaves a field without '+' untouched, which lets a plain clock through to
    // the next step.
    ReadCheckCounters(ALine, AInLineIndex, ARecord);
    if (AInLineIndex < ALine.size() && IsClassDigit(ALine[AInLineIndex])) {
        const std::size_t  start = AInLineIndex;
        const std::int64_t clock = ReadTextNumber(ALine, AInLineIndex);
        // The undo record keeps 16 bits of the clock: a larger clock would not come back
        // from a revert as it was read.
        if (clock > UINT16_MAX)
            throw EConvertError("Half-move clock " + ALine.substr(start, AInLineIndex - start) +
                                " out of range");
        ARecord.LongDraw = static_cast<std::uint32_t>(clock);
        // Steps over the character after the clock. When the clock ends the text, the index lands
        // one past the size, so the readers that follow must compare with >= and not ==.
        ++AInLineIndex;
    }
    SkipBlanks(ALine, AInLineIndex);
    ReadMoveNumber(ALine, AInLineIndex, ARecord);
    SkipBlanks(ALine, AInLineIndex);
    ReadCheckCounters(ALine, AInLineIndex, ARecord);
}

// Looks ahead to the next blank and moves the index only once the whole field has been accepted.
// If counters appear in both places, the later ones replace the earlier.
void TChessPosition::ReadCheckCounters(const std::string& ALine, std::size_t& AInLineIndex,
                                       TChessPositionRecord& ARecord) const
{
    if (AInLineIndex >= ALine.size())
        return;  // the clock's reader may step past the end
    std::size_t end = AInLineIndex;
    while (end < ALine.size() && ALine[end] != ' ' && ALine[end] != '\t')
        ++end;
    const std::string field = ALine.substr(AInLineIndex, end - AInLineIndex);
    if (field.find('+') == std::string::npos)
        return;
    if (!CountsChecks())
        throw EConvertError("Check counter " + EchoedToken(field) + " in a game that counts no checks");
    // "W+B": the checks each side has still to give (Fairy-Stockfish, python-chess); "+W+B":
    // the checks each has given (lichess).
    const bool given = field[0] == '+';
    // Dropping the leading '+' brings both forms to the same three characters, digit, '+', digit,
    // so the digits sit at positions 0 and 2.
    const std::string counts = given ? field.substr(1) : field;
    if (counts.size() != 3 || !IsClassDigit(counts[0]) || counts[1] != '+' || !IsClassDigit(counts[2]))
        throw EConvertError("Check counter " + EchoedToken(field) + " malformed: W+B or +W+B expected");
    std::array<std::uint8_t, 2> checks{};
    for (std::size_t player = 0; player < 2; ++player) {
        const int count = counts[player * 2] - '0';
        if (count > 3)
            throw EConvertError("Check counter " + EchoedToken(field) + " out of range: 0 to 3 checks");
        // Stored as checks given in either form: "3+2" (left to give) and "+0+1" (given) both
        // become 0 for player 0 and 1 for player 1.
        checks[player] = static_cast<std::uint8_t>(given ? count : 3 - count);
    }
    ARecord.ChecksGiven = checks;
    AInLineIndex = end;
    SkipBlanks(ALine, AInLineIndex);
}

// Works on the record's board, as the position still holds the old one. Without a royal king
// neither test applies. A side with no king passes, and the side to move may stand in check.
void TChessPosition::RefuseUnreachable(const TPositionRecord& ARecord) const
{
    if (!FRoyalKing)
        return;
    const TChessBoard& board   = *ARecord.Board;
    const TSquares&    squares = board.Squares();
    for (int player = 0; player < 2; ++player) {
        const std::int8_t king  = player == 0 ? cKing : static_cast<std::int8_t>(-cKing);
        int               count = 0;
        for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i)
            count += squares[static_cast<std::size_t>(board.UsedSquares()[static_cast<std::size_t>(i)])] == king;
        if (count > 1)
            throw EConvertError(SideColorToString(player) + " has " + std::to_string(count) + " kings");
    }
    // The side that has just moved cannot have left its own king attacked; the side to move could
    // otherwise take it.
    const int opponent = ARecord.Side ^ 1;
    if (KingAttacked(board, opponent))
        throw EConvertError(SideColorToString(opponent) + " is in check with " + SideColorToString(ARecord.Side) +
                            " to move");
}

// Either case is accepted. A character that names no side is not consumed: the side becomes player
// 0 and the next field's reader meets that character.
void TChessPosition::ReadSide(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const
{
    std::uint8_t side = 0;
    if (AInLineIndex < ALine.size()) {
        char c = ALine[AInLineIndex];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == SideColorToChar(0)) {
            ++AInLineIndex;
        } else if (c == SideColorToChar(1)) {
            side = 1;
            ++AInLineIndex;
        }
    }
    ARecord.Side      = side;
    // The ply of move 1: 0 when player 0 is to move, 1 for player 1. ReadMoveNumber adds whole
    // moves to it, so this has to run first.
    ARecord.MoveIndex = side;
}

// Writes side and ply straight into the position and leaves board, rights and clock alone. Empty
// or unknown text gives player 0 at ply 0.
void TChessPosition::StrToSide(const std::string& ALine)
{
    TPositionRecord record;
    std::size_t     index = 0;
    ReadSide(ALine, index, record);
    FSide      = record.Side;
    FMoveIndex = record.MoveIndex;
}

// Without a digit the ply stays as ReadSide set it, that is, in move 1.
void TChessPosition::ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const
{
    if (AInLineIndex >= ALine.size() || !IsClassDigit(ALine[AInLineIndex]))
        return;
    const std::int64_t number = ReadTextNumber(ALine, AInLineIndex);
    // The ply number is a signed 32-bit value; a move number beyond it is as wrong as 0.
    if (number <= 0 || ARecord.MoveIndex + 2 * number - 2 > INT32_MAX)
        throw EConvertError("Game offset out of range");
    // Two plies per full move: number 3 with player 1 to move gives 1 + 6 - 2 = 5, which
    // ToFENString turns back into 5 / 2 + 1 = 3.
    ARecord.MoveIndex += static_cast<std::int32_t>(2 * number - 2);
}

void TChessPosition::ReadCapturedPieces(const std::string& ALine, std::size_t& AInLineIndex,
                                        TChessPositionRecord& ARecord) const
{
    ARecord.CapturedPieces.ReadFromString(*this, ALine, AInLineIndex);
}

// Collects the cells in a fixed grid, top row first as the text has them, because the board's size
// is known only at the end. The first row sets the width and later rows must match it. Stops at a
// blank and leaves the index there for the next field.
void TChessPosition::ReadBoard(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const
{
    std::int8_t grid[cMaxBoardRows][cMaxBoardColumns] = {};
    std::int64_t width  = cFirstRowWidth;
    std::size_t  row    = 0;
    std::int64_t column = 0;
    // A cell beyond the width is not stored, but the column still advances; that keeps writes
    // inside the grid and lets checkRow see that the row was too long.
    auto store = [&](std::int8_t ACell) {
        if (column < width && column < static_cast<std::int64_t>(cMaxBoardColumns))
            grid[row][column] = ACell;
        ++column;
    };
    // After a first row of 8 columns, a row of 9 is too long and one of 7 a mismatch. The first
    // row itself needs 2 to 23 columns.
    auto checkRow = [&] {
        const char* failure = nullptr;
        if (column <= 1)
            failure = "too short";
        else if (column > width)
            failure = "too long";
        else if (row > 0 && column != width)
            failure = "size mishmash";
        if (failure != nullptr)
            throw EConvertError("Row " + std::to_string(row + 1) + " " + failure);
    };
    while (AInLineIndex < ALine.size()) {
        const char c = ALine[AInLineIndex];
        if (c == ' ' || c == '\t')
            break;
        if (IsClassDigit(c)) {
            // A number only moves the column on; the cells it skips keep the grid's initial zero.
            // Several digits form one number, so "10" is ten empty squares.
            column += ReadTextNumber(ALine, AInLineIndex);
        } else if (c == '/') {
            checkRow();
            // Set only after checkRow has passed the row, so the width cannot exceed the grid.
            if (row == 0)
                width = column;
            // Tested before any cell of the new row is stored, as the grid has no such row.
            if (++row >= cMaxBoardRows)
                throw EConvertError("Column overflow");
            column = 0;
            ++AInLineIndex;
        } else if (c == '?') {
            store(cEmptySquare);
            ++AInLineIndex;
        } else if (c == '_') {
            store(cOffBoardSquare);
            ++AInLineIndex;
        } else if (IsClassLetter(c)) {
            const std::int8_t piece = StringToPiece(ALine, AInLineIndex, true, plEnglish);
            if (piece == 0)
                throw EConvertError(std::string("Unknown Piece ") + c);
            store(piece);
        } else if (c == '[') {
            // Captured pieces in brackets take up no columns. Without a closing ']' the rest of
            // the text counts as the pocket, and nothing remains for the fields after the board.
            const std::size_t close = ALine.find(']', AInLineIndex + 1);
            const std::string pocket =
                ALine.substr(AInLineIndex + 1, close == std::string::npos ? std::string::npos
                                                                          : close - AInLineIndex - 1);
            std::size_t pocketIndex = 0;
            ReadCapturedPieces(pocket, pocketIndex, ARecord);
            AInLineIndex = close == std::string::npos ? ALine.size() : close + 1;
        } else {
            throw EConvertError(std::string("Piece, integer or '/' expected but ") + c + " found");
        }
    }
    // The last row has no '/' after it but the same bounds: a longer one would lose pieces.
    if (row > 0)
        checkRow();
    if (width < 2)
        throw EConvertError("First row too short");
    // The row index was raised once per '/', so the last row is counted here. Text without any '/'
    // gives 1 and is refused.
    const std::int64_t rows = static_cast<std::int64_t>(row) + 1;
    if (rows < 2)
        throw EConvertError("Less that 2 rows");
    ARecord.Board = BoardFromRows(width, rows, &grid[0][0], cMaxBoardColumns);
}

std::unique_ptr<TChessBoard> TChessPosition::BoardFromRows(std::int64_t AWidth, std::int64_t AHeight,
                                                           const std::int8_t* ACells, std::size_t AStride) const
{
    // The board's notation and symmetry stay the game's; only its size comes from the text.
    auto board = std::make_unique<TChessBoard>();
    board->SetSymmetryType(FBoard->SymmetryType());
    board->SetNotation(FBoard->Notation());
    board->SetSize(AWidth, AHeight);
    TSquares& squares = board->Squares();
    // The cells come top row first while y counts from the bottom, so the rows are flipped: with 8
    // rows, y = 0 reads row 7, and e1 comes from cell 7 * 24 + 4 = 172 at a stride of 24.
    for (std::int64_t y = 0; y < AHeight; ++y)
        for (std::int64_t x = 0; x < AWidth; ++x)
            squares[static_cast<std::size_t>(board->XYToI(x, y))] =
                ACells[static_cast<std::size_t>(AHeight - 1 - y) * AStride + static_cast<std::size_t>(x)];
    return board;
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string TChessPosition::BoardToString() const
{
    std::string     result;
    const TSquares& squares = FBoard->Squares();
    // SqX and SqY are the highest indexes, not counts, hence the inclusive bounds. Going from the
    // top row down gives the order ReadBoard expects.
    for (std::int64_t y = FBoard->SqY(); y >= 0; --y) {
        int empty = 0;
        for (std::int64_t x = 0; x <= FBoard->SqX(); ++x) {
            const std::int64_t square = FBoard->XYToI(x, y);
            const std::int8_t  cell   = squares[static_cast<std::size_t>(square)];
            if (cell == cEmptySquare) {
                ++empty;
                continue;
            }
            // A run of empty squares is written only when a piece, an off-board cell or the row's
            // end closes it: a rook on column 0 and a king on column 4 of 8 give "R3K3".
            if (empty > 0)
                result += std::to_string(empty);
            empty = 0;
            if (cell == cOffBoardSquare)
                result += '_';
            else
                result += PieceToString(cell, plEnglish) + PieceMarker(square);
        }
        if (empty > 0)
            result += std::to_string(empty);
        if (y > 0)
            result += '/';
    }
    return result;
}

std::string TChessPosition::ToFENString() const
{
    std::string result = BoardToString();
    result += ' ';
    result += SideColorToChar(FSide);
    result += ' ';
    std::string castling;
    // Player 0 before player 1 and king side before queen side yields the usual order "KQkq".
    for (int player = 0; player < 2; ++player)
        for (TCastlePiece rook : {caKingRook, caQueenRook}) {
            const std::int8_t square = FCastles[static_cast<std::size_t>(player * 3 + rook)];
            if (square == 0)
                continue;
            // X-FEN: K / Q only for the outermost own rook on its side, which is what the
            // reader takes them for; the file letter for any rook inside it.
            char letter = rook == caKingRook ? 'K' : 'Q';
            // With the king on e1 and rooks on f1 and h1, a right of the f1 rook is written "F",
            // since "K" would be read back as h1. With FCastleIdAsCoordinate set, even the
            // outermost rook gets its file letter.
            if (FCastleIdAsCoordinate || !IsOutermostRook(player, square, rook == caKingRook))
                letter = static_cast<char>('A' + Column(square));
            castling += player == 0 ? letter
                                    : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        }
    result += castling.empty() ? std::string("-") : castling;
    result += ' ';
    result += FEnPassant == 0 ? std::string("-") : FBoard->SquareToString(FEnPassant);
    // Written as checks left to give: 0 and 1 given become "3+2", which ReadCheckCounters turns
    // back into 0 and 1.
    if (CountsChecks())
        result += ' ' + std::to_string(3 - FChecksGiven[0]) + '+' + std::to_string(3 - FChecksGiven[1]);
    // Two plies make one move, so plies 0 and 1 are both move 1; the side field tells them apart.
    result += ' ' + std::to_string(FLongDraw) + ' ' + std::to_string(FMoveIndex / 2 + 1);
    return result;
}

bool TChessPosition::IsOutermostRook(int APlayer, std::int64_t ASquare, bool AKingSide) const
{
    const std::int8_t rook = APlayer == 0 ? cRook : static_cast<std::int8_t>(-cRook);
    std::int64_t      x = 0, y = 0;
    FBoard->IToXY(ASquare, x, y);
    const TSquares& squares = FBoard->Squares();
    // Searches only from the rook outwards, on its own row. For a rook on the edge the range is
    // empty and the answer is true; rooks between it and the king do not matter.
    const std::int64_t first = AKingSide ? x + 1 : 0;
    const std::int64_t last  = AKingSide ? FBoard->SqX() : x - 1;
    for (std::int64_t column = first; column <= last; ++column)
        if (squares[static_cast<std::size_t>(FBoard->XYToI(column, y))] == rook)
            return false;
    return true;
}
}  // namespace app
