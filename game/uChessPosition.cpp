#include "game/uChessPosition.h"

#include <cctype>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <optional>

#include "game/uChessGeometry.h"
#include "game/uChessPositionHash.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
namespace {
constexpr std::size_t cMaxBoardRows    = 32;
constexpr std::size_t cMaxBoardColumns = 24;  // the first row may hold 23 squares
constexpr std::int64_t cFirstRowWidth  = 23;

// Castling rights and en-passant files are board letters only: "_" is a letter to the shared
// classes but names no file, and a field of it must be refused, not skipped.
bool IsFileLetter(char AChar)
{
    return (AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z');
}
// Characters that end a move text after its squares.
bool IsMoveTextEnd(const std::string& AText, std::size_t AIndex)
{
    if (AIndex >= AText.size())
        return true;
    const char c = AText[AIndex];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r')
        return true;
    // No-break space: Latin-1 0xA0 or UTF-8 C2 A0.
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0xA0 ||
           (byte == 0xC2 && AIndex + 1 < AText.size() && static_cast<unsigned char>(AText[AIndex + 1]) == 0xA0);
}
std::string ReplaceFirstArgument(const std::string& AFormat, const std::string& AValue)
{
    std::string result = AFormat;
    const auto  at     = result.find("%1");
    if (at != std::string::npos)
        result.replace(at, 2, EchoedToken(AValue));
    return result;
}
}  // namespace

TChessPosition::TChessPosition()
    : FBoard(std::make_unique<TChessBoard>()), FHashTable(&ChessPositionHash())
{
    FStack.SetItemSize(sizeof(TChessUndoRecord));
}

TChessPosition::~TChessPosition() = default;

void TChessPosition::SetBoard(std::unique_ptr<TChessBoard> ABoard)
{
    FBoard      = std::move(ABoard);
    FBitsState  = bsStale;
}

std::int64_t TChessPosition::Column(std::int64_t ASquare) const
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    FBoard->IToXY(ASquare, x, y);
    return x;
}

void TChessPosition::Assign(const TPosition& ASource)
{
    inherited::Assign(ASource);
    const auto* source = dynamic_cast<const TChessPosition*>(&ASource);
    if (source == nullptr)
        return;
    FUseCastleStrings     = source->FUseCastleStrings;
    FCastleIdAsCoordinate = source->FCastleIdAsCoordinate;
    if (!FBoard)
        FBoard = std::make_unique<TChessBoard>();
    FBoard->SetSymmetryType(source->FBoard->SymmetryType());
    FBoard->SetNotation(source->FBoard->Notation());
    if (source->FBoard->SqXC() > 0)
        FBoard->SetSize(source->FBoard->SqXC(), source->FBoard->SqYC());
    FBoard->Squares() = source->FBoard->Squares();
    FCapturedPieces = source->FCapturedPieces;
    FCastles        = source->FCastles;
    FEnPassant      = source->FEnPassant;
    FChecksGiven    = source->FChecksGiven;
    FCastling       = source->FCastling;
    FRoyalKing      = source->FRoyalKing;
    FBitsState      = bsStale;
    FStack.Clear();
}

std::unique_ptr<TPosition> TChessPosition::Clone() const
{
    auto result = std::make_unique<TChessPosition>();
    result->Assign(*this);
    return result;
}

std::string TChessPosition::SideColorToString(std::int64_t APlayerIndex) const
{
    return APlayerIndex == 0 ? "White" : "Black";
}

std::string TChessPosition::HandsText() const
{
    return "Captured Pieces: " + FCapturedPieces.AsString();
}

std::string TChessPosition::PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const
{
    if (APiece == 0)
        return std::string();
    if (APiece < -cKing || APiece > cKing)
        return ALanguage == plUnicode ? std::string() : std::string("?");
    if (ALanguage == plUnicode)
        return cPieceFigurines[static_cast<std::size_t>(APiece + 6)];
    const char letter = cPieceLetters[ALanguage][static_cast<std::size_t>((APiece < 0 ? -APiece : APiece) - 1)];
    return std::string(1, APiece < 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter);
}

THash TChessPosition::GetHash() const
{
    return FHashTable->GetHash(*this);
}

// ---------------------------------------------------------------------------------------------
// Moves

