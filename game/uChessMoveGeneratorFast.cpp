// The plain-chess fast path of TChessMoveGenerator (Evaluate off, chess's own capture and check
// rules): the same moves as the general routines, but without an attack pass over the other
// side. Checks and pins are found by looking outward from the king of the side to move (see
// uChessGeometry.h), and a square the king wants to step on is tested for attackers when it is
// needed. Everything is written over local variables: byte stores through the board and move
// pointers may alias anything, so state kept in members would be reloaded after every store.
//
// CountMoves (perft's last ply) counts the same moves without listing them: pawns as whole
// 8 × 8 bit sets, the other pieces along their rays.

#include "game/uChessMoveGenerator.h"

#include <emmintrin.h>

#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"

namespace app {
namespace {
// Per side to move and cell value: 1 when a piece of that side may go there (empty or
// an opposing piece).
struct TTargetTable {
    std::array<std::array<std::uint8_t, 256>, 2> Value{};
    constexpr TTargetTable()
    {
        for (int cell = -128; cell < 128; ++cell) {
            const auto index = static_cast<std::size_t>(static_cast<std::uint8_t>(cell));
            Value[0][index]  = cell == cEmptySquare || cell < 0;
            Value[1][index]  = cell == cEmptySquare || (cell > 0 && cell != cOffBoardSquare);
        }
    }
};
constexpr TTargetTable cTargets;
}  // namespace

bool TChessMoveGenerator::CanGenerateFast() const
{
    return !FEvaluate && !FMustCapture && !FSelfCaptures && FMateKing;
}

void TChessMoveGenerator::GenerateFast()
{
    std::int8_t* const sq    = Squares;
    const int          us    = FChessPosition->Side();
    const TOffsetA     o     = FOffsets[static_cast<std::size_t>(us)];
    const TSides       sides(us);
    const std::int8_t  ourPawn = sides.OurPawn;
    const std::int8_t* pieces  = FPieceSquares[static_cast<std::size_t>(us)].data();
    const std::int64_t count   = FPieceCount[static_cast<std::size_t>(us)];

    // The king: where it was last time, or searched among the pieces.
    int king = FKingCache[static_cast<std::size_t>(us)];
    if (sq[king] != sides.OurKing) {
        king = 0;
        for (std::int64_t n = 0; n < count; ++n)
            if (sq[pieces[n]] == sides.OurKing) {
                king = pieces[n];
                break;
            }
        FKingCache[static_cast<std::size_t>(us)] = static_cast<std::int8_t>(king);
    }
    TKingSafety safety;
    if (king != 0)
        ScanKing<TPawnChecks::WithSliders>(sq, king, o, sides, safety);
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
                if ((cell == cEmptySquare || sides.IsOpponent(cell)) && !Attacked(sq, to, o, sides))
                    put(AFrom, to, piece, cell, mkOrdinary);
            }
            if (!inCheck)
                Castle(sq, AFrom, FChessPosition->Castles(), us, FFinalKPos, true,
                       [&](int ASquare) { return Attacked(sq, ASquare, o, sides); },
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
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FTableStride || board.SqYC() != FTableHeight || board.SqXC() != FTableWidth)
        PrepareTables();
    if (!FPlainChess || !FBitRows || !CanGenerateFast()) {
        TMoveListScope scope(*this);
        return scope.List().Count;
    }
    Squares                = FChessPosition->Board().Squares().data();
    FCheckingPiecePosition = {};
    FKingPos               = {};
    if (FChessPosition->Side() == 0)
        return FPopCount ? CountBits<0, true>() : CountBits<0, false>();
    return FPopCount ? CountBits<1, true>() : CountBits<1, false>();
}

