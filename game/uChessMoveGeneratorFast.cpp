// The plain-chess fast path of TChessMoveGenerator (Evaluate off, chess's own capture and check
// rules): the same moves as the general routines, but without an attack pass over the other
// side. On 8 × 8 boards checks, pins and attacked squares come from the position's bit sets and
// the slider tables (uChessBits.h); on other boards they are found by looking outward from the
// king along the cells (uChessGeometry.h). Everything is written over local variables: byte
// stores through the board and move pointers may alias anything, so state kept in members
// would be reloaded after every store.
//
// CountMoves (perft's last ply) counts the same moves without listing them or making them, from
// the bit sets alone: pawns as whole sets, every other piece as its attack set under the check
// and pin masks.

#include "game/uChessMoveGenerator.h"

#include <emmintrin.h>
#include <optional>

#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"

namespace app {
namespace {
// The other side's pieces as the side to move's king sees them.
struct TTheirSets {
    std::uint64_t Occupied, Theirs, Diagonal, Line, Knights, Pawns, King;
    TTheirSets(const TChessBits& ABits, int AUs)
    {
        const std::uint64_t queens = ABits.ByKind[cQueen];
        Theirs   = ABits.ByColor[static_cast<std::size_t>(AUs ^ 1)];
        Occupied = ABits.ByColor[static_cast<std::size_t>(AUs)] | Theirs;
        Diagonal = Theirs & (ABits.ByKind[cBishop] | queens);
        Line     = Theirs & (ABits.ByKind[cRook] | queens);
        Knights  = Theirs & ABits.ByKind[cKnight];
        Pawns    = Theirs & ABits.ByKind[cPawn];
        King     = Theirs & ABits.ByKind[cKing];
    }
};

// Whether the other side attacks ABit while the squares of AOccupied are taken.
template <TSliderIndexing AIndexing>
inline __attribute__((always_inline)) bool AttackedFromBits(const TSliderAttacks& ASliders, const TTheirSets& ATheir,
                                                            int AUs, int ABit, std::uint64_t AOccupied)
{
    const auto b = static_cast<std::size_t>(ABit);
    // The lookups only where a slider stands on the square's lines at all.
    return ((cBitTables.PawnAttacks[static_cast<std::size_t>(AUs)][b] & ATheir.Pawns) |
            (cBitGeometry.Knight[b] & ATheir.Knights) | (cBitGeometry.King[b] & ATheir.King)) != 0 ||
           ((cBitGeometry.Diagonals[b] & ATheir.Diagonal) != 0 &&
            (ASliders.Bishop<AIndexing>(ABit, AOccupied) & ATheir.Diagonal) != 0) ||
           ((cBitGeometry.Lines[b] & ATheir.Line) != 0 && (ASliders.Rook<AIndexing>(ABit, AOccupied) & ATheir.Line) != 0);
}

// What ScanKing finds, from bit sets: checks against the king on AKing (a bit) of side AUs,
// the squares that answer the first one, and the pieces pinned to the king with their codes.
template <TSliderIndexing AIndexing>
inline __attribute__((always_inline)) void KingSafetyFromBits(const TSliderAttacks& ASliders, const TChessBits& ABits,
                                                              const TTheirSets& ATheir, int AUs, int AKing,
                                                              TKingSafety& AResult)
{
    const auto          k        = static_cast<std::size_t>(AKing);
    const std::uint64_t ours     = ABits.ByColor[static_cast<std::size_t>(AUs)];
    const std::uint64_t checkers = (cBitTables.PawnAttacks[static_cast<std::size_t>(AUs)][k] & ATheir.Pawns) |
                                   (cBitGeometry.Knight[k] & ATheir.Knights) |
                                   (ASliders.Bishop<AIndexing>(AKing, ATheir.Occupied) & ATheir.Diagonal) |
                                   (ASliders.Rook<AIndexing>(AKing, ATheir.Occupied) & ATheir.Line);
    if (checkers != 0) {
        const auto first  = static_cast<std::size_t>(__builtin_ctzll(checkers));
        AResult.Checks[0] = cBitGeometry.Square[first];
        for (std::uint64_t answers = cBitTables.Between[k][first] | (std::uint64_t(1) << first); answers != 0;
             answers &= answers - 1)
            AResult.Evasion |= SquareBit(cBitGeometry.Square[static_cast<std::size_t>(__builtin_ctzll(answers))]);
        const std::uint64_t second = checkers & (checkers - 1);
        if (second != 0)
            AResult.Checks[1] = cBitGeometry.Square[static_cast<std::size_t>(__builtin_ctzll(second))];
    }
    for (std::uint64_t snipers = (ASliders.Bishop<AIndexing>(AKing, ATheir.Theirs) & ATheir.Diagonal) |
                                 (ASliders.Rook<AIndexing>(AKing, ATheir.Theirs) & ATheir.Line);
         snipers != 0; snipers &= snipers - 1) {
        const std::uint64_t inside =
            cBitTables.Between[k][static_cast<std::size_t>(__builtin_ctzll(snipers))] & ATheir.Occupied;
        if (inside == 0 || (inside & (inside - 1)) != 0 || (inside & ours) == 0)
            continue;
        const int pinned = __builtin_ctzll(inside);
        const int dx     = (pinned & 7) - (AKing & 7);
        const int dy     = (pinned >> 3) - (AKing >> 3);
        // File 1, rank 2; the diagonals 4 and 8 as the side's own directions name them.
        const std::uint8_t code = dx == 0 ? 1 : dy == 0 ? 2 : ((dx > 0) == (dy > 0)) == (AUs == 0) ? 8 : 4;
        const std::int8_t  square = cBitGeometry.Square[static_cast<std::size_t>(pinned)];
        AResult.PinSquares[AResult.Pins] = square;
        AResult.PinCodes[AResult.Pins++] = code;
        AResult.Pinned |= SquareBit(square);
    }
}
}  // namespace

bool TChessMoveGenerator::CanGenerateFast() const
{
    return !FEvaluate && !FMustCapture && !FSelfCaptures && FMateKing;
}

void TChessMoveGenerator::GenerateFast()
{
    const TChessBits* bits = FBitRows ? FChessPosition->Bits() : nullptr;
    if (bits != nullptr) {
        const std::uint64_t kings = bits->Pieces(FChessPosition->Side(), cKing);
        if ((kings & (kings - 1)) == 0) {
            if (FSliders->Indexing() == TSliderIndexing::Pext)
                GenerateFastWith<TSliderIndexing::Pext>(bits);
            else
                GenerateFastWith<TSliderIndexing::Magic>(bits);
            return;
        }
    }
    GenerateFastWith<TSliderIndexing::Magic>(nullptr);
}

template <TSliderIndexing AIndexing>
void TChessMoveGenerator::GenerateFastWith(const TChessBits* ABits)
{
    std::int8_t* const sq    = Squares;
    const int          us    = FChessPosition->Side();
    const TOffsetA     o     = FOffsets[static_cast<std::size_t>(us)];
    const TSides       sides(us);
    const std::int8_t  ourPawn = sides.OurPawn;
    const std::int8_t* pieces  = FPieceSquares[static_cast<std::size_t>(us)].data();
    const std::int64_t count   = FPieceCount[static_cast<std::size_t>(us)];

    // The king: from the bit sets, where it was last time, or searched among the pieces.
    std::optional<TTheirSets> their;
    int king = FKingCache[static_cast<std::size_t>(us)];
    if (ABits != nullptr) {
        their.emplace(*ABits, us);
        const std::uint64_t kings = ABits->Pieces(us, cKing);
        king = kings != 0 ? cBitGeometry.Square[static_cast<std::size_t>(__builtin_ctzll(kings))] : 0;
    } else if (sq[king] != sides.OurKing) {
        king = 0;
        for (std::int64_t n = 0; n < count; ++n)
            if (sq[pieces[n]] == sides.OurKing) {
                king = pieces[n];
                break;
            }
        FKingCache[static_cast<std::size_t>(us)] = static_cast<std::int8_t>(king);
    }
    TKingSafety safety;
    if (king != 0 && ABits != nullptr)
        KingSafetyFromBits<AIndexing>(*FSliders, *ABits, *their, us, cBitGeometry.SquareBit[static_cast<std::size_t>(king)], safety);
    else if (king != 0)
        ScanKing<TPawnChecks::WithSliders>(sq, king, o, sides, safety);
    // Whether the other side attacks ASquare once the king has left its square.
    const auto attacked = [&](int ASquare) __attribute__((always_inline)) {
        if (ABits == nullptr)
            return Attacked(sq, ASquare, o, sides);
        return AttackedFromBits<AIndexing>(*FSliders, *their, us, cBitGeometry.SquareBit[static_cast<std::size_t>(ASquare)],
                                           their->Occupied & ~(std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(king)]));
    };
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {safety.Checks[0], safety.Checks[1]};
    FKingPos[static_cast<std::size_t>(us)]               = safety.Checks[0] != 0 ? static_cast<std::int8_t>(king) : 0;
    FSide                                                = us;
    Ofst                                                 = o;
    const bool        inCheck = safety.Checks[0] != 0;
    const TSquareMask evasion = safety.Evasion;