inline __attribute__((always_inline)) void TChessPosition::UpdateOpponentCastles(std::int8_t AToSquare, int AOpponent)
{
    if (FCastles[static_cast<std::size_t>(AOpponent * 3 + caKingRook)] == AToSquare)
        ClearCastleRight(AOpponent, caKingSide);
    if (FCastles[static_cast<std::size_t>(AOpponent * 3 + caQueenRook)] == AToSquare)
        ClearCastleRight(AOpponent, caQueenSide);
}

const TChessBits* TChessPosition::BuildBits()
{
    FBitsState = bsNone;
    if (!FBoard || FBoard->SqXC() != 8 || FBoard->SqYC() != 8 || FBoard->SqXC2() != cBitBoardStride)
        return nullptr;
    const std::int8_t* squares = FBoard->Squares().data();
    FBits                      = {};
    for (int bit = 0; bit < 64; ++bit) {
        const std::int8_t cell = squares[BitSquare(bit)];
        if (cell == cEmptySquare)
            continue;
        if (cell < -cKing || cell > cKing)
            return nullptr;
        FBits.Toggle(BitSquare(bit), cell);
    }
    FBitsState = bsValid;
    return &FBits;
}

void TChessPosition::DoMove(const TMove& AMove)
{
    if (FBitsState == bsValid)
        ToggleMoveBits(AMove);
    std::int8_t* squares  = FBoard->Squares().data();
    const TChessPositionHash& keys = *FHashTable;
    const int         side     = FSide;
    const std::int8_t from     = AMove.FromSquare;
    const std::int8_t to       = AMove.ToSquare;
    const std::int8_t piece    = AMove.MovingPiece;
    const std::int8_t captured = AMove.CapturedPiece;

    if (FEnPassant != 0) {
        keys.SwapEnPassant(FHash, Column(FEnPassant));
        FEnPassant = 0;
    }
    if (captured != 0) {
        keys.SwapSquare(FHash, captured, to);
        FCapturedPieces.Add(side, captured);
    }
    std::uint64_t castles = 0;
    std::memcpy(&castles, FCastles.data(), sizeof(FCastles));
    switch (AMove.Kind) {
    case mkOrdinary:
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        if (castles != 0) {
            const std::int8_t kind = piece < 0 ? static_cast<std::int8_t>(-piece) : piece;
            if (kind == cRook) {
                if (FCastles[static_cast<std::size_t>(side * 3 + caKingRook)] == from)
                    ClearCastleRight(side, caKingSide);
                if (FCastles[static_cast<std::size_t>(side * 3 + caQueenRook)] == from)
                    ClearCastleRight(side, caQueenSide);
            } else if (kind == cKing && FCastles[static_cast<std::size_t>(side * 3 + caKing)] == from) {
                ClearCastleRight(side, caKingSide);
                ClearCastleRight(side, caQueenSide);
            }
            UpdateOpponentCastles(to, side ^ 1);
        }
        break;
    case mkDrop:
        squares[to] = piece;
        keys.SwapSquare(FHash, piece, to);
        FCapturedPieces.Remove(side, piece);
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle: {
        const auto [rookFrom, rookTo] = CastlingRook(AMove);
        const std::int8_t rook   = side == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        squares[from] = cEmptySquare;
        keys.SwapSquare(FHash, piece, from);
        squares[rookFrom] = cEmptySquare;
        squares[rookTo]   = rook;
        keys.SwapMove(FHash, rook, rookFrom, rookTo);
        squares[to] = piece;
        keys.SwapSquare(FHash, piece, to);
        ClearCastleRight(side, caKingSide);
        ClearCastleRight(side, caQueenSide);
        break;
    }
    case mkEnPassant: {
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        FCapturedPieces.Add(side, cPawn);
        const std::int64_t stride  = FBoard->SqXC2();
        const std::int64_t victim  = from < to ? to - stride : to + stride;
        keys.SwapSquare(FHash, squares[victim], victim);
        squares[victim] = cEmptySquare;
        break;
    }
    case mkDoubleStep: {
        squares[to]   = piece;
        squares[from] = cEmptySquare;
        keys.SwapMove(FHash, piece, from, to);
        const auto opponentPawn = static_cast<std::int8_t>(-piece);
        if (squares[to - 1] == opponentPawn || squares[to + 1] == opponentPawn) {
            FEnPassant = static_cast<std::int8_t>((from + to) / 2);
            keys.SwapEnPassant(FHash, Column(FEnPassant));
        }
        break;
    }
    default: {  // promotion
        const auto promoted = static_cast<std::int8_t>(piece < 0 ? -AMove.Kind : AMove.Kind);
        keys.SwapSquare(FHash, piece, from);
        squares[to] = promoted;
        keys.SwapSquare(FHash, promoted, to);
        squares[from] = cEmptySquare;
        if (castles != 0)
            UpdateOpponentCastles(to, side ^ 1);
        break;
    }
    }
    if (piece == cPawn || piece == -cPawn || captured != 0)
        FLongDraw = 0;
    else
        FLongDraw += FLongDraw < UINT16_MAX;  // stays what the reader takes
    ++FMoveIndex;
    FSide = static_cast<std::uint8_t>(side ^ 1);
    keys.SwapSideToMove(FHash);
}