template <int AUs, bool APopCount>
std::uint64_t TChessMoveGenerator::CountBits()
{
    std::int8_t* const  sq = Squares;
    constexpr int       us = AUs;
    constexpr TOffsetA  o  = cDirections8[AUs];
    constexpr TSides    sides(AUs);
    const TChessBoard&  board = FChessPosition->Board();

    // The 64 squares as bit sets, bit y × 8 + x: two rows per vector.
    const std::int8_t* first  = sq + cBitBoardStart;
    constexpr std::size_t stride = cBitBoardStride;
    __m128i            rows[4];
    for (std::size_t i = 0; i < 4; ++i)
        rows[i] = _mm_unpacklo_epi64(LoadRow(first + 2 * i * stride), LoadRow(first + (2 * i + 1) * stride));
    // Bit planes of the cell values: the sign and the three low bits tell every chess piece, an
    // empty square and a hole (127) apart. A 16-bit shift brings bit k of every byte to its top.
    const auto plane = [&](auto AShift) __attribute__((always_inline)) {
        std::uint64_t result = 0;
        for (std::size_t i = 0; i < 4; ++i)
            result |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(AShift(rows[i])))) << (16 * i);
        return result;
    };
    const std::uint64_t sign  = plane([](__m128i ARow) { return ARow; });
    const std::uint64_t bit0  = plane([](__m128i ARow) { return _mm_slli_epi16(ARow, 7); });
    const std::uint64_t bit1  = plane([](__m128i ARow) { return _mm_slli_epi16(ARow, 6); });
    const std::uint64_t bit2  = plane([](__m128i ARow) { return _mm_slli_epi16(ARow, 5); });
    const auto          cells = [&](std::int8_t ACell) __attribute__((always_inline)) {
        const auto low = static_cast<std::uint8_t>(ACell);
        return (ACell < 0 ? sign : ~sign) & ((low & 1) != 0 ? bit0 : ~bit0) & ((low & 2) != 0 ? bit1 : ~bit1) &
               ((low & 4) != 0 ? bit2 : ~bit2);
    };
    const std::uint64_t empty    = cells(cEmptySquare);
    const std::uint64_t positive = ~(empty | sign | cells(cOffBoardSquare));
    const std::uint64_t opponent = us == 0 ? sign : positive;
    const std::uint64_t pawns    = cells(sides.OurPawn);
    const std::uint64_t kings    = cells(sides.OurKing);
    const std::uint64_t queens   = cells(static_cast<std::int8_t>(sides.UsSign * cQueen));
    TTheirBits          their;
    const std::uint64_t theirQueens = cells(sides.TheirQueen);
    their.Diagonal = cells(sides.TheirBishop) | theirQueens;
    their.Line     = cells(sides.TheirRook) | theirQueens;
    their.Knights  = cells(sides.TheirKnight);
    their.King     = cells(sides.TheirKing);
    for (std::size_t d = 0; d < 8; ++d)
        their.Rays[d] = cBitGeometry.Rays[us == 0 ? d : cBlackDirection[d]].data();
    const auto square = [](int ABit) { return BitSquare(ABit); };
    if ((kings & (kings - 1)) != 0) {
        // With several kings the list decides.
        TMoveListScope scope(*this);
        return scope.List().Count;
    }
    // A side without a king (horde's pawns) has nothing pinned and is never in check.
    const bool  hasKing = kings != 0;
    const int   king    = hasKing ? square(__builtin_ctzll(kings)) : 0;
    TKingSafety safety;
    if (hasKing)
        ScanKing<TPawnChecks::First, true>(sq, king, o, sides, safety, &their);
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {safety.Checks[0], safety.Checks[1]};
    FKingPos[static_cast<std::size_t>(us)]               = safety.Checks[0] != 0 ? static_cast<std::int8_t>(king) : 0;
    const bool          inCheck  = safety.Checks[0] != 0;
    const std::uint8_t* targets  = cTargets.Value[static_cast<std::size_t>(us)].data();
    const std::uint64_t promotes = FPromotePawnTo >= 2 ? static_cast<std::uint64_t>(FPromotePawnTo - 1) : 0;
    std::uint64_t       result   = 0;

    if (safety.Checks[1] == 0) {
        std::uint64_t pinned = 0;
        for (int i = 0; i < safety.Pins; ++i)
            pinned |= std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(safety.PinSquares[i])];
        std::uint64_t evasion = ~std::uint64_t(0);
        if (inCheck) {
            evasion = 0;
            for (TSquareMask m = safety.Evasion; m != 0; m &= m - 1) {
                const auto low = static_cast<std::uint64_t>(m);
                const int  s   = low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(m >> 64));
                evasion |= std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(s)];
            }
        }

        // Pawns that are not pinned, all at once.
        const std::uint64_t free      = pawns & ~pinned;
        std::uint64_t single, twice, west, east, last;
        if (us == 0) {
            single = (free << 8) & empty;
            twice  = ((single & 0x0000000000FF0000ULL) << 8) & empty;
            west   = ((free & ~cFileA) << 7) & opponent;
            east   = ((free & ~cFileH) << 9) & opponent;
            last   = 0xFF00000000000000ULL;
        } else {
            single = (free >> 8) & empty;
            twice  = ((single & 0x0000FF0000000000ULL) >> 8) & empty;
            west   = ((free & ~cFileA) >> 9) & opponent;
            east   = ((free & ~cFileH) >> 7) & opponent;
            last   = 0x00000000000000FFULL;
        }
        single &= evasion;
        twice &= evasion;
        west &= evasion;
        east &= evasion;
        result += static_cast<std::uint64_t>(BitCount<APopCount>(single & ~last) + BitCount<APopCount>(twice) + BitCount<APopCount>(west & ~last) +
                                             BitCount<APopCount>(east & ~last));
        if (((single | west | east) & last) != 0)
            result += promotes * static_cast<std::uint64_t>(BitCount<APopCount>(single & last) + BitCount<APopCount>(west & last) +
                                                            BitCount<APopCount>(east & last));

        // Knights and sliders that are not pinned; a queen counts as both.
        const std::uint64_t occupied = ~empty;
        const std::uint64_t allowed  = (empty | opponent) & evasion;
        for (std::uint64_t knights = cells(static_cast<std::int8_t>(sides.UsSign * cKnight)) & ~pinned; knights != 0;
             knights &= knights - 1)
            result += static_cast<std::uint64_t>(BitCount<APopCount>(cBitGeometry.Knight[static_cast<std::size_t>(__builtin_ctzll(knights))] & allowed));
        for (std::uint64_t diagonal = (cells(static_cast<std::int8_t>(sides.UsSign * cBishop)) | queens) & ~pinned;
             diagonal != 0; diagonal &= diagonal - 1)
            result += static_cast<std::uint64_t>(BitCount<APopCount>(DiagonalAttacks(__builtin_ctzll(diagonal), occupied) & allowed));
        for (std::uint64_t line = (cells(static_cast<std::int8_t>(sides.UsSign * cRook)) | queens) & ~pinned;
             line != 0; line &= line - 1)
            result += static_cast<std::uint64_t>(BitCount<APopCount>(LineAttacks(__builtin_ctzll(line), occupied) & allowed));

        // Pinned pieces move along their line only, and never out of a check.
        if (!inCheck)
            for (int i = 0; i < safety.Pins; ++i) {
                const int          from  = safety.PinSquares[i];
                const std::uint8_t pin   = safety.PinCodes[i];
                const std::int8_t  piece = sq[from];
                const std::int8_t  kind  = Kind(piece);
                if (kind == cPawn) {
                    const std::uint8_t* promotion = FPromotionSquares[static_cast<std::size_t>(us)].data();
                    if (pin == 1) {
                        const int to = from + o[4];
                        if (sq[to] == cEmptySquare) {
                            if (promotion[to] != 0)
                                result += promotes;
                            else
                                result += 1 + (FDoubleSquares[static_cast<std::size_t>(from)] == sides.OurPawn &&
                                               sq[to + o[4]] == cEmptySquare);
                        }
                    } else if (pin == 4 || pin == 8) {
                        const int to = from + o[pin == 4 ? 0 : 1];
                        if (sides.IsOpponent(sq[to]))
                            result += promotion[to] != 0 ? promotes : 1;
                    }
                } else if (kind == cBishop || kind == cRook || kind == cQueen) {
                    const std::size_t firstDirection = kind == cRook ? 4 : 0;
                    const std::size_t lastDirection  = kind == cBishop ? 3 : 7;
                    for (std::size_t d = firstDirection; d <= lastDirection; ++d) {
                        if (cPinCodeOfDirection[d] != pin)
                            continue;
                        const int step = o[d];
                        int       to   = from + step;
                        while (sq[to] == cEmptySquare) {
                            ++result;
                            to += step;
                        }
                        result += targets[static_cast<std::uint8_t>(sq[to])];
                    }
                }
            }

        // En passant, for pinned pawns too.
        const int enPassant = FChessPosition->EnPassant();
        if (enPassant != 0 && sq[enPassant] == cEmptySquare && sq[enPassant + o[7]] == sides.TheirPawn) {
            const int victim = enPassant + o[7];
            for (std::size_t d = 0; d < 2; ++d) {
                const int from = enPassant - o[d];
                if (sq[from] != sides.OurPawn)
                    continue;
                const std::uint8_t pin = safety.PinOf(from);
                if (pin != 0 && pin != (d == 0 ? 4 : 8))
                    continue;
                if (inCheck && victim != safety.Checks[0] && !InMask(safety.Evasion, enPassant))
                    continue;
                if (!hasKing || !EnPassantOpensRow(sq, board, king, from, victim, sides))
                    ++result;
            }
        }
    }
    if (!hasKing)
        return result;

    // The king, lifted so that a square behind it on a checking line counts as attacked.
    sq[king] = cEmptySquare;
    for (std::size_t d = 0; d < 8; ++d) {
        const int to = king + o[d];
        if (targets[static_cast<std::uint8_t>(sq[to])] != 0 && !AttackedBits(sq, to, o, sides, their))
            ++result;
    }
    if (!inCheck)
        Castle(sq, king, FChessPosition->Castles(), us, FFinalKPos, true,
               [&](int ASquare) { return AttackedBits(sq, ASquare, o, sides, their); },
               [&](int, std::int8_t) { ++result; });
    sq[king] = sides.OurKing;
    return result;
}
}  // namespace app