    TMoveList* list = FMoveList;
    TMove*     out  = list->AddPosition();
    const auto put  = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured, std::int8_t AKind)
                         __attribute__((always_inline)) {
        *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                       APiece, ACaptured, AKind, 0};
    };
    // Moves of pieces other than the king: in check only onto the checker or between it and the king.
    const auto add = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured, std::int8_t AKind)
                         __attribute__((always_inline)) {
        if (inCheck && !InMask(evasion, ATo))
            return;
        put(AFrom, ATo, APiece, ACaptured, AKind);
    };
    const std::uint8_t* promotion = FPromotionSquares[static_cast<std::size_t>(us)].data();
    const std::int64_t  promoteTo = FPromotePawnTo;
    const std::int8_t   enPassant = FChessPosition->EnPassant();
    const auto pawnTarget = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured)
                                __attribute__((always_inline)) {
        if (promotion[ATo] != 0) {
            for (std::int64_t kind = promoteTo; kind >= 2; --kind)
                add(AFrom, ATo, APiece, ACaptured, static_cast<std::int8_t>(kind));
        } else {
            add(AFrom, ATo, APiece, ACaptured, mkOrdinary);
        }
    };
    const auto pieceMoves = [&](std::int8_t AFrom) __attribute__((always_inline)) {
        const std::int8_t  piece = sq[AFrom];
        const std::uint8_t pin   = safety.PinOf(AFrom);
        switch (Kind(piece)) {
        case cPawn: {
            for (std::size_t d = 0; d < 2; ++d) {
                if (pin != 0 && pin != (d == 0 ? 4 : 8))
                    continue;
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if (cell == cEmptySquare) {
                    if (to != enPassant || sq[to + o[7]] != -piece)
                        continue;
                    const int victim = to + o[7];
                    if (inCheck && victim != safety.Checks[0] && !InMask(evasion, to))
                        continue;
                    if (king != 0 && EnPassantOpensRow(sq, FChessPosition->Board(), king, AFrom, victim, sides))
                        continue;
                    put(AFrom, to, piece, cEmptySquare, mkEnPassant);
                } else if (sides.IsOpponent(cell)) {
                    pawnTarget(AFrom, to, piece, cell);
                }
            }
            if (pin != 0 && pin != 1)
                break;
            const int to = AFrom + o[4];
            if (sq[to] != cEmptySquare)
                break;
            if (promotion[to] != 0) {
                pawnTarget(AFrom, to, piece, cEmptySquare);
                break;
            }
            add(AFrom, to, piece, cEmptySquare, mkOrdinary);
            if (FDoubleSquares[static_cast<std::size_t>(AFrom)] == ourPawn && sq[to + o[4]] == cEmptySquare)
                add(AFrom, to + o[4], piece, cEmptySquare, mkDoubleStep);
            break;
        }
        case cKnight:
            if (pin != 0)
                break;
            for (std::size_t d = 8; d < 16; ++d) {
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if (cell == cEmptySquare || sides.IsOpponent(cell))
                    add(AFrom, to, piece, cell, mkOrdinary);
            }
            break;
        case cBishop:
        case cRook:
        case cQueen: {
            const std::size_t first = Kind(piece) == cRook ? 4 : 0;
            const std::size_t last  = Kind(piece) == cBishop ? 3 : 7;
            for (std::size_t d = first; d <= last; ++d) {
                if (pin != 0 && pin != cPinCodeOfDirection[d])
                    continue;
                const int step = o[d];
                int       to   = AFrom + step;
                while (sq[to] == cEmptySquare) {
                    add(AFrom, to, piece, cEmptySquare, mkOrdinary);
                    to += step;
                }
                if (sides.IsOpponent(sq[to]))
                    add(AFrom, to, piece, sq[to], mkOrdinary);
            }
            break;
        }
        case cKing: {
            // Lifted, so that a square behind it on a checking line counts as attacked.
            sq[AFrom] = cEmptySquare;
            for (std::size_t d = 0; d < 8; ++d) {
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if ((cell == cEmptySquare || sides.IsOpponent(cell)) && !attacked(to))
                    put(AFrom, to, piece, cell, mkOrdinary);
            }
            if (!inCheck)
                Castle(sq, AFrom, FChessPosition->Castles(), us, FFinalKPos, true,
                       [&](int ASquare) { return attacked(ASquare); },
                       [&](int ADestination, std::int8_t AKind) { put(AFrom, ADestination, piece, cEmptySquare, AKind); });
            sq[AFrom] = piece;
            break;
        }
        default:
            break;
        }
    };

    if (safety.Checks[1] != 0) {
        pieceMoves(static_cast<std::int8_t>(king));  // double check: only the king may move
    } else if (us == 0) {
        for (std::int64_t n = 0; n < count; ++n)
            pieceMoves(pieces[n]);
    } else {
        for (std::int64_t n = count - 1; n >= 0; --n)
            pieceMoves(pieces[n]);
    }
    list->Commit(out);
}