void TChessPosition::MakeRevertableMove(const TMove& AMove)
{
    auto* record      = static_cast<TChessUndoRecord*>(FStack.Add());
    record->Hash      = FHash;
    record->Castles   = FCastles;
    record->EnPassant   = FEnPassant;
    record->ChecksGiven = FChecksGiven;
    record->LongDraw    = static_cast<std::uint16_t>(FLongDraw);
    DoMove(AMove);
}

void TChessPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const TChessUndoRecord*>(FStack.GetAndDeleteLast());
    if (record == nullptr)
        throw EInvalidOperation("RevertMove without a revertable move");
    FHash      = record->Hash;
    FCastles   = record->Castles;
    FEnPassant   = record->EnPassant;
    FChecksGiven = record->ChecksGiven;
    FLongDraw    = record->LongDraw;
    --FMoveIndex;
    FSide = static_cast<std::uint8_t>(FSide ^ 1);

    std::int8_t*      squares  = FBoard->Squares().data();
    const int         side     = FSide;
    const std::int8_t from     = AMove.FromSquare;
    const std::int8_t to       = AMove.ToSquare;
    const std::int8_t piece    = AMove.MovingPiece;
    const std::int8_t captured = AMove.CapturedPiece;
    switch (AMove.Kind) {
    case mkDrop:
        squares[to] = cEmptySquare;
        FCapturedPieces.Add(side, piece);
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle: {
        const auto [rookFrom, rookTo] = CastlingRook(AMove);
        squares[to]       = cEmptySquare;
        squares[rookTo]   = cEmptySquare;
        squares[rookFrom] = side == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        squares[from]     = piece;
        break;
    }
    case mkEnPassant: {
        squares[from] = piece;
        squares[to]   = cEmptySquare;
        const std::int64_t stride = FBoard->SqXC2();
        squares[from < to ? to - stride : to + stride] = static_cast<std::int8_t>(-piece);
        FCapturedPieces.Remove(side, cPawn);
        break;
    }
    case mkDoubleStep:
        squares[from] = piece;
        squares[to]   = cEmptySquare;
        break;
    default:  // ordinary moves and promotions
        squares[from] = piece;
        squares[to]   = captured;
        break;
    }
    if (captured != 0)
        FCapturedPieces.Remove(side, captured);
    if (FBitsState == bsValid)
        ToggleMoveBits(AMove);
}

// ---------------------------------------------------------------------------------------------
// Position strings

void TChessPosition::FromString(const std::string& AValue)
{
    FStack.Clear();
    std::size_t index = 0;
    FENStrToPos(AValue, index);
    if (!FCastling)
        FCastles = {};
    RefuseUnreachable();
}

