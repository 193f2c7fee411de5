/*
 * Keeps a shogi position consistent while moves are made and taken back: board, hands, per-side
 * square sets, king squares and hash change together. UpdateRules derives the rules and sets from
 * the board, and from then on DoMove and RevertMove maintain them by toggling single squares.
 * MakeRevertableMove saves just the hash and the draw counter; RevertMove rebuilds the rest from
 * the move, so moves must be taken back in reverse order with the same TMove. Promotion questions
 * are answered from the rules and the distance to the far rank, and move text is forwarded.
 */
#include "variants/uShogiPosition.h"

#include <cctype>

#include "support/uErrors.h"
#include "variants/uShogiMoveText.h"
#include "variants/uShogiPositionHash.h"

namespace app {
TShogiPosition::TShogiPosition() : FShogiHash(&ShogiPositionHash()) { }

void TShogiPosition::Assign(const TPosition& ASource)
{
    // Comes first because UpdateRules in the else branch reads the board copied here.
    inherited::Assign(ASource);
    const auto* source = dynamic_cast<const TShogiPosition*>(&ASource);
    if (source != nullptr) {
        FHands      = source->FHands;
        FRules      = source->FRules;
        FOccupied   = source->FOccupied;
        FKingSquare = source->FKingSquare;
        FPawns      = source->FPawns;
    } else {
        // Another kind of position has no shogi hands to copy, so they start empty and the sets
        // are worked out from the board.
        FHands.Clear();
        UpdateRules();
    }
}

std::unique_ptr<TPosition> TShogiPosition::Clone() const
{
    auto result = std::make_unique<TShogiPosition>();
    // Copies through Assign, so a new field has to be added there to survive cloning.
    result->Assign(*this);
    return result;
}

void TShogiPosition::UpdateRules()
{
    FRules       = TShogiRules::ForBoard(FBoard->SqXC(), FBoard->SqYC());
    // The sets must be empty before the loop: Toggle adds a square that is absent but would remove
    // one left from an earlier board.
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
        if (ShogiKind(piece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side)].Toggle(square);
        // Square 0 stands for "no king yet", so with several kings of one side the first in
        // UsedSquares order is kept.
        if (ShogiKind(piece) == cShogiKing && FKingSquare[static_cast<std::size_t>(side)] == 0)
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
    const std::int8_t kind = ShogiKind(APiece);
    if (kind >= cShogiKindCount)
        return "?";
    std::string text = cShogiPieceTexts[static_cast<std::size_t>(kind)];
    // Side 1 is written in lower case; a "+" is unaffected, so "+P" becomes "+p".
    if (APiece < 0)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

THash TShogiPosition::GetHash() const
{
    // Computes the key from the whole position, whereas FHash is carried along move by move in
    // DoMove.
    return FShogiHash->GetHash(*this);
}

// ---------------------------------------------------------------------------------------------
// Rules of promotion

std::int64_t TShogiPosition::DistanceToFarRank(int ASide, std::int64_t ASquare) const
{
    std::int64_t x = 0, y = 0;
    FBoard->IToXY(ASquare, x, y);
    // Side 0 advances towards higher y. On a board of nine ranks y = 6 gives 8 - 6 = 2 for side 0
    // and 6 for side 1.
    return ASide == 0 ? FBoard->SqY() - y : y;
}

bool TShogiPosition::InZone(int ASide, std::int64_t ASquare) const
{
    // Distances start at 0, so a depth of 3 covers distances 0, 1 and 2.
    return DistanceToFarRank(ASide, ASquare) < FRules.ZoneDepth;
}

bool TShogiPosition::CanPromote(int ASide, std::int8_t AKind, std::int64_t AFrom, std::int64_t ATo) const
{
    // ShogiPromoted gives 0 for a kind without a promoted form.
    if (ShogiPromoted(AKind) == 0)
        return false;
    // Here just entering the zone counts; in the other games a piece that starts in the zone may
    // also promote on leaving it.
    if (FRules.Game == sgDobutsu)
        return AKind == cShogiPawn && InZone(ASide, ATo);
    return InZone(ASide, AFrom) || InZone(ASide, ATo);
}

bool TShogiPosition::MustPromote(int ASide, std::int8_t AKind, std::int64_t ATo) const
{
    if (FRules.Game == sgDobutsu)
        return false;
    const std::int64_t distance = DistanceToFarRank(ASide, ATo);
    // A pawn or lance has no square ahead of it on the last rank, and a knight's jump of two ranks
    // leaves the board from the last two.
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
        const std::int8_t kind  = ShogiKind(piece);
        const std::int64_t count = FHands.Count(side, kind);
        // The step is indexed by the smaller count and the hand must still be unchanged: dropping
        // one of 2 pawns swaps step 1, which trades the key of 2 for that of 1.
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
            // A captured piece goes to hand in its unpromoted kind, while its square key and the
            // pawn test below use the kind it had on the board.
            const std::int8_t kind = ShogiUnpromoted(ShogiKind(captured));
            keys.SwapSquare(hash, captured, to);
            // Count is read before Add, so this step leads from the old count to the new one.
            keys.SwapHandIncrement(hash, side, kind, FHands.Count(side, kind));
            FHands.Add(side, kind);
            FOccupied[static_cast<std::size_t>(side ^ 1)].Toggle(to);
            if (ShogiKind(captured) == cShogiPawn)
                FPawns[static_cast<std::size_t>(side ^ 1)].Toggle(to);
            if (kind == cShogiKing)
                FKingSquare[static_cast<std::size_t>(side ^ 1)] = 0;
        }
        FOccupied[static_cast<std::size_t>(side)].Toggle(from);
        FOccupied[static_cast<std::size_t>(side)].Toggle(to);
        if (piece == cShogiKing || piece == -cShogiKing)
            FKingSquare[static_cast<std::size_t>(side)] = to;
        // Any kind other than mkOrdinary in this branch is the code of the promoted piece to
        // place.
        const std::int8_t placed = AMove.Kind == mkOrdinary ? piece : ShogiPiece(AMove.Kind, side);
        if (ShogiKind(piece) == cShogiPawn) {
            FPawns[static_cast<std::size_t>(side)].Toggle(from);
            // A pawn that promotes leaves the pawn set for good, so its target square is not
            // added.
            if (placed == piece)
                FPawns[static_cast<std::size_t>(side)].Toggle(to);
        }
        keys.SwapSquare(hash, piece, from);
        keys.SwapSquare(hash, placed, to);
        squares[from] = cEmptySquare;
        squares[to]   = placed;
    }
    // Counts every move, captures and drops included; RevertMove restores the saved value.
    ++FLongDraw;
    ++FMoveIndex;
    FSide = static_cast<std::uint8_t>(side ^ 1);
    keys.SwapSideToMove(hash);
    FHash = hash;
}

