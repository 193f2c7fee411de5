#include "variants/uShogiPosition.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"
#include "variants/uShogiPositionHash.h"

namespace app {
namespace {
std::int8_t Kind(std::int8_t APiece)
{
    return APiece < 0 ? static_cast<std::int8_t>(-APiece) : APiece;
}
std::int8_t OfSide(std::int8_t AKind, int ASide)
{
    return ASide == 0 ? AKind : static_cast<std::int8_t>(-AKind);
}
}  // namespace

TShogiPosition::TShogiPosition() : FShogiHash(&ShogiPositionHash()) { }

void TShogiPosition::Assign(const TPosition& ASource)
{
    inherited::Assign(ASource);
    const auto* source = dynamic_cast<const TShogiPosition*>(&ASource);
    if (source != nullptr) {
        FHands      = source->FHands;
        FRules      = source->FRules;
        FOccupied   = source->FOccupied;
        FKingSquare = source->FKingSquare;
        FPawns      = source->FPawns;
    } else {
        FHands.Clear();
        UpdateRules();
    }
}

std::unique_ptr<TPosition> TShogiPosition::Clone() const
{
    auto result = std::make_unique<TShogiPosition>();
    result->Assign(*this);
    return result;
}

void TShogiPosition::UpdateRules()
{
    FRules       = TShogiRules::ForBoard(FBoard->SqXC(), FBoard->SqYC());
    FOccupied    = {};
    FKingSquare  = {};
    FPawns       = {};
    const TSquares& squares = FBoard->Squares();
    for (std::int64_t i = 0; i < FBoard->UsedSquareCount(); ++i) {
        const std::int8_t square = FBoard->UsedSquares()[static_cast<std::size_t>(i)];
        const std::int8_t piece  = squares[static_cast<std::size_t>(square)];
        if (!PieceOnSquare(piece))
            continue;
        const int side = piece > 0 ? 0 : 1;
        FOccupied[static_cast<std::size_t>(side)].Toggle(square);
        if (Kind(piece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side)].Toggle(square);
        if (Kind(piece) == cShogiKing && FKingSquare[static_cast<std::size_t>(side)] == 0)
            FKingSquare[static_cast<std::size_t>(side)] = square;
    }
}

std::string TShogiPosition::SideColorToString(std::int64_t APlayerIndex) const
{
    return APlayerIndex == 0 ? "Black" : "White";
}

std::string TShogiPosition::HandsText() const { return "Pieces in Hand: " + FHands.AsString(); }

std::string TShogiPosition::PieceToString(std::int8_t APiece, TPieceLanguage ALanguage) const
{
    if (APiece == 0)
        return std::string();
    if (ALanguage != plEnglish)
        throw ENotSupportedException("Language not supported");
    const std::int8_t kind = Kind(APiece);
    if (kind >= cShogiKindCount)
        return "?";
    std::string text = cShogiPieceTexts[static_cast<std::size_t>(kind)];
    if (APiece < 0)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

THash TShogiPosition::GetHash() const
{
    return FShogiHash->GetHash(*this);
}

// ---------------------------------------------------------------------------------------------
// Rules of promotion

std::int64_t TShogiPosition::DistanceToFarRank(int ASide, std::int64_t ASquare) const
{
    std::int64_t x = 0, y = 0;
    FBoard->IToXY(ASquare, x, y);
    return ASide == 0 ? FBoard->SqY() - y : y;
}

bool TShogiPosition::InZone(int ASide, std::int64_t ASquare) const
{
    return DistanceToFarRank(ASide, ASquare) < FRules.ZoneDepth;
}

bool TShogiPosition::CanPromote(int ASide, std::int8_t AKind, std::int64_t AFrom, std::int64_t ATo) const
{
    if (ShogiPromoted(AKind) == 0)
        return false;
    if (FRules.Game == sgDobutsu)
        return AKind == cShogiPawn && InZone(ASide, ATo);
    return InZone(ASide, AFrom) || InZone(ASide, ATo);
}

bool TShogiPosition::MustPromote(int ASide, std::int8_t AKind, std::int64_t ATo) const
{
    if (FRules.Game == sgDobutsu)
        return false;
    const std::int64_t distance = DistanceToFarRank(ASide, ATo);
    return ((AKind == cShogiPawn || AKind == cShogiLance) && distance == 0) ||
           (AKind == cShogiKnight && distance <= 1);
}

// ---------------------------------------------------------------------------------------------
// Moves

void TShogiPosition::DoMove(const TMove& AMove)
{
    std::int8_t*              squares = FBoard->Squares().data();
    const TShogiPositionHash& keys    = *FShogiHash;
    const int                 side    = FSide;
    const std::int8_t         to      = AMove.ToSquare;
    const std::int8_t         piece   = AMove.MovingPiece;
    // The key is worked on in a local: the stores to the position could alias the key tables.
    THash                     hash    = FHash;
    if (AMove.Kind == mkDrop) {
        const std::int8_t kind  = Kind(piece);
        const std::int64_t count = FHands.Count(side, kind);
        keys.SwapHandIncrement(hash, side, kind, count - 1);
        FHands.Remove(side, kind);
        squares[to] = piece;
        keys.SwapSquare(hash, piece, to);
        FOccupied[static_cast<std::size_t>(side)].Toggle(to);
        if (kind == cShogiPawn)
            FPawns[static_cast<std::size_t>(side)].Toggle(to);
    } else {
        const std::int8_t from     = AMove.FromSquare;
        const std::int8_t captured = AMove.CapturedPiece;
        if (captured != 0) {
            const std::int8_t kind = ShogiUnpromoted(Kind(captured));
            keys.SwapSquare(hash, captured, to);
            keys.SwapHandIncrement(hash, side, kind, FHands.Count(side, kind));
            FHands.Add(side, kind);
            FOccupied[static_cast<std::size_t>(side ^ 1)].Toggle(to);
            if (Kind(captured) == cShogiPawn)
                FPawns[static_cast<std::size_t>(side ^ 1)].Toggle(to);
            if (kind == cShogiKing)
                FKingSquare[static_cast<std::size_t>(side ^ 1)] = 0;
        }
        FOccupied[static_cast<std::size_t>(side)].Toggle(from);
        FOccupied[static_cast<std::size_t>(side)].Toggle(to);
        if (piece == cShogiKing || piece == -cShogiKing)
            FKingSquare[static_cast<std::size_t>(side)] = to;
        const std::int8_t placed = AMove.Kind == mkOrdinary ? piece : OfSide(AMove.Kind, side);
        if (Kind(piece) == cShogiPawn) {
            FPawns[static_cast<std::size_t>(side)].Toggle(from);
            if (placed == piece)
                FPawns[static_cast<std::size_t>(side)].Toggle(to);
        }
        keys.SwapSquare(hash, piece, from);
        keys.SwapSquare(hash, placed, to);
        squares[from] = cEmptySquare;
        squares[to]   = placed;
    }
    ++FLongDraw;
    ++FMoveIndex;
    FSide = static_cast<std::uint8_t>(side ^ 1);
    keys.SwapSideToMove(hash);
    FHash = hash;
}

void TShogiPosition::MakeRevertableMove(const TMove& AMove)
{
    auto* record     = static_cast<TChessUndoRecord*>(FStack.Add());
    record->Hash     = FHash;
    record->LongDraw = static_cast<std::uint16_t>(FLongDraw);
    TShogiPosition::DoMove(AMove);
}

void TShogiPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const TChessUndoRecord*>(FStack.GetAndDeleteLast());
    if (record == nullptr)
        throw EInvalidOperation("RevertMove without a revertable move");
    FHash     = record->Hash;
    FLongDraw = record->LongDraw;
    --FMoveIndex;
    FSide = static_cast<std::uint8_t>(FSide ^ 1);
    std::int8_t* squares = FBoard->Squares().data();
    const int    side    = FSide;
    if (AMove.Kind == mkDrop) {
        squares[AMove.ToSquare] = cEmptySquare;
        FHands.Add(side, Kind(AMove.MovingPiece));
        FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
        if (Kind(AMove.MovingPiece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
        return;
    }
    squares[AMove.FromSquare] = AMove.MovingPiece;
    squares[AMove.ToSquare]   = AMove.CapturedPiece;
    FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.FromSquare);
    FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
    if (Kind(AMove.MovingPiece) == cShogiPawn) {
        FPawns[static_cast<std::size_t>(side)].Toggle(AMove.FromSquare);
        if (AMove.Kind == mkOrdinary)
            FPawns[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
    }
    if (AMove.MovingPiece == cShogiKing || AMove.MovingPiece == -cShogiKing)
        FKingSquare[static_cast<std::size_t>(side)] = AMove.FromSquare;
    if (AMove.CapturedPiece != 0) {
        FHands.Remove(side, ShogiUnpromoted(Kind(AMove.CapturedPiece)));
        FOccupied[static_cast<std::size_t>(side ^ 1)].Toggle(AMove.ToSquare);
        if (Kind(AMove.CapturedPiece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side ^ 1)].Toggle(AMove.ToSquare);
        if (Kind(AMove.CapturedPiece) == cShogiKing)
            FKingSquare[static_cast<std::size_t>(side ^ 1)] = AMove.ToSquare;
    }
}

// ---------------------------------------------------------------------------------------------
// Position strings

void TShogiPosition::ReadBoard(const std::string& ALine, std::size_t& AInLineIndex)
{
    const std::int64_t width  = FBoard->SqXC();
    const std::int64_t height = FBoard->SqYC();
    std::vector<std::int8_t> cells(static_cast<std::size_t>(width * height), cEmptySquare);
    std::int64_t row    = 0;  // from the top
    std::int64_t column = 0;
    auto endRow = [&]() {
        if (column < width)
            throw EConvertError("Row " + std::to_string(row + 1) + " too short: " + std::to_string(column) +
                                " squares, the board has " + std::to_string(width));
    };
    std::size_t i = AInLineIndex;
    while (i < ALine.size() && ALine[i] != ' ' && ALine[i] != '\t') {
        const char c = ALine[i];
        if (c == '/') {
            endRow();
            if (++row >= height)
                throw EConvertError("Too many rows: the board has " + std::to_string(height));
            column = 0;
            ++i;
            continue;
        }
        std::int64_t squares = 1;
        std::int8_t  piece   = cEmptySquare;
        const std::size_t start = i;
        if (IsClassDigit(c)) {
            squares = 0;
            while (i < ALine.size() && IsClassDigit(ALine[i])) {
                if (squares < 1000)
                    squares = squares * 10 + (ALine[i] - '0');
                ++i;
            }
            if (squares == 0)
                throw EConvertError("Row " + std::to_string(row + 1) + ": an empty run of 0 squares");
        } else {
            const bool promoted = c == '+';
            if (promoted)
                ++i;
            const char letter = i < ALine.size() ? ALine[i] : ' ';
            const char upper  = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            std::int8_t kind  = 0;
            for (std::int8_t code = cShogiPawn; code <= cShogiKing; ++code)
                if (cShogiPieceTexts[static_cast<std::size_t>(code)][0] == upper)
                    kind = code;
            if (kind != 0)
                ++i;
            const std::string written = ALine.substr(start, i - start + (kind == 0 ? 1 : 0));
            if (promoted && kind != 0)
                kind = ShogiPromoted(kind);
            if (kind == 0 || !FRules.OnBoard[static_cast<std::size_t>(kind)])
                throw EConvertError("Unknown piece '" + EchoedToken(written) + "'");
            piece = OfSide(kind, letter == upper ? 0 : 1);
        }
        if (column + squares > width)
            throw EConvertError("Row " + std::to_string(row + 1) + " too long: the board has " +
                                std::to_string(width) + " squares");
        for (std::int64_t n = 0; n < squares; ++n)
            cells[static_cast<std::size_t>(row * width + column++)] = piece;
    }
    endRow();
    if (row + 1 < height)
        throw EConvertError("Too few rows: " + std::to_string(row + 1) + ", the board has " +
                            std::to_string(height));
    TSquares& board = FBoard->Squares();
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            board[static_cast<std::size_t>(FBoard->XYToI(x, y))] =
                cells[static_cast<std::size_t>((height - 1 - y) * width + x)];
    AInLineIndex = i;
}

void TShogiPosition::FromString(const std::string& AValue)
{
    TShogiPosition scratch;
    scratch.Assign(*this);
    scratch.FHands.Clear();
    scratch.FSide      = 0;
    scratch.FMoveIndex = 0;
    scratch.FLongDraw  = 0;
    std::size_t index = 0;
    SkipBlanks(AValue, index);
    if (index >= AValue.size())
        throw EConvertError("Empty position string");
    scratch.ReadBoard(AValue, index);
    scratch.UpdateRules();
    SkipBlanks(AValue, index);
    if (index < AValue.size()) {
        scratch.ReadSide(AValue, index);
        SkipBlanks(AValue, index);
    }
    if (index < AValue.size()) {
        scratch.FHands.ReadFromString(AValue, index, scratch.FRules);
        SkipBlanks(AValue, index);
    }
    if (index < AValue.size()) {
        if (!IsClassDigit(AValue[index]))
            throw EConvertError("Move number expected but '" + EchoedToken(AValue.substr(index)) + "' found");
        scratch.ReadMoveNumber(AValue, index);
    }
    scratch.InitializeHash();
    Assign(scratch);
    FStack.Clear();
}

std::string TShogiPosition::ToFENString() const
{
    return BoardToString() + ' ' + SideColorToChar(FSide) + ' ' + FHands.AsString() + ' ' +
           std::to_string(static_cast<std::int64_t>(FMoveIndex) + 1);
}

void TShogiPosition::ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex)
{
    if (AInLineIndex >= ALine.size() || !IsClassDigit(ALine[AInLineIndex]))
        return;
    // USI counts plies: the first move is number 1. A number whose parity contradicts the
    // side to move is taken as given, as GUIs disagree on it.
    const std::int64_t number = ReadTextNumber(ALine, AInLineIndex);
    if (number <= 0 || number - 1 > INT32_MAX)
        throw EConvertError("Game offset out of range");
    FMoveIndex = static_cast<std::int32_t>(number - 1);
}

// ---------------------------------------------------------------------------------------------
// Move text

std::string TShogiPosition::MoveToString(const TMove& AMove) const
{
    if (AMove.MovingPiece == 0)
        return "--";
    if (AMove.Kind == mkDrop)
        return std::string(cShogiPieceTexts[static_cast<std::size_t>(Kind(AMove.MovingPiece))]) + "*" +
               FBoard->SquareToString(AMove.ToSquare);
    return FBoard->SquareToString(AMove.FromSquare) + FBoard->SquareToString(AMove.ToSquare) +
           (IsPromotion(AMove.Kind) ? "+" : "");
}

std::string TShogiPosition::XBoardSquare(std::int64_t ASquare) const
{
    std::int64_t x = 0, y = 0;
    FBoard->IToXY(ASquare, x, y);
    return static_cast<char>('a' + x) + std::to_string(y + 1);
}

std::string TShogiPosition::MoveToString(const TMove& AMove, TMoveNotation ANotation) const
{
    if (ANotation != mnWinBoard || AMove.MovingPiece == 0)
        return MoveToString(AMove);
    if (AMove.Kind == mkDrop)
        return std::string(cShogiPieceTexts[static_cast<std::size_t>(Kind(AMove.MovingPiece))]) + "@" +
               XBoardSquare(AMove.ToSquare);
    return XBoardSquare(AMove.FromSquare) + XBoardSquare(AMove.ToSquare) + (IsPromotion(AMove.Kind) ? "+" : "");
}

bool TShogiPosition::IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const
{
    if (AMove.Kind == mkDrop && ANotation != mnWinBoard) {
        std::string text = MoveToString(AMove);
        text[1]          = '@';
        return SameText(text, AText);
    }
    // xboard marks a promotion it was offered and declined with "=".
    return ANotation == mnWinBoard && AMove.Kind == mkOrdinary && SameText(MoveToString(AMove, mnWinBoard) + "=", AText);
}

std::unique_ptr<TMove> TShogiPosition::StringToMove(const std::string& AMove) const
{
    auto fail = [&AMove](const char* AWhat) {
        throw EConvertError("Move '" + EchoedToken(AMove) + "': " + AWhat);
    };
    auto move = std::make_unique<TMove>();
    std::memset(move.get(), 0, sizeof(TMove));
    const TSquares& squares = FBoard->Squares();
    std::size_t     index   = 0;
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
            if (index == digits || x >= FBoard->SqXC() || y < 1 || y > FBoard->SqYC())
                fail("no square of the board");
            return static_cast<std::int8_t>(FBoard->XYToI(x, y - 1));
        }
        try {
            return static_cast<std::int8_t>(FBoard->StringToSquare(AMove, index));
        } catch (const EConvertError&) {
            fail("no square of the board");
        }
        return 0;
    };
    if (AMove.size() >= 2 && (AMove[1] == '*' || AMove[1] == '@')) {
        const char  upper = static_cast<char>(std::toupper(static_cast<unsigned char>(AMove[0])));
        std::int8_t kind  = 0;
        for (std::int8_t code = cShogiPawn; code < cShogiKing; ++code)
            if (cShogiPieceTexts[static_cast<std::size_t>(code)][0] == upper)
                kind = code;
        if (kind == 0 || FRules.HandCapacity[static_cast<std::size_t>(kind)] == 0)
            fail("no piece that can be dropped");
        if (FHands.Count(FSide, kind) <= 0)
            fail("drops a piece not in hand");
        index = 2;
        const std::int8_t to = readSquare();
        if (index != AMove.size())
            fail("unexpected text after the square");
        if (squares[static_cast<std::size_t>(to)] != cEmptySquare)
            fail("drops onto an occupied square");
        move->FromSquare  = to;
        move->ToSquare    = to;
        move->MovingPiece = OfSide(kind, FSide);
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
        ++index;  // xboard's declined promotion
    }
    if (index != AMove.size())
        fail("unexpected text after the squares");
    const std::int8_t piece = squares[static_cast<std::size_t>(from)];
    if (piece == cEmptySquare)
        fail("the first square is empty");
    if ((piece > 0) != (FSide == 0))
        fail("the first square holds a piece of the opponent");
    const std::int8_t captured = squares[static_cast<std::size_t>(to)];
    if (captured != cEmptySquare && (captured > 0) == (piece > 0))
        fail("the second square holds an own piece");
    const std::int8_t kind = Kind(piece);
    if (plus && !CanPromote(FSide, kind, from, to))
        fail("'+' where the piece cannot promote");
    if (!plus && MustPromote(FSide, kind, to))
        fail("the piece must promote there: '+' missing");
    move->FromSquare    = from;
    move->ToSquare      = to;
    move->MovingPiece   = piece;
    move->CapturedPiece = captured;
    move->Kind          = plus ? ShogiPromoted(kind) : static_cast<std::int8_t>(mkOrdinary);
    return move;
}
}  // namespace app