void TChessPosition::FENStrToPos(const std::string& ALine, std::size_t& AInLineIndex)
{
    FBitsState = bsStale;
    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        throw EConvertError("Empty position string");
    // Fields missing at the end take their empty values: a GUI that sends a short position
    // string must not inherit the previous game's state.
    FSide      = 0;
    FMoveIndex = 0;
    FCastles   = {};
    FEnPassant = 0;
    FLongDraw  = 0;
    FChecksGiven = {};
    FCapturedPieces.Clear();

    ReadBoard(ALine, AInLineIndex);
    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    ReadSide(ALine, AInLineIndex);

    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    const char castling = ALine[AInLineIndex];
    if (!IsFileLetter(castling)) {
        if (castling != '-')
            throw EParseError({"-", "letter"}, std::string(1, castling));
        ++AInLineIndex;
    } else {
        FCastles[caKing]     = static_cast<std::int8_t>(FBoard->FindKingPos(0));
        FCastles[3 + caKing] = static_cast<std::int8_t>(FBoard->FindKingPos(1));
        const TSquares& squares = FBoard->Squares();
        while (AInLineIndex < ALine.size() && IsFileLetter(ALine[AInLineIndex])) {
            const char letter = ALine[AInLineIndex++];
            const int  player = (letter >= 'a' && letter <= 'z') ? 1 : 0;
            const char upper  = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            const std::int8_t  rook = player == 0 ? cRook : static_cast<std::int8_t>(-cRook);
            const std::int8_t  king = FCastles[static_cast<std::size_t>(player * 3 + caKing)];
            // The rook stands on the king's row, as AutoInitializeCastles finds it (racing
            // kings' kings start on the second row); without a king, on the back row.
            std::int64_t kingX = 0, kingY = 0;
            FBoard->IToXY(king, kingX, kingY);
            const bool         kingOnRow = king != 0;
            const std::int64_t row       = kingOnRow ? kingY : (player == 1 ? FBoard->SqY() : 0);
            std::int64_t column = upper - 'A';
            if (upper == 'K' || upper == 'Q') {
                // X-FEN: the outermost own rook on that side of the king, wherever it stands.
                const bool         kingSide = upper == 'K';
                const std::int64_t edge     = kingSide ? FBoard->SqX() : 0;
                const std::int64_t step     = kingSide ? -1 : 1;
                const std::int64_t end      = kingOnRow ? kingX : edge + step * (FBoard->SqX() + 1);
                column = -1;
                for (std::int64_t x = edge; x != end && column < 0; x += step)
                    if (squares[static_cast<std::size_t>(FBoard->XYToI(x, row))] == rook)
                        column = x;
            }
            if (column < 0 || column > FBoard->SqX())
                continue;  // a file letter beyond the board names no rook
            const std::int64_t square = FBoard->XYToI(column, row);
            if (squares[static_cast<std::size_t>(square)] != rook)
                continue;
            FCastles[static_cast<std::size_t>(player * 3 + (square < king ? caQueenRook : caKingRook))] =
                static_cast<std::int8_t>(square);
        }
    }

    SkipBlanks(ALine, AInLineIndex);
    if (AInLineIndex >= ALine.size())
        return;
    const char enPassant = ALine[AInLineIndex];
    if (enPassant == '-') {
        FEnPassant = 0;
        ++AInLineIndex;
    } else {
        if (!IsFileLetter(enPassant))
            throw EParseError({"En passant square"}, std::string(1, enPassant));
        if (AInLineIndex + 1 >= ALine.size())
            return;
        const std::size_t  start  = AInLineIndex;
        const std::int64_t square = FBoard->StringToSquare(ALine, AInLineIndex);
        // Only a pawn of the side that has just moved can have passed the square: on the third
        // row from the side to move's far edge. Elsewhere no capture could follow it.
        std::int64_t x = 0, y = 0;
        FBoard->IToXY(square, x, y);
        const std::int64_t row = FSide == 0 ? FBoard->SqY() - 2 : 2;
        if (y != row)
            throw EConvertError("En passant square " + EchoedToken(ALine.substr(start, AInLineIndex - start)) +
                                " not on rank " + std::to_string(row + 1));
        FEnPassant = static_cast<std::int8_t>(square);
    }

    SkipBlanks(ALine, AInLineIndex);
    ReadCheckCounters(ALine, AInLineIndex);
    if (AInLineIndex < ALine.size() && IsClassDigit(ALine[AInLineIndex])) {
        const std::size_t  start = AInLineIndex;
        const std::int64_t clock = ReadTextNumber(ALine, AInLineIndex);
        // The undo record keeps 16 bits of the clock: a larger clock would not come back
        // from a revert as it was read.
        if (clock > UINT16_MAX)
            throw EConvertError("Half-move clock " + ALine.substr(start, AInLineIndex - start) +
                                " out of range");
        FLongDraw = static_cast<std::uint32_t>(clock);
        ++AInLineIndex;
    }
    SkipBlanks(ALine, AInLineIndex);
    ReadMoveNumber(ALine, AInLineIndex);
    SkipBlanks(ALine, AInLineIndex);
    ReadCheckCounters(ALine, AInLineIndex);
}

void TChessPosition::ReadCheckCounters(const std::string& ALine, std::size_t& AInLineIndex)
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
    const std::string counts = given ? field.substr(1) : field;
    if (counts.size() != 3 || !IsClassDigit(counts[0]) || counts[1] != '+' || !IsClassDigit(counts[2]))
        throw EConvertError("Check counter " + EchoedToken(field) + " malformed: W+B or +W+B expected");
    std::array<std::uint8_t, 2> checks{};
    for (std::size_t player = 0; player < 2; ++player) {
        const int count = counts[player * 2] - '0';
        if (count > 3)
            throw EConvertError("Check counter " + EchoedToken(field) + " out of range: 0 to 3 checks");
        checks[player] = static_cast<std::uint8_t>(given ? count : 3 - count);
    }
    FChecksGiven = checks;
    AInLineIndex = end;
    SkipBlanks(ALine, AInLineIndex);
}