std::uint64_t TChessMoveGenerator::CountMoves()
{
    std::uint64_t count = 0;
    if ((FPlainChess || FListsAsChess) && CountChessMoves(count))
        return count;
    TMoveListScope scope(*this);
    return scope.List().Count;
}

bool TChessMoveGenerator::CountChessMoves(std::uint64_t& ACount, bool AWithoutChecks)
{
    if (FMayBeDecided && Decided()) {
        ACount = 0;
        return true;
    }
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FTableStride || board.SqYC() != FTableHeight || board.SqXC() != FTableWidth)
        PrepareTables();
    const TChessBits* bits = FBitRows && CanGenerateFast() ? FChessPosition->Bits() : nullptr;
    if (bits == nullptr)
        return false;
    Squares                = FChessPosition->Board().Squares().data();
    FCheckingPiecePosition = {};
    FKingPos               = {};
    using TCounter = std::uint64_t (TChessMoveGenerator::*)(const TChessBits&);
    // [without checks][side][pext][popcnt]
    static constexpr TCounter counters[2][2][2][2] = {
        {{{&TChessMoveGenerator::CountBits<0, TSliderIndexing::Magic, false, false>,
           &TChessMoveGenerator::CountBits<0, TSliderIndexing::Magic, true, false>},
          {&TChessMoveGenerator::CountBits<0, TSliderIndexing::Pext, false, false>,
           &TChessMoveGenerator::CountBits<0, TSliderIndexing::Pext, true, false>}},
         {{&TChessMoveGenerator::CountBits<1, TSliderIndexing::Magic, false, false>,
           &TChessMoveGenerator::CountBits<1, TSliderIndexing::Magic, true, false>},
          {&TChessMoveGenerator::CountBits<1, TSliderIndexing::Pext, false, false>,
           &TChessMoveGenerator::CountBits<1, TSliderIndexing::Pext, true, false>}}},
        {{{&TChessMoveGenerator::CountBits<0, TSliderIndexing::Magic, false, true>,
           &TChessMoveGenerator::CountBits<0, TSliderIndexing::Magic, true, true>},
          {&TChessMoveGenerator::CountBits<0, TSliderIndexing::Pext, false, true>,
           &TChessMoveGenerator::CountBits<0, TSliderIndexing::Pext, true, true>}},
         {{&TChessMoveGenerator::CountBits<1, TSliderIndexing::Magic, false, true>,
           &TChessMoveGenerator::CountBits<1, TSliderIndexing::Magic, true, true>},
          {&TChessMoveGenerator::CountBits<1, TSliderIndexing::Pext, false, true>,
           &TChessMoveGenerator::CountBits<1, TSliderIndexing::Pext, true, true>}}}};
    ACount = (this->*counters[AWithoutChecks][FChessPosition->Side() & 1][FSliders->Indexing() == TSliderIndexing::Pext]
                             [FPopCount])(*bits);
    return ACount != cNotCounted;
}