void TShogiPosition::MakeRevertableMove(const TMove& AMove)
{
    auto* record     = static_cast<TChessUndoRecord*>(FStack.Add());
    // Hash and counter must be stored before DoMove changes them.
    record->Hash     = FHash;
    record->LongDraw = static_cast<std::uint16_t>(FLongDraw);
    TShogiPosition::DoMove(AMove);
}

void TShogiPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const TChessUndoRecord*>(FStack.GetAndDeleteLast());
    // Thrown before anything is altered, so the position stays as it was.
    if (record == nullptr)
        throw EInvalidOperation("RevertMove without a revertable move");
    FHash     = record->Hash;
    FLongDraw = record->LongDraw;
    --FMoveIndex;
    // The side is switched back first, so below it means the player who made the move.
    FSide = static_cast<std::uint8_t>(FSide ^ 1);
    std::int8_t* squares = FBoard->Squares().data();
    const int    side    = FSide;
    if (AMove.Kind == mkDrop) {
        // No key is swapped in either branch, because the saved hash already replaced the current
        // one.
        squares[AMove.ToSquare] = cEmptySquare;
        FHands.Add(side, ShogiKind(AMove.MovingPiece));
        FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
        if (ShogiKind(AMove.MovingPiece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
        return;
    }
    squares[AMove.FromSquare] = AMove.MovingPiece;
    // CapturedPiece is 0 for a move without capture, which leaves the square empty.
    squares[AMove.ToSquare]   = AMove.CapturedPiece;
    // Toggling the same squares again undoes what DoMove did.
    FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.FromSquare);
    FOccupied[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
    if (ShogiKind(AMove.MovingPiece) == cShogiPawn) {
        FPawns[static_cast<std::size_t>(side)].Toggle(AMove.FromSquare);
        // A promotion never put the target into the pawn set, so there is nothing to take out.
        if (AMove.Kind == mkOrdinary)
            FPawns[static_cast<std::size_t>(side)].Toggle(AMove.ToSquare);
    }
    if (AMove.MovingPiece == cShogiKing || AMove.MovingPiece == -cShogiKing)
        FKingSquare[static_cast<std::size_t>(side)] = AMove.FromSquare;
    if (AMove.CapturedPiece != 0) {
        // Uses the same unpromoted kind that DoMove added, whatever stood on the board.
        FHands.Remove(side, ShogiUnpromoted(ShogiKind(AMove.CapturedPiece)));
        FOccupied[static_cast<std::size_t>(side ^ 1)].Toggle(AMove.ToSquare);
        if (ShogiKind(AMove.CapturedPiece) == cShogiPawn)
            FPawns[static_cast<std::size_t>(side ^ 1)].Toggle(AMove.ToSquare);
        if (ShogiKind(AMove.CapturedPiece) == cShogiKing)
            FKingSquare[static_cast<std::size_t>(side ^ 1)] = AMove.ToSquare;
    }
}

// ---------------------------------------------------------------------------------------------
// Move text (variants/uShogiMoveText)

std::string TShogiPosition::MoveToString(const TMove& AMove) const
{
    return ShogiMoveToString(*this, AMove);
}

std::string TShogiPosition::MoveToString(const TMove& AMove, TMoveNotation ANotation) const
{
    return ShogiMoveToString(*this, AMove, ANotation);
}

bool TShogiPosition::IsAlternativeMoveText(const TMove& AMove, const std::string& AText, TMoveNotation ANotation) const
{
    return IsAlternativeShogiMoveText(*this, AMove, AText, ANotation);
}

std::unique_ptr<TMove> TShogiPosition::StringToMove(const std::string& AMove) const
{
    return ShogiStringToMove(*this, AMove);
}
}  // namespace app