bool TChessPosition::InCheck(int ASide)
{
    if (const TChessBits* bits = Bits()) {
        // Three-check asks after every move: the bit sets answer in a few table lookups.
        const std::uint64_t kings = bits->Pieces(ASide, cKing);
        if (kings == 0)
            return false;
        const auto          king     = static_cast<std::size_t>(__builtin_ctzll(kings));
        const int           them     = ASide ^ 1;
        const std::uint64_t occupied = bits->Occupied();
        const std::uint64_t queens   = bits->Pieces(them, cQueen);
        const TSliderAttacks& sliders = SliderAttacks();
        return (cBitTables.PawnAttacks[static_cast<std::size_t>(ASide)][king] & bits->Pieces(them, cPawn)) != 0 ||
               (cBitGeometry.Knight[king] & bits->Pieces(them, cKnight)) != 0 ||
               (cBitGeometry.King[king] & bits->Pieces(them, cKing)) != 0 ||
               (sliders.Bishop(static_cast<int>(king), occupied) & (bits->Pieces(them, cBishop) | queens)) != 0 ||
               (sliders.Rook(static_cast<int>(king), occupied) & (bits->Pieces(them, cRook) | queens)) != 0;
    }
    const std::int64_t king = FBoard->FindKingPos(ASide);
    if (king == 0)
        return false;
    const auto stride = static_cast<int>(FBoard->SqXC2());
    return Attacked(FBoard->Squares().data(), static_cast<int>(king),
                    stride == cBitBoardStride ? cDirections8[static_cast<std::size_t>(ASide)] : DirectionTable(stride, ASide),
                    TSides(ASide));
}

void TChessPosition::RefuseUnreachable()
{
    if (!FRoyalKing)
        return;
    const TSquares& squares = FBoard->Squares();
    for (int player = 0; player < 2; ++player) {
        const std::int8_t king  = player == 0 ? cKing : static_cast<std::int8_t>(-cKing);
        int               count = 0;
        for (std::int64_t i = 0; i < FBoard->UsedSquareCount(); ++i)
            count += squares[static_cast<std::size_t>(FBoard->UsedSquares()[static_cast<std::size_t>(i)])] == king;
        if (count > 1)
            throw EConvertError(SideColorToString(player) + " has " + std::to_string(count) + " kings");
    }
    const int opponent = FSide ^ 1;
    if (InCheck(opponent))
        throw EConvertError(SideColorToString(opponent) + " is in check with " + SideColorToString(FSide) + " to move");
}

void TChessPosition::ReadSide(const std::string& ALine, std::size_t& AInLineIndex)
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
    FSide      = side;
    FMoveIndex = side;
}

void TChessPosition::ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex)
{
    if (AInLineIndex >= ALine.size() || !IsClassDigit(ALine[AInLineIndex]))
        return;
    const std::int64_t number = ReadTextNumber(ALine, AInLineIndex);
    // The ply number is a signed 32-bit value; a move number beyond it is as wrong as 0.
    if (number <= 0 || FMoveIndex + 2 * number - 2 > INT32_MAX)
        throw EConvertError("Game offset out of range");
    FMoveIndex += static_cast<std::int32_t>(2 * number - 2);
}

void TChessPosition::ReadCapturedPieces(const std::string& ALine, std::size_t& AInLineIndex)
{
    FCapturedPieces.ReadFromString(*this, ALine, AInLineIndex);
}