template <int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
std::uint64_t TChessMoveGenerator::CountBits(const TChessBits& ABits)
{
    constexpr int           us   = AUs;
    constexpr int           them = 1 - AUs;
    const TSliderAttacks&   sliders  = *FSliders;
    const auto              count    = [](std::uint64_t ASet) __attribute__((always_inline)) {
        return static_cast<std::uint64_t>(BitCount<APopCount>(ASet));
    };
    const auto bishop = [&](int ABit, std::uint64_t AOccupied) __attribute__((always_inline)) {
        return sliders.Bishop<AIndexing>(ABit, AOccupied);
    };
    const auto rook = [&](int ABit, std::uint64_t AOccupied) __attribute__((always_inline)) {
        return sliders.Rook<AIndexing>(ABit, AOccupied);
    };
    const auto lowest = [](std::uint64_t ASet) { return __builtin_ctzll(ASet); };

    const std::uint64_t ours        = ABits.ByColor[us];
    const std::uint64_t theirs      = ABits.ByColor[them];
    const std::uint64_t occupied    = ours | theirs;
    const std::uint64_t empty       = ~occupied;
    const std::uint64_t kings       = ours & ABits.ByKind[cKing];
    const std::uint64_t queens      = ABits.ByKind[cQueen];
    const std::uint64_t theirDiag   = theirs & (ABits.ByKind[cBishop] | queens);
    const std::uint64_t theirLine   = theirs & (ABits.ByKind[cRook] | queens);
    const std::uint64_t theirKnight = theirs & ABits.ByKind[cKnight];
    const std::uint64_t theirPawns  = theirs & ABits.ByKind[cPawn];
    const std::uint64_t theirKing   = theirs & ABits.ByKind[cKing];
    if ((kings & (kings - 1)) != 0)
        return cNotCounted;  // with several kings the list decides
    // Without checks, pawns (promotions, en passant) and castling are left to the list.
    if (ANoChecks && ((ours & ABits.ByKind[cPawn]) != 0 || FChessPosition->Castles()[static_cast<std::size_t>(us * 3 + caKingRook)] != 0 ||
                      FChessPosition->Castles()[static_cast<std::size_t>(us * 3 + caQueenRook)] != 0))
        return cNotCounted;
    // A side without a king (horde's pawns) has nothing pinned and is never in check.
    const bool hasKing = kings != 0;
    const int  king    = hasKing ? lowest(kings) : 0;
    // Whether the other side attacks ABit when the squares in AOccupied are taken.
    const auto attacked = [&](int ABit, std::uint64_t AOccupied) __attribute__((always_inline)) {
        const auto b = static_cast<std::size_t>(ABit);
        // The lookups only where a slider stands on the square's lines at all.
        return ((cBitTables.PawnAttacks[us][b] & theirPawns) | (cBitGeometry.Knight[b] & theirKnight) |
                (cBitGeometry.King[b] & theirKing)) != 0 ||
               ((cBitGeometry.Diagonals[b] & theirDiag) != 0 && (bishop(ABit, AOccupied) & theirDiag) != 0) ||
               ((cBitGeometry.Lines[b] & theirLine) != 0 && (rook(ABit, AOccupied) & theirLine) != 0);
    };

    std::uint64_t checkers = 0;
    TLoneBlockers pinnedPieces;
    if (hasKing) {
        const auto k = static_cast<std::size_t>(king);
        checkers     = (cBitTables.PawnAttacks[us][k] & theirPawns) | (cBitGeometry.Knight[k] & theirKnight) |
                   (bishop(king, occupied) & theirDiag) | (rook(king, occupied) & theirLine);
        // Their sliders that see the king through our pieces alone.
        FindLoneBlockers<true>(pinnedPieces, king, (bishop(king, theirs) & theirDiag) | (rook(king, theirs) & theirLine),
                               occupied, ours);
    }
    const std::uint64_t  pinned     = pinnedPieces.Pieces;
    const int            pins       = pinnedPieces.Count;
    const int*           pinSquares = pinnedPieces.Squares;
    const std::uint64_t* pinLines   = pinnedPieces.Lines;
    // Without checks: per kind, the squares from which a piece would not attack their king,
    // and the pieces whose leaving their line would uncover an attack by one of ours.
    std::uint64_t knightSafe = ~std::uint64_t(0), diagonalSafe = ~std::uint64_t(0), lineSafe = ~std::uint64_t(0);
    TLoneBlockers uncoveringPieces;
    if (ANoChecks && theirKing != 0) {
        const int  target = lowest(theirKing);
        const auto t      = static_cast<std::size_t>(target);
        knightSafe        = ~cBitGeometry.Knight[t];
        diagonalSafe      = ~bishop(target, occupied);
        lineSafe          = ~rook(target, occupied);
        const std::uint64_t ourDiagonal = ours & (ABits.ByKind[cBishop] | queens);
        const std::uint64_t ourLines    = ours & (ABits.ByKind[cRook] | queens);
        FindLoneBlockers<false>(uncoveringPieces, target,
                                (bishop(target, theirs) & ourDiagonal) | (rook(target, theirs) & ourLines), occupied, ours);
    }
    const std::uint64_t  uncovering     = uncoveringPieces.Pieces;
    const int            uncoverings    = uncoveringPieces.Count;
    const int*           uncoverSquares = uncoveringPieces.Squares;
    const std::uint64_t* uncoverLines   = uncoveringPieces.Lines;
    // The squares a piece of ours on AFrom may go to without giving check.
    const auto quiet = [&](int AFrom, std::uint64_t AKindSafe) __attribute__((always_inline)) {
        if (!ANoChecks)
            return ~std::uint64_t(0);
        std::uint64_t result = AKindSafe;
        if ((uncovering & (std::uint64_t(1) << AFrom)) != 0)
            for (int i = 0; i < uncoverings; ++i)
                if (uncoverSquares[i] == AFrom)
                    result &= uncoverLines[i];
        return result;
    };
    const auto sliderSafe = [&](int AFrom) __attribute__((always_inline)) {
        const std::uint64_t bit = std::uint64_t(1) << AFrom;
        return quiet(AFrom, (queens & bit) != 0                   ? diagonalSafe & lineSafe
                            : (ABits.ByKind[cBishop] & bit) != 0 ? diagonalSafe
                                                                  : lineSafe);
    };
    {
        std::int8_t found[2] = {0, 0};
        std::uint64_t rest   = checkers;
        for (int i = 0; i < 2 && rest != 0; ++i, rest &= rest - 1)
            found[i] = cBitGeometry.Square[static_cast<std::size_t>(lowest(rest))];
        FCheckingPiecePosition[us] = {found[0], found[1]};
        FKingPos[us]               = checkers != 0 ? static_cast<std::int8_t>(BitSquare(king)) : 0;
    }
    const bool          inCheck  = checkers != 0;
    const std::uint64_t promotes = FPromotePawnTo >= 2 ? static_cast<std::uint64_t>(FPromotePawnTo - 1) : 0;
    constexpr std::uint64_t last = us == 0 ? 0xFF00000000000000ULL : 0x00000000000000FFULL;
    std::uint64_t       result   = 0;

    if ((checkers & (checkers - 1)) == 0) {
        // In check: onto the checker or between it and the king.
        const std::uint64_t evasion =
            inCheck ? checkers | cBitTables.Between[static_cast<std::size_t>(king)][static_cast<std::size_t>(lowest(checkers))]
                    : ~std::uint64_t(0);
        const std::uint64_t target = ~ours & evasion;
        const std::uint64_t pawns  = ours & ABits.ByKind[cPawn];

        // Pawns that are not pinned, all at once.
        const std::uint64_t free = pawns & ~pinned;
        std::uint64_t       single, twice, west, east;
        if (us == 0) {
            single = (free << 8) & empty;
            twice  = ((single & 0x0000000000FF0000ULL) << 8) & empty;
            west   = ((free & ~cFileA) << 7) & theirs;
            east   = ((free & ~cFileH) << 9) & theirs;
        } else {
            single = (free >> 8) & empty;
            twice  = ((single & 0x0000FF0000000000ULL) >> 8) & empty;
            west   = ((free & ~cFileA) >> 9) & theirs;
            east   = ((free & ~cFileH) >> 7) & theirs;
        }
        single &= evasion;
        twice &= evasion;
        west &= evasion;
        east &= evasion;
        result += count(single & ~last) + count(twice) + count(west & ~last) + count(east & ~last);
        if (((single | west | east) & last) != 0)
            result += promotes * (count(single & last) + count(west & last) + count(east & last));

        // Knights and sliders that are not pinned; a queen counts as both.
        for (std::uint64_t knights = ours & ABits.ByKind[cKnight] & ~pinned; knights != 0; knights &= knights - 1)
            result += count(cBitGeometry.Knight[static_cast<std::size_t>(lowest(knights))] & target &
                            quiet(lowest(knights), knightSafe));
        const std::uint64_t ourDiag = ours & (ABits.ByKind[cBishop] | queens);
        const std::uint64_t ourLine = ours & (ABits.ByKind[cRook] | queens);
        for (std::uint64_t diagonal = ourDiag & ~pinned; diagonal != 0; diagonal &= diagonal - 1)
            result += count(bishop(lowest(diagonal), occupied) & target & sliderSafe(lowest(diagonal)));
        for (std::uint64_t line = ourLine & ~pinned; line != 0; line &= line - 1)
            result += count(rook(lowest(line), occupied) & target & sliderSafe(lowest(line)));

        // Pinned pieces move along their line only, and never out of a check.
        if (!inCheck)
            for (int i = 0; i < pins; ++i) {
                const int           from = pinSquares[i];
                const std::uint64_t bit  = std::uint64_t(1) << from;
                const std::uint64_t line = pinLines[i] & target & sliderSafe(from);
                if ((pawns & bit) != 0) {
                    std::uint64_t push = (us == 0 ? bit << 8 : bit >> 8) & empty;
                    if ((push & (us == 0 ? 0x0000000000FF0000ULL : 0x0000FF0000000000ULL)) != 0)
                        push |= (us == 0 ? push << 8 : push >> 8) & empty;
                    const std::uint64_t moves =
                        (push | (cBitTables.PawnAttacks[us][static_cast<std::size_t>(from)] & theirs)) & pinLines[i];
                    result += count(moves & ~last) + promotes * count(moves & last);
                    continue;
                }
                if ((ourDiag & bit) != 0)
                    result += count(bishop(from, occupied) & line);
                if ((ourLine & bit) != 0)
                    result += count(rook(from, occupied) & line);
            }

        // En passant, for pinned pawns too: legal when the king is not attacked afterwards.
        const int enPassant = FChessPosition->EnPassant();
        if (enPassant != 0) {
            const int           to        = cBitGeometry.SquareBit[static_cast<std::size_t>(enPassant)];
            const int           victim    = us == 0 ? to - 8 : to + 8;
            const std::uint64_t toBit     = std::uint64_t(1) << to;
            const std::uint64_t victimBit = std::uint64_t(1) << victim;
            if ((occupied & toBit) == 0 && (theirPawns & victimBit) != 0)
                for (std::uint64_t takers = cBitTables.PawnAttacks[them][static_cast<std::size_t>(to)] & pawns;
                     takers != 0; takers &= takers - 1) {
                    if (!hasKing) {
                        ++result;
                        continue;
                    }
                    const std::uint64_t after = (occupied ^ (takers & (~takers + 1)) ^ victimBit) | toBit;
                    if ((checkers & ~victimBit & ~(theirDiag | theirLine)) == 0 &&
                        (bishop(king, after) & theirDiag) == 0 && (rook(king, after) & theirLine) == 0)
                        ++result;
                }
        }
    }
    if (!hasKing)
        return result;

    // The king, lifted so that a square behind it on a checking line counts as attacked.
    const std::uint64_t lifted = occupied & ~kings;
    for (std::uint64_t steps = cBitGeometry.King[static_cast<std::size_t>(king)] & ~ours & quiet(king, ~std::uint64_t(0));
         steps != 0; steps &= steps - 1)
        result += !attacked(lowest(steps), lifted);
    if (!inCheck) {
        std::int8_t* const sq = Squares;
        Castle(sq, BitSquare(king), FChessPosition->Castles(), us, FFinalKPos, true,
               [&](int ASquare) { return attacked(cBitGeometry.SquareBit[static_cast<std::size_t>(ASquare)], lifted); },
               [&](int, std::int8_t) { ++result; });
    }
    return result;
}
}  // namespace app
