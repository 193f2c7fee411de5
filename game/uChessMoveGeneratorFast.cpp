// The plain-chess fast path of TChessMoveGenerator (Evaluate off, no variant hooks): the same
// moves as the general routines, but without an attack pass over the other side. Checks and
// pins are found by looking outward from the king of the side to move, and a square the king
// wants to step on is tested for attackers when it is needed. Everything is written over
// local variables: byte stores through the board and move pointers may alias anything, so
// state kept in members would be reloaded after every store.
//
// CountMoves (perft's last ply) counts the same moves without listing them: pawns as whole
// 8 × 8 bit sets, the other pieces along their rays.

#include "game/uChessMoveGenerator.h"

#include <cstring>
#include <emmintrin.h>
#include <typeinfo>

#include "game/uChessPosition.h"

namespace app {
namespace {
// Pin code a piece keeps when it stands on the line of its own direction d (0 … 7).
constexpr std::array<std::uint8_t, 8> cPinCodeOfDirectionFast = {4, 8, 8, 4, 1, 2, 2, 1};

// A set of square numbers (all below 128).
__extension__ typedef unsigned __int128 TSquareMask;
inline bool InMask(TSquareMask AMask, int ASquare)
{
    return static_cast<bool>((AMask >> ASquare) & 1);
}
inline TSquareMask SquareBit(int ASquare)
{
    return TSquareMask(1) << ASquare;
}

// AHardware: the caller runs with the popcnt instruction enabled.
template <bool AHardware = false>
inline __attribute__((always_inline)) int BitCount(std::uint64_t AValue)
{
    if (AHardware) {
        // The instruction itself: the compiler may not use it without a target option.
        std::uint64_t result;
        asm("popcnt %1, %0" : "=r"(result) : "r"(AValue) : "cc");
        return static_cast<int>(result);
    }
    // No popcnt instruction in the baseline instruction set.
    AValue = AValue - ((AValue >> 1) & 0x5555555555555555ULL);
    AValue = (AValue & 0x3333333333333333ULL) + ((AValue >> 2) & 0x3333333333333333ULL);
    AValue = (AValue + (AValue >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((AValue * 0x0101010101010101ULL) >> 56);
}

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

// The 8 × 8 board as bit sets: bit y × 8 + x is square 21 + x + 10 y.
constexpr int cBitBoardStart  = 21;
constexpr int cBitBoardStride = 10;
constexpr int BitSquare(int ABit)
{
    return cBitBoardStart + (ABit & 7) + cBitBoardStride * (ABit >> 3);
}
struct TBitGeometry {
    // Per direction in White's numbering (0 … 7), the squares along the ray from each square.
    std::array<std::array<std::uint64_t, 64>, 8> Rays{};
    std::array<std::uint64_t, 64> Diagonals{};  // union of directions 0 … 3
    std::array<std::uint64_t, 64> Lines{};      // union of directions 4 … 7
    std::array<std::uint64_t, 64> Knight{};
    std::array<std::uint64_t, 64> King{};
    std::array<std::uint8_t, 128> SquareBit{};
    constexpr TBitGeometry()
    {
        constexpr int dx[8]  = {-1, 1, -1, 1, 0, -1, 1, 0};
        constexpr int dy[8]  = {1, 1, -1, -1, 1, 0, 0, -1};
        constexpr int kdx[8] = {-1, 1, -2, -2, 2, 2, -1, 1};
        constexpr int kdy[8] = {2, 2, 1, -1, 1, -1, -2, -2};
        const auto    on    = [](int AX, int AY) { return AX >= 0 && AX < 8 && AY >= 0 && AY < 8; };
        for (int bit = 0; bit < 64; ++bit) {
            const int x = bit & 7;
            const int y = bit >> 3;
            SquareBit[static_cast<std::size_t>(BitSquare(bit))] = static_cast<std::uint8_t>(bit);
            for (int d = 0; d < 8; ++d) {
                for (int tx = x + dx[d], ty = y + dy[d]; on(tx, ty); tx += dx[d], ty += dy[d])
                    Rays[static_cast<std::size_t>(d)][static_cast<std::size_t>(bit)] |= std::uint64_t(1) << (ty * 8 + tx);
                if (on(x + dx[d], y + dy[d]))
                    King[static_cast<std::size_t>(bit)] |= std::uint64_t(1) << ((y + dy[d]) * 8 + x + dx[d]);
                if (on(x + kdx[d], y + kdy[d]))
                    Knight[static_cast<std::size_t>(bit)] |= std::uint64_t(1) << ((y + kdy[d]) * 8 + x + kdx[d]);
            }
            for (int d = 0; d < 4; ++d) {
                Diagonals[static_cast<std::size_t>(bit)] |= Rays[static_cast<std::size_t>(d)][static_cast<std::size_t>(bit)];
                Lines[static_cast<std::size_t>(bit)] |= Rays[static_cast<std::size_t>(d + 4)][static_cast<std::size_t>(bit)];
            }
        }
    }
};
constexpr TBitGeometry cGeometry;
// The direction tables of both sides on the 8 × 8 board (row stride 10).
constexpr std::array<TOffsetA, 2> cOffsets8 = {
    TOffsetA{9, 11, -11, -9, 10, -1, 1, -10, 19, 21, 8, -12, 12, -8, -21, -19},
    TOffsetA{-11, -9, 9, 11, -10, -1, 1, 10, -21, -19, -12, 8, -8, 12, 19, 21}};
// Black's direction d in White's numbering.
constexpr std::array<std::size_t, 8> cBlackDirection = {2, 3, 0, 1, 7, 5, 6, 4};

// The squares a slider on ABit reaches along one ray, up to and with the first piece in
// AOccupied. Rays towards higher bits meet it at their lowest set bit, the others at their
// highest; a sentinel bit stands for "none" (the ray beyond it is empty).
template <std::size_t ADirection>
inline std::uint64_t RayAttacks(int ABit, std::uint64_t AOccupied)
{
    constexpr bool upward = ADirection == 0 || ADirection == 1 || ADirection == 4 || ADirection == 6;
    const std::uint64_t ray = cGeometry.Rays[ADirection][static_cast<std::size_t>(ABit)];
    const int blocker = upward ? __builtin_ctzll((ray & AOccupied) | 0x8000000000000000ULL)
                               : 63 - __builtin_clzll((ray & AOccupied) | 1);
    return ray ^ cGeometry.Rays[ADirection][static_cast<std::size_t>(blocker)];
}
inline std::uint64_t DiagonalAttacks(int ABit, std::uint64_t AOccupied)
{
    return RayAttacks<0>(ABit, AOccupied) | RayAttacks<1>(ABit, AOccupied) | RayAttacks<2>(ABit, AOccupied) |
           RayAttacks<3>(ABit, AOccupied);
}
inline std::uint64_t LineAttacks(int ABit, std::uint64_t AOccupied)
{
    return RayAttacks<4>(ABit, AOccupied) | RayAttacks<5>(ABit, AOccupied) | RayAttacks<6>(ABit, AOccupied) |
           RayAttacks<7>(ABit, AOccupied);
}

// What CountMoves knows of the other side as bit sets: rays and knight steps are walked only
// where such a piece can stand.
struct TTheirBits {
    std::uint64_t Diagonal;  // bishops and queens
    std::uint64_t Line;      // rooks and queens
    std::uint64_t Knights;
    std::uint64_t King;
    const std::uint64_t* Rays[8];  // per direction of the side to move
};

// The pieces as the side to move sees them.
struct TSides {
    std::int8_t UsSign, OurPawn, OurKing, TheirPawn, TheirKnight, TheirBishop, TheirRook, TheirQueen, TheirKing;
    constexpr explicit TSides(int AUs)
        : UsSign(static_cast<std::int8_t>(AUs == 0 ? 1 : -1)),
          OurPawn(static_cast<std::int8_t>(UsSign * cPawn)),
          OurKing(static_cast<std::int8_t>(UsSign * cKing)),
          TheirPawn(static_cast<std::int8_t>(-UsSign * cPawn)),
          TheirKnight(static_cast<std::int8_t>(-UsSign * cKnight)),
          TheirBishop(static_cast<std::int8_t>(-UsSign * cBishop)),
          TheirRook(static_cast<std::int8_t>(-UsSign * cRook)),
          TheirQueen(static_cast<std::int8_t>(-UsSign * cQueen)),
          TheirKing(static_cast<std::int8_t>(-UsSign * cKing))
    {
    }
    constexpr bool IsOpponent(std::int8_t ACell) const
    {
        return ACell != cOffBoardSquare && ACell != cEmptySquare && (ACell ^ UsSign) < 0;
    }
};

// Checks against the king of the side to move and the pieces pinned to it.
struct TKingSafety {
    std::int8_t  Checks[2] = {0, 0};
    TSquareMask  Evasion   = 0;  // first check: the checker and the squares between it and the king
    TSquareMask  Pinned    = 0;
    std::int8_t  PinSquares[8];
    std::uint8_t PinCodes[8];
    int          Pins = 0;

    std::uint8_t PinOf(int ASquare) const
    {
        if (!InMask(Pinned, ASquare))
            return 0;
        for (int i = 0;; ++i)
            if (PinSquares[i] == ASquare)
                return PinCodes[i];
    }
};

template <bool ABits>
inline __attribute__((always_inline)) void ScanKing(const std::int8_t* ASquares, int AKing, const TOffsetA& AOffsets, const TSides& ASides,
              TKingSafety& AResult, const TTheirBits* ABitSets = nullptr)
{
    const int kingBit = ABits ? cGeometry.SquareBit[static_cast<std::size_t>(AKing)] : 0;
    const auto check = [&](int AFrom, int AStep) {
        if (AResult.Checks[0] != 0) {
            AResult.Checks[1] = static_cast<std::int8_t>(AFrom);
            return;
        }
        AResult.Checks[0] = static_cast<std::int8_t>(AFrom);
        for (int s = AKing + AStep; s != AFrom; s += AStep)
            AResult.Evasion |= SquareBit(s);
        AResult.Evasion |= SquareBit(AFrom);
    };
    if (ABits) {
        for (std::size_t d = 0; d < 2; ++d) {
            const int s = AKing + AOffsets[d];
            if (ASquares[s] == ASides.TheirPawn)
                check(s, AOffsets[d]);
        }
    }
    for (std::size_t d = 0; d < 8; ++d) {
        if (ABits && (ABitSets->Rays[d][kingBit] & (d < 4 ? ABitSets->Diagonal : ABitSets->Line)) == 0)
            continue;
        const int step = AOffsets[d];
        int       s    = AKing + step;
        while (ASquares[s] == cEmptySquare)
            s += step;
        const std::int8_t cell = ASquares[s];
        if (cell == cOffBoardSquare)
            continue;
        const std::int8_t slider = d < 4 ? ASides.TheirBishop : ASides.TheirRook;
        if ((cell ^ ASides.UsSign) >= 0) {  // own piece: pinned when a slider stands behind it
            int t = s + step;
            while (ASquares[t] == cEmptySquare)
                t += step;
            if (ASquares[t] == slider || ASquares[t] == ASides.TheirQueen) {
                AResult.PinSquares[AResult.Pins] = static_cast<std::int8_t>(s);
                AResult.PinCodes[AResult.Pins++] = cPinCodeOfDirectionFast[d];
                AResult.Pinned |= SquareBit(s);
            }
        } else if (cell == slider || cell == ASides.TheirQueen) {
            check(s, step);
        } else if (!ABits && d < 2 && cell == ASides.TheirPawn && s == AKing + step) {
            check(s, step);
        }
    }
    if (ABits && (cGeometry.Knight[static_cast<std::size_t>(kingBit)] & ABitSets->Knights) == 0)
        return;
    for (std::size_t d = 8; d < 16; ++d) {
        const int s = AKing + AOffsets[d];
        if (ASquares[s] == ASides.TheirKnight)
            check(s, AOffsets[d]);
    }
}

// Whether the other side attacks ASquare; the caller lifts its king first when the king is
// the piece that wants to go there.
inline bool Attacked(const std::int8_t* ASquares, int ASquare, const TOffsetA& AOffsets, const TSides& ASides);

// The same with the other side's bit sets (8 × 8 boards).
inline __attribute__((always_inline)) bool AttackedBits(const std::int8_t* ASquares, int ASquare,
                                                        const TOffsetA& AOffsets, const TSides& ASides,
                                                        const TTheirBits& ABits)
{
    if (ASquares[ASquare + AOffsets[0]] == ASides.TheirPawn || ASquares[ASquare + AOffsets[1]] == ASides.TheirPawn)
        return true;
    const auto bit = static_cast<std::size_t>(cGeometry.SquareBit[static_cast<std::size_t>(ASquare)]);
    if ((cGeometry.Knight[bit] & ABits.Knights) != 0 || (cGeometry.King[bit] & ABits.King) != 0)
        return true;
    const auto ray = [&](std::size_t ADirection, std::int8_t ASlider) __attribute__((always_inline)) {
        const int   step = AOffsets[ADirection];
        int         s    = ASquare + step;
        std::int8_t cell = ASquares[s];
        while (cell == cEmptySquare) {
            s += step;
            cell = ASquares[s];
        }
        return cell == ASlider || cell == ASides.TheirQueen;
    };
    if ((cGeometry.Diagonals[bit] & ABits.Diagonal) != 0)
        for (std::size_t d = 0; d < 4; ++d)
            if ((ABits.Rays[d][bit] & ABits.Diagonal) != 0 && ray(d, ASides.TheirBishop))
                return true;
    if ((cGeometry.Lines[bit] & ABits.Line) != 0)
        for (std::size_t d = 4; d < 8; ++d)
            if ((ABits.Rays[d][bit] & ABits.Line) != 0 && ray(d, ASides.TheirRook))
                return true;
    return false;
}

inline bool Attacked(const std::int8_t* ASquares, int ASquare, const TOffsetA& AOffsets, const TSides& ASides)
{
    if (ASquares[ASquare + AOffsets[0]] == ASides.TheirPawn || ASquares[ASquare + AOffsets[1]] == ASides.TheirPawn)
        return true;
    for (std::size_t d = 8; d < 16; ++d)
        if (ASquares[ASquare + AOffsets[d]] == ASides.TheirKnight)
            return true;
    for (std::size_t d = 0; d < 8; ++d) {
        const int   step = AOffsets[d];
        int         s    = ASquare + step;
        std::int8_t cell = ASquares[s];
        if (cell == ASides.TheirKing)
            return true;
        while (cell == cEmptySquare) {
            s += step;
            cell = ASquares[s];
        }
        if (cell == ASides.TheirQueen || cell == (d < 4 ? ASides.TheirBishop : ASides.TheirRook))
            return true;
    }
    return false;
}

// An en-passant capture takes two pawns off the row of the capturing pawn: the king must not
// be left open along that row.
bool EnPassantOpensRow(const std::int8_t* ASquares, const TChessBoard& ABoard, int AKing, int AFrom,
                       int AVictim, const TSides& ASides)
{
    std::int64_t kx, ky, fx, fy;
    ABoard.IToXY(AKing, kx, ky);
    ABoard.IToXY(AFrom, fx, fy);
    if (ky != fy)
        return false;
    const int step   = AFrom > AKing ? 1 : -1;
    int       square = AKing + step;
    while (ASquares[square] == cEmptySquare || square == AFrom || square == AVictim)
        square += step;
    return ASquares[square] == ASides.TheirRook || ASquares[square] == ASides.TheirQueen;
}

// Castling of the king on AKing (not in check) under the same tests as the general routine;
// AAdd (destination, kind) for each one allowed. The king is lifted by the caller.
template <typename TAttacked, typename TAdd>
inline void Castle(const std::int8_t* ASquares, int AKing, const TCastles& ACastles, int AUs,
                   const std::array<std::int8_t, 4>& AFinalKPos, TAttacked AAttacked, TAdd AAdd)
{
    const std::size_t base = static_cast<std::size_t>(AUs * 3);
    if (ACastles[base + caKing] != AKing || (ACastles[base + caKingRook] == 0 && ACastles[base + caQueenRook] == 0))
        return;
    for (int type = caKingSide; type <= caQueenSide; ++type) {
        const int rook = ACastles[base + static_cast<std::size_t>(type)];
        if (rook == 0)
            continue;
        const int destination     = AFinalKPos[static_cast<std::size_t>(AUs * 2 + type)];
        const int rookDestination = type == caKingSide ? destination - 1 : destination + 1;
        bool      free            = true;
        if (rook != rookDestination) {
            const int step = rookDestination > rook ? 1 : -1;
            for (int s = rook + step;; s += step) {
                if (ASquares[s] != cEmptySquare && s != AKing) {
                    free = false;
                    break;
                }
                if (s == rookDestination)
                    break;
            }
        }
        if (free && AKing != destination) {
            const int step = destination > AKing ? 1 : -1;
            for (int s = AKing + step;; s += step) {
                if ((ASquares[s] != cEmptySquare && s != rook) || AAttacked(s)) {
                    free = false;
                    break;
                }
                if (s == destination)
                    break;
            }
        }
        if (free && TChessMoveGenerator::CastlingRookShields(ASquares, AKing, rook, destination, AUs))
            free = false;
        if (free)
            AAdd(destination, type == caKingSide ? mkKingSideCastle : mkQueenSideCastle);
    }
}

}  // namespace

bool TChessMoveGenerator::CastlingRookShields(const std::int8_t* ASquares, int AKing, int ARook,
                                              int ADestination, int ASide)
{
    const std::int8_t theirRook  = ASide == 0 ? static_cast<std::int8_t>(-cRook) : cRook;
    const std::int8_t theirQueen = ASide == 0 ? static_cast<std::int8_t>(-cQueen) : cQueen;
    const int         outward    = ARook > AKing ? 1 : -1;
    int               square     = ARook + outward;
    while (ASquares[square] == cEmptySquare)
        square += outward;
    if (ASquares[square] != theirRook && ASquares[square] != theirQueen)
        return false;  // the usual case: the rook stands at the edge or nothing sees through it
    const int low  = AKing < ADestination ? AKing : ADestination;
    const int high = AKing < ADestination ? ADestination : AKing;
    for (square = ARook - outward;; square -= outward) {
        if (square == ADestination || (square != AKing && square >= low && square <= high))
            return true;
        if (ASquares[square] != cEmptySquare && square != AKing)
            return false;
    }
}

bool TChessMoveGenerator::CanGenerateFast() const
{
    return !FEvaluate && !FHasAddHook && !FHasKingHook && FStandardRoutines && !FMustCapture &&
           !FSelfCaptures && FMateKing;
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
        ScanKing<false>(sq, king, o, sides, safety);
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {safety.Checks[0], safety.Checks[1]};
    FKingPos[static_cast<std::size_t>(us)]               = safety.Checks[0] != 0 ? static_cast<std::int8_t>(king) : 0;
    FSide                                                = us;
    Ofst                                                 = o;
    const bool        inCheck = safety.Checks[0] != 0;
    const TSquareMask evasion = safety.Evasion;

    TMoveList* list = FMoveList;
    TMove*     out  = list->FAddMovePointer;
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
                if (pin != 0 && pin != cPinCodeOfDirectionFast[d])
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
                Castle(sq, AFrom, FChessPosition->Castles(), us, FFinalKPos,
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
    const auto added      = static_cast<std::uint64_t>(out - list->FAddMovePointer);
    list->FAddMovePointer = out;
    list->Count += added;
    list->Size += added * sizeof(TMove);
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
    constexpr TOffsetA  o  = cOffsets8[AUs];
    constexpr TSides    sides(AUs);
    const TChessBoard&  board = FChessPosition->Board();

    // The 64 squares as bit sets, bit y × 8 + x: two rows per vector.
    const std::int8_t* first  = sq + cBitBoardStart;
    constexpr std::size_t stride = cBitBoardStride;
    __m128i            rows[4];
    for (std::size_t i = 0; i < 4; ++i)
        rows[i] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + 2 * i * stride)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + (2 * i + 1) * stride)));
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
        their.Rays[d] = cGeometry.Rays[us == 0 ? d : cBlackDirection[d]].data();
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
        ScanKing<true>(sq, king, o, sides, safety, &their);
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {safety.Checks[0], safety.Checks[1]};
    FKingPos[static_cast<std::size_t>(us)]               = safety.Checks[0] != 0 ? static_cast<std::int8_t>(king) : 0;
    const bool          inCheck  = safety.Checks[0] != 0;
    const std::uint8_t* targets  = cTargets.Value[static_cast<std::size_t>(us)].data();
    const std::uint64_t promotes = FPromotePawnTo >= 2 ? static_cast<std::uint64_t>(FPromotePawnTo - 1) : 0;
    std::uint64_t       result   = 0;