void TChessPosition::ReadBoard(const std::string& ALine, std::size_t& AInLineIndex)
{
    FBitsState = bsStale;
    std::int8_t grid[cMaxBoardRows][cMaxBoardColumns] = {};
    std::int64_t width  = cFirstRowWidth;
    std::size_t  row    = 0;
    std::int64_t column = 0;
    auto store = [&](std::int8_t ACell) {
        if (column < width && column < static_cast<std::int64_t>(cMaxBoardColumns))
            grid[row][column] = ACell;
        ++column;
    };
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
            column += ReadTextNumber(ALine, AInLineIndex);
        } else if (c == '/') {
            checkRow();
            if (row == 0)
                width = column;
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
            const std::size_t close = ALine.find(']', AInLineIndex + 1);
            const std::string pocket =
                ALine.substr(AInLineIndex + 1, close == std::string::npos ? std::string::npos
                                                                          : close - AInLineIndex - 1);
            std::size_t pocketIndex = 0;
            ReadCapturedPieces(pocket, pocketIndex);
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
    const std::int64_t rows = static_cast<std::int64_t>(row) + 1;
    if (rows < 2)
        throw EConvertError("Less that 2 rows");
    FBoard->SetSize(width, rows);
    TSquares& squares = FBoard->Squares();
    for (std::int64_t y = 0; y < rows; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            squares[static_cast<std::size_t>(FBoard->XYToI(x, y))] =
                grid[static_cast<std::size_t>(rows - 1 - y)][static_cast<std::size_t>(x)];
}

std::string TChessPosition::BoardToString() const
{
    std::string     result;
    const TSquares& squares = FBoard->Squares();
    for (std::int64_t y = FBoard->SqY(); y >= 0; --y) {
        int empty = 0;
        for (std::int64_t x = 0; x <= FBoard->SqX(); ++x) {
            const std::int64_t square = FBoard->XYToI(x, y);
            const std::int8_t  cell   = squares[static_cast<std::size_t>(square)];
            if (cell == cEmptySquare) {
                ++empty;
                continue;
            }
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
    for (int player = 0; player < 2; ++player)
        for (TCastlePiece rook : {caKingRook, caQueenRook}) {
            const std::int8_t square = FCastles[static_cast<std::size_t>(player * 3 + rook)];
            if (square == 0)
                continue;
            // X-FEN: K / Q only for the outermost own rook on its side, which is what the
            // reader takes them for; the file letter for any rook inside it.
            char letter = rook == caKingRook ? 'K' : 'Q';
            if (FCastleIdAsCoordinate || !IsOutermostRook(player, square, rook == caKingRook))
                letter = static_cast<char>('A' + Column(square));
            castling += player == 0 ? letter
                                    : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        }
    result += castling.empty() ? std::string("-") : castling;
    result += ' ';
    result += FEnPassant == 0 ? std::string("-") : FBoard->SquareToString(FEnPassant);
    if (CountsChecks())
        result += ' ' + std::to_string(3 - FChecksGiven[0]) + '+' + std::to_string(3 - FChecksGiven[1]);
    result += ' ' + std::to_string(FLongDraw) + ' ' + std::to_string(FMoveIndex / 2 + 1);
    return result;
}

bool TChessPosition::IsOutermostRook(int APlayer, std::int64_t ASquare, bool AKingSide) const
{
    const std::int8_t rook = APlayer == 0 ? cRook : static_cast<std::int8_t>(-cRook);
    std::int64_t      x = 0, y = 0;
    FBoard->IToXY(ASquare, x, y);
    const TSquares& squares = FBoard->Squares();
    const std::int64_t first = AKingSide ? x + 1 : 0;
    const std::int64_t last  = AKingSide ? FBoard->SqX() : x - 1;
    for (std::int64_t column = first; column <= last; ++column)
        if (squares[static_cast<std::size_t>(FBoard->XYToI(column, y))] == rook)
            return false;
    return true;
}

void TChessPosition::AutoInitializeCastles()
{
    ClearCastles();
    const TSquares& squares = FBoard->Squares();
    for (int player = 0; player < 2; ++player) {
        const std::int64_t king = FBoard->FindKingPos(player);
        FCastles[static_cast<std::size_t>(player * 3 + caKing)] = static_cast<std::int8_t>(king);
        if (king == 0)
            continue;
        const std::int8_t rook = player == 0 ? cRook : static_cast<std::int8_t>(-cRook);
        for (std::int64_t step : {std::int64_t(1), std::int64_t(-1)}) {
            for (std::int64_t square = king + step;
                 squares[static_cast<std::size_t>(square)] != cOffBoardSquare; square += step)
                if (squares[static_cast<std::size_t>(square)] == rook) {
                    FCastles[static_cast<std::size_t>(player * 3 + (step > 0 ? caKingRook : caQueenRook))] =
                        static_cast<std::int8_t>(square);
                    break;
                }
        }
    }
}

TPackedBoard TChessPosition::PackedBoard() const
{
    TPackedBoard    result{};
    const TSquares& squares = FBoard->Squares();
    const std::int64_t count = FBoard->UsedSquareCount() < 64 ? FBoard->UsedSquareCount() : 64;
    for (std::int64_t i = 0; i < count; ++i)
        result[static_cast<std::size_t>(i)] =
            squares[static_cast<std::size_t>(FBoard->UsedSquares()[static_cast<std::size_t>(i)])];
    return result;
}

// ---------------------------------------------------------------------------------------------
// Move text

std::string TChessPosition::MoveToString(const TMove& AMove) const
{
    if (AMove.MovingPiece == 0)
        return "--";
    if (FUseCastleStrings) {
        if (AMove.Kind == mkKingSideCastle)
            return "O-O";
        if (AMove.Kind == mkQueenSideCastle)
            return "O-O-O";
    }
    if (AMove.Kind == mkDrop) {
        const auto kind = static_cast<std::int8_t>(AMove.MovingPiece < 0 ? -AMove.MovingPiece : AMove.MovingPiece);
        return PieceToString(kind, plEnglish) + "@" + FBoard->SquareToString(AMove.ToSquare);
    }
    if (AMove.Kind == mkKingSideCastle || AMove.Kind == mkQueenSideCastle)
        return FBoard->SquareToString(AMove.FromSquare) + FBoard->SquareToString(CastlingTextTarget(AMove));
    std::string result =
        FBoard->SquareToString(AMove.FromSquare) + FBoard->SquareToString(AMove.ToSquare);
    if (IsPromotion(AMove.Kind)) {
        std::string letter = PieceToString(AMove.Kind, plEnglish);
        for (char& c : letter)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        result += letter;
    }
    return result;
}

namespace {
bool IsCastling(const TMove& AMove)
{
    return AMove.Kind == mkKingSideCastle || AMove.Kind == mkQueenSideCastle;
}

void RefuseUSI(TMoveNotation ANotation)
{
    if (ANotation == mnUSI)
        throw ENotSupportedException("Chess moves have no USI notation.");
}

bool IsCastlingText(const std::string& AMove, const char* AText)
{
    const std::size_t length = std::strlen(AText);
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
}  // namespace

std::string TChessPosition::MoveToString(const TMove& AMove, TMoveNotation ANotation) const
{
    RefuseUSI(ANotation);
    if (!IsCastling(AMove))
        return MoveToString(AMove);
    if (ANotation == mnWinBoardCastleTexts)
        return AMove.Kind == mkKingSideCastle ? "O-O" : "O-O-O";
    const std::int8_t to = ANotation == mnUCIChess960 ? CastlingRook(AMove).From : CastlingTextTarget(AMove);
    return FBoard->SquareToString(AMove.FromSquare) + FBoard->SquareToString(to);
}

bool TChessPosition::CastlingReadsAsKingStep(const TMove& AMove) const
{
    std::int64_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    FBoard->IToXY(AMove.FromSquare, fromX, fromY);
    FBoard->IToXY(AMove.ToSquare, toX, toY);
    return std::abs(toX - fromX) < 2;
}

std::int8_t TChessPosition::CastlingTextTarget(const TMove& AMove) const
{
    return CastlingReadsAsKingStep(AMove) ? CastlingRook(AMove).From : AMove.ToSquare;
}

bool TChessPosition::IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const
{
    RefuseUSI(ANotation);
    if (!IsCastling(AMove))
        return false;
    const bool        kingSide = AMove.Kind == mkKingSideCastle;
    const std::string from     = FBoard->SquareToString(AMove.FromSquare);
    return CastlingTextType(AText) == (kingSide ? caKingSide : caQueenSide)
        || SameText(AText, from + FBoard->SquareToString(CastlingRook(AMove).From))
        || (!CastlingReadsAsKingStep(AMove) && SameText(AText, from + FBoard->SquareToString(AMove.ToSquare)));
}

std::int8_t TChessPosition::CastlingDestination(bool AKingSide, std::int64_t AKing) const
{
    // The generator's column, on the king's row.
    const std::int64_t column = CastlingKingColumn(FBoard->SqXC(), AKingSide);
    std::int64_t       x = 0, y = 0;
    FBoard->IToXY(AKing, x, y);
    return static_cast<std::int8_t>(FBoard->XYToI(column, y));
}

std::unique_ptr<TMove> TChessPosition::CastlingTextToMove(const std::string& AMove) const
{
    const std::optional<TCastleType> type = CastlingTextType(AMove);
    if (!type)
        return nullptr;
    const bool kingSide = *type == caKingSide;
    const auto        base = static_cast<std::size_t>(FSide * 3);
    const std::int8_t king = FCastles[base + caKing];
    const std::int8_t rook = FCastles[base + (kingSide ? caKingRook : caQueenRook)];
    if (king == 0 || rook == 0 || !PieceOnSquare(FBoard->Squares()[static_cast<std::size_t>(king)]))
        throw EConvertError(ReplaceFirstArgument("Move %1 has no castling right", AMove));
    auto move = std::make_unique<TMove>();
    std::memset(move.get(), 0, sizeof(TMove));
    move->FromSquare  = king;
    move->ToSquare    = CastlingDestination(kingSide, king);
    move->MovingPiece = FBoard->Squares()[static_cast<std::size_t>(king)];
    move->Kind        = kingSide ? mkKingSideCastle : mkQueenSideCastle;
    return move;
}

std::unique_ptr<TMove> TChessPosition::StringToMove(const std::string& AMove) const
{
    if (auto castling = CastlingTextToMove(AMove))
        return castling;
    if (AMove.size() < 4)
        throw EConvertError(ReplaceFirstArgument("Move %1 too short", AMove));
    auto            move    = std::make_unique<TMove>();
    std::memset(move.get(), 0, sizeof(TMove));
    const TSquares& squares = FBoard->Squares();
    const auto      at      = AMove.find('@');
    if (at != std::string::npos) {
        std::size_t index = 0;
        std::int8_t piece = StringToPiece(AMove, index, false, plEnglish);
        if (piece <= 0 || piece > cKing)
            throw EConvertError(std::string("Unknown Piece ") + AMove[0]);
        if (FSide == 1)
            piece = static_cast<std::int8_t>(-piece);
        index = at + 1;
        move->ToSquare    = static_cast<std::int8_t>(FBoard->StringToSquare(AMove, index));
        move->MovingPiece = piece;
        move->Kind        = mkDrop;
        return move;
    }
    std::size_t        index = 0;
    const std::int64_t from  = FBoard->StringToSquare(AMove, index);
    const std::int64_t to    = FBoard->StringToSquare(AMove, index);
    if (!IsMoveTextEnd(AMove, index)) {
        const std::int8_t promoted = StringToPiece(AMove, index, true, plEnglish);
        move->Kind = static_cast<std::int8_t>(promoted < 0 ? -promoted : promoted);
    }
    move->FromSquare    = static_cast<std::int8_t>(from);
    move->ToSquare      = static_cast<std::int8_t>(to);
    move->CapturedPiece = squares[static_cast<std::size_t>(to)];
    move->MovingPiece   = squares[static_cast<std::size_t>(from)];
    if (!PieceOnSquare(move->MovingPiece))  // a hole holds no piece either
        throw EConvertError(ReplaceFirstArgument("First square of move %1 is empty", AMove));
    const std::int8_t kind = move->MovingPiece < 0 ? static_cast<std::int8_t>(-move->MovingPiece) : move->MovingPiece;
    const std::int64_t distance = to > from ? to - from : from - to;
    if (kind == cPawn) {
        if (distance == 2 * FBoard->SqXC2())
            move->Kind = mkDoubleStep;
        else if (to == FEnPassant && move->CapturedPiece == cEmptySquare)
            move->Kind = mkEnPassant;
    } else if (kind == cKing) {
        std::int64_t fromX, fromY, toX, toY;
        FBoard->IToXY(from, fromX, fromY);
        FBoard->IToXY(to, toX, toY);
        if (toX - fromX == 2 && fromY == toY)
            move->Kind = mkKingSideCastle;
        else if (fromX - toX == 2 && fromY == toY)
            move->Kind = mkQueenSideCastle;
        else if (fromY == toY) {
            // A castling whose destination would read as a king step (or as no move) is
            // written as the king taking its own castling rook.
            const auto base = static_cast<std::size_t>(move->MovingPiece < 0 ? 3 : 0);
            for (const bool kingSide : {true, false}) {
                const std::int8_t rook = FCastles[base + (kingSide ? caKingRook : caQueenRook)];
                if (FCastles[base + caKing] != from || rook != to)
                    continue;
                std::int64_t destinationX = 0, destinationY = 0;
                FBoard->IToXY(CastlingDestination(kingSide, from), destinationX, destinationY);
                if (std::abs(destinationX - fromX) < 2) {
                    move->Kind     = kingSide ? mkKingSideCastle : mkQueenSideCastle;
                    move->ToSquare = CastlingDestination(kingSide, from);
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
