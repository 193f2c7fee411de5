// The plain-chess fast path of TChessMoveGenerator (Evaluate off, no variant hooks): the same
// attack pass and move pass as the general routines, written as one function over local
// variables. Byte stores through the board and move pointers may alias anything, so state
// kept in members would be reloaded after every store; locals stay in registers.

#include "game/uChessMoveGenerator.h"

#include <cstring>
#include <emmintrin.h>

#include "game/uChessPosition.h"

namespace app {
namespace {
constexpr std::array<std::uint8_t, 8> cPinCodeForOpponentFast = {8, 4, 4, 8, 1, 2, 2, 1};
constexpr std::array<std::uint8_t, 8> cPinCodeOfDirectionFast = {4, 8, 8, 4, 1, 2, 2, 1};
}  // namespace

bool TChessMoveGenerator::CanGenerateFast() const
{
    return !FEvaluate && !FHasAddHook && !FHasKingHook && FStandardRoutines && !FMustCapture &&
           !FSelfCaptures && FMateKing;
}

// The clearing loop must stay a loop of vector stores.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void TChessMoveGenerator::GenerateFast()
{
    const std::int8_t* const sq   = Squares;
    const int                us   = FChessPosition->Side();
    const int                them = us ^ 1;
    const TOffsetA           o    = FOffsets[static_cast<std::size_t>(us)];
    const TOffsetA           ot   = FOffsets[static_cast<std::size_t>(them)];
    const std::int8_t        usSign   = us == 0 ? 1 : -1;
    const std::int8_t        ourKing  = static_cast<std::int8_t>(usSign * cKing);
    const std::int8_t        ourPawn  = usSign;
    // Attack marks land on playable squares and on the border next to them, all inside the
    // cell array; only that part is cleared (16 bytes at a time, no "rep stos" start-up).
    alignas(16) std::uint8_t attacked[256];
    const std::size_t cells = (FChessPosition->Board().Squares().size() + 15) & ~std::size_t(15);
    const __m128i     zero  = _mm_setzero_si128();
    for (std::size_t i = 0; i < cells && i < sizeof(attacked); i += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(attacked + i), zero);
    // Pins are few: a short list instead of a cleared board.
    std::int8_t  pinnedSquares[16];
    std::uint8_t pinnedCodes[16];
    int          pins = 0;
    const auto pinOf = [&](std::int8_t ASquare) __attribute__((always_inline)) {
        for (int i = 0; i < pins; ++i)
            if (pinnedSquares[i] == ASquare)
                return pinnedCodes[i];
        return std::uint8_t(0);
    };
    std::int8_t checks[2] = {0, 0};
    std::int8_t kingSquare = 0;

    // Attack pass: the side not to move, in any order (only the marks matter).
    {
        const std::int8_t* pieces = FPieceSquares[static_cast<std::size_t>(them)].data();
        const std::int64_t count  = FPieceCount[static_cast<std::size_t>(them)];
        auto check = [&](std::int8_t AAttacker, std::int8_t ATarget) {
            kingSquare = ATarget;
            checks[checks[0] == 0 ? 0 : 1] = AAttacker;
        };
        for (std::int64_t n = 0; n < count; ++n) {
            const std::int8_t from = pieces[n];
            const std::int8_t kind = Kind(sq[from]);
            switch (kind) {
            case cPawn:
                for (std::size_t d = 0; d < 2; ++d) {
                    const int to = from + ot[d];
                    ++attacked[to];
                    if (sq[to] == ourKing)
                        check(from, static_cast<std::int8_t>(to));
                }
                break;
            case cKnight:
                for (std::size_t d = 8; d < 16; ++d) {
                    const int to = from + ot[d];
                    ++attacked[to];
                    if (sq[to] == ourKing)
                        check(from, static_cast<std::int8_t>(to));
                }
                break;
            case cBishop:
            case cRook:
            case cQueen: {
                const std::size_t first = kind == cRook ? 4 : 0;
                const std::size_t last  = kind == cBishop ? 3 : 7;
                for (std::size_t d = first; d <= last; ++d) {
                    const int step = ot[d];
                    int       to   = from + step;
                    while (sq[to] == cEmptySquare) {
                        ++attacked[to];
                        to += step;
                    }
                    const std::int8_t cell = sq[to];
                    if (cell == cOffBoardSquare)
                        continue;
                    ++attacked[to];
                    if (cell == ourKing) {
                        check(from, static_cast<std::int8_t>(to));
                        continue;
                    }
                    if ((cell ^ usSign) < 0 || cell == 0)  // a piece of the attacker's own side
                        continue;
                    const int hit = to;
                    do
                        to += step;
                    while (sq[to] == cEmptySquare);
                    if (sq[to] == ourKing && pins < 16) {
                        pinnedSquares[pins] = static_cast<std::int8_t>(hit);
                        pinnedCodes[pins++] = cPinCodeForOpponentFast[d];
                    }
                }
                break;
            }
            case cKing:
                for (std::size_t d = 0; d < 8; ++d)
                    ++attacked[from + ot[d]];
                break;
            default:
                break;
            }
        }
    }
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {checks[0], checks[1]};
    FKingPos[static_cast<std::size_t>(us)]               = kingSquare;
    FSide                                                = us;
    Ofst                                                 = o;
    const bool inCheck = checks[0] != 0;

    // Move pass: the side to move in used-square order.
    TMoveList*  list  = FMoveList;
    TMove*      out   = list->FAddMovePointer;
    const auto  add   = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured,
                         std::int8_t AKind) __attribute__((always_inline)) {
        if (inCheck && !IsLegal(static_cast<std::int8_t>(ATo), APiece, AKind))
            return;
        *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                       APiece, ACaptured, AKind, 0};
    };
    const auto isOpponent = [usSign](std::int8_t ACell) {
        return ACell != cOffBoardSquare && ACell != cEmptySquare && (ACell ^ usSign) < 0;
    };
    const std::uint8_t* promotion  = FPromotionSquares[static_cast<std::size_t>(us)].data();
    const std::int64_t  promoteTo  = FPromotePawnTo;
    const std::int8_t   enPassant  = FChessPosition->EnPassant();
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
        const std::uint8_t pin   = pinOf(AFrom);
        switch (Kind(piece)) {
        case cPawn: {
            for (std::size_t d = 0; d < 2; ++d) {
                if (pin != 0 && pin != (d == 0 ? 4 : 8))
                    continue;
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if (cell == cEmptySquare) {
                    if (to == enPassant && sq[to + o[7]] == -piece && !EnPassantExposesKing(AFrom, static_cast<std::int8_t>(to)))
                        add(AFrom, to, piece, cEmptySquare, mkEnPassant);
                } else if (isOpponent(cell)) {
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
                if (cell == cEmptySquare || isOpponent(cell))
                    add(AFrom, to, piece, cell, mkOrdinary);
            }
            break;
        case cBishop:
        case cRook:
        case cQueen: {
            const std::size_t first = Kind(piece) == cRook ? 4 : 0;
            const std::size_t last  = Kind(piece) == cBishop ? 3 : 7;
            for (std::size_t d = first; d <= last; ++d) {
                if (pin != 0 && pin != cPinCodeOfDirectionFast[d])
                    continue;
                const int step = o[d];
                int       to   = AFrom + step;
                while (sq[to] == cEmptySquare) {
                    add(AFrom, to, piece, cEmptySquare, mkOrdinary);
                    to += step;
                }
                if (isOpponent(sq[to]))
                    add(AFrom, to, piece, sq[to], mkOrdinary);
            }
            break;
        }
        case cKing: {
            for (std::size_t d = 0; d < 8; ++d) {
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if ((cell == cEmptySquare || isOpponent(cell)) && attacked[to] == 0)
                    add(AFrom, to, piece, cell, mkOrdinary);
            }
            // Castling: the same tests as the general routine.
            const TCastles&   castles = FChessPosition->Castles();
            const std::size_t base    = static_cast<std::size_t>(us * 3);
            if (castles[base + caKing] != AFrom || attacked[AFrom] != 0 ||
                (castles[base + caKingRook] == 0 && castles[base + caQueenRook] == 0))
                break;
            for (int type = caKingSide; type <= caQueenSide; ++type) {
                const int rook = castles[base + static_cast<std::size_t>(type)];
                if (rook == 0)
                    continue;
                const int destination     = FFinalKPos[static_cast<std::size_t>(us * 2 + type)];
                const int rookDestination = type == caKingSide ? destination - 1 : destination + 1;
                bool      free            = true;
                if (rook != rookDestination) {
                    const int step = rookDestination > rook ? 1 : -1;
                    for (int s = rook + step;; s += step) {
                        if (sq[s] != cEmptySquare && s != AFrom) {
                            free = false;
                            break;
                        }
                        if (s == rookDestination)
                            break;
                    }
                }
                if (free && AFrom != destination) {
                    const int step = destination > AFrom ? 1 : -1;
                    for (int s = AFrom + step;; s += step) {
                        if ((sq[s] != cEmptySquare && s != rook) || attacked[s] != 0) {
                            free = false;
                            break;
                        }
                        if (s == destination)
                            break;
                    }
                }
                if (free)
                    add(AFrom, destination, piece, cEmptySquare,
                        type == caKingSide ? mkKingSideCastle : mkQueenSideCastle);
            }
            break;
        }
        default:
            break;
        }
    };

    if (checks[1] != 0) {
        pieceMoves(kingSquare);  // double check: only the king may move
    } else {
        const std::int8_t* pieces = FPieceSquares[static_cast<std::size_t>(us)].data();
        const std::int64_t count  = FPieceCount[static_cast<std::size_t>(us)];
        if (us == 0)
            for (std::int64_t n = 0; n < count; ++n)
                pieceMoves(pieces[n]);
        else
            for (std::int64_t n = count - 1; n >= 0; --n)
                pieceMoves(pieces[n]);
    }
    const auto added      = static_cast<std::uint64_t>(out - list->FAddMovePointer);
    list->FAddMovePointer = out;
    list->Count += added;
    list->Size += added * sizeof(TMove);
}
}  // namespace app