    if (safety.Checks[1] == 0) {
        std::uint64_t pinned = 0;
        for (int i = 0; i < safety.Pins; ++i)
            pinned |= std::uint64_t(1) << cGeometry.SquareBit[static_cast<std::size_t>(safety.PinSquares[i])];
        std::uint64_t evasion = ~std::uint64_t(0);
        if (inCheck) {
            evasion = 0;
            for (TSquareMask m = safety.Evasion; m != 0; m &= m - 1) {
                const auto low = static_cast<std::uint64_t>(m);
                const int  s   = low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(m >> 64));
                evasion |= std::uint64_t(1) << cGeometry.SquareBit[static_cast<std::size_t>(s)];
            }
        }

        // Pawns that are not pinned, all at once.
        const std::uint64_t free      = pawns & ~pinned;
        constexpr std::uint64_t fileA = 0x0101010101010101ULL;
        constexpr std::uint64_t fileH = 0x8080808080808080ULL;
        std::uint64_t single, twice, west, east, last;
        if (us == 0) {
            single = (free << 8) & empty;
            twice  = ((single & 0x0000000000FF0000ULL) << 8) & empty;
            west   = ((free & ~fileA) << 7) & opponent;
            east   = ((free & ~fileH) << 9) & opponent;
            last   = 0xFF00000000000000ULL;
        } else {
            single = (free >> 8) & empty;
            twice  = ((single & 0x0000FF0000000000ULL) >> 8) & empty;
            west   = ((free & ~fileA) >> 9) & opponent;
            east   = ((free & ~fileH) >> 7) & opponent;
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
            result += static_cast<std::uint64_t>(BitCount<APopCount>(cGeometry.Knight[static_cast<std::size_t>(__builtin_ctzll(knights))] & allowed));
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
                        if (cPinCodeOfDirectionFast[d] != pin)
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
        Castle(sq, king, FChessPosition->Castles(), us, FFinalKPos,
               [&](int ASquare) { return AttackedBits(sq, ASquare, o, sides, their); },
               [&](int, std::int8_t) { ++result; });
    sq[king] = sides.OurKing;
    return result;
}
}  // namespace app
