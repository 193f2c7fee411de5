#pragma once

// The geometry of chess pieces on the mailbox board (a border of off-board cells around the
// playable ones), shared by every chess generator and counter: direction tables, pin codes,
// bit counting, row scans, the 8 × 8 board as bit sets, and the tests for checks, pins,
// attacked squares and castling paths. Everything here is inline or constexpr: the generators'
// inner loops call it per square.
//
// Directions, in the numbering of the side they belong to: 0 … 3 diagonals (forward-left,
// forward-right, back-left, back-right), 4 forward, 5 left, 6 right, 7 back, 8 … 15 the knight's
// jumps. A pawn captures along 0 and 1 and steps along 4.

#include <array>
#include <cstdint>
#include <emmintrin.h>

#include "game/uChessBoard.h"
#include "game/uChessTypes.h"
#include "game/uMove.h"

namespace app {
using TOffsetA = std::array<std::int8_t, 16>;

// The direction table of ASide on a board whose rows are AStride cells apart.
constexpr TOffsetA DirectionTable(int AStride, int ASide)
{
    const int  s  = ASide == 0 ? AStride : -AStride;
    const auto i8 = [](int AValue) { return static_cast<std::int8_t>(AValue); };
    // Left and right stay the same for both sides: only the rows turn round.
    return {i8(s - 1), i8(s + 1), i8(-s - 1), i8(-s + 1), i8(s), i8(-1), i8(1), i8(-s),
            i8(2 * s - 1), i8(2 * s + 1), i8(s - 2), i8(-s - 2), i8(s + 2), i8(-s + 2),
            i8(-2 * s - 1), i8(-2 * s + 1)};
}
// Boards 8 wide: rows of 10 cells.
constexpr std::array<TOffsetA, 2> cDirections8 = {DirectionTable(10, 0), DirectionTable(10, 1)};

// Pin codes name the line a pinned piece may still move along: 1 the file, 2 the rank, 4 and 8
// the two diagonals; 0 = not pinned. The code of a slider's own direction d (0 … 7):
constexpr std::array<std::uint8_t, 8> cPinCodeOfDirection = {4, 8, 8, 4, 1, 2, 2, 1};
// The code, in the directions of the side owning the pinned piece, when a slider of the other
// side walks along its own direction d and finds it.
constexpr std::array<std::uint8_t, 8> cPinCodeForOpponent = {8, 4, 4, 8, 1, 2, 2, 1};

// The number of bits set. AHardware: the caller runs where the popcnt instruction exists;
// otherwise the portable count, since without a popcnt target the builtin becomes a call.
template <bool AHardware = false>
inline __attribute__((always_inline)) int BitCount(std::uint64_t AValue)
{
    if (AHardware) {
        // The instruction itself: the compiler may not use it without a target option.
        std::uint64_t result;
        asm("popcnt %1, %0" : "=r"(result) : "r"(AValue) : "cc");
        return static_cast<int>(result);
    }
    AValue = AValue - ((AValue >> 1) & 0x5555555555555555ULL);
    AValue = (AValue & 0x3333333333333333ULL) + ((AValue >> 2) & 0x3333333333333333ULL);
    AValue = (AValue + (AValue >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((AValue * 0x0101010101010101ULL) >> 56);
}

// ---------------------------------------------------------------------------------------------
// Row scans: 8 consecutive cells in one load, their pieces as a byte mask (bit k = cell k).

inline __m128i LoadRow(const std::int8_t* ACells)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ACells));
}
// White's pieces: positive, but not the off-board value.
inline std::uint64_t RowWhite(__m128i ARow)
{
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_andnot_si128(
                                          _mm_cmpeq_epi8(ARow, _mm_set1_epi8(cOffBoardSquare)),
                                          _mm_cmpgt_epi8(ARow, _mm_setzero_si128()))) &
                                      0xFF);
}
inline std::uint64_t RowBlack(__m128i ARow)
{
    return static_cast<std::uint64_t>(_mm_movemask_epi8(ARow) & 0xFF);
}
inline std::uint64_t RowEqual(__m128i ARow, std::int8_t AValue)
{
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(ARow, _mm_set1_epi8(AValue))) & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// The 8 × 8 board as bit sets: bit y × 8 + x is square 21 + x + 10 y.

constexpr int cBitBoardStart  = 21;
constexpr int cBitBoardStride = 10;
constexpr int BitSquare(int ABit)
{
    return cBitBoardStart + (ABit & 7) + cBitBoardStride * (ABit >> 3);
}
constexpr std::uint64_t cFileA = 0x0101010101010101ULL;
constexpr std::uint64_t cFileH = 0x8080808080808080ULL;

struct TBitGeometry {
    // Per direction in White's numbering (0 … 7), the squares along the ray from each square.
    std::array<std::array<std::uint64_t, 64>, 8> Rays{};
    std::array<std::uint64_t, 64> Diagonals{};  // union of directions 0 … 3
    std::array<std::uint64_t, 64> Lines{};      // union of directions 4 … 7
    std::array<std::uint64_t, 64> Knight{};
    std::array<std::uint64_t, 64> King{};
    std::array<std::uint8_t, 128> SquareBit{};
    std::array<std::int8_t, 64>   Square{};  // BitSquare as a table: one load in the hot loops
    constexpr TBitGeometry()
    {
        constexpr int dx[8]  = {-1, 1, -1, 1, 0, -1, 1, 0};
        constexpr int dy[8]  = {1, 1, -1, -1, 1, 0, 0, -1};
        constexpr int kdx[8] = {-1, 1, -2, -2, 2, 2, -1, 1};
        constexpr int kdy[8] = {2, 2, 1, -1, 1, -1, -2, -2};
        const auto    on     = [](int AX, int AY) { return AX >= 0 && AX < 8 && AY >= 0 && AY < 8; };
        for (int bit = 0; bit < 64; ++bit) {
            const int x = bit & 7;
            const int y = bit >> 3;
            const auto b = static_cast<std::size_t>(bit);
            SquareBit[static_cast<std::size_t>(BitSquare(bit))] = static_cast<std::uint8_t>(bit);
            Square[b]                                           = static_cast<std::int8_t>(BitSquare(bit));
            for (int d = 0; d < 8; ++d) {
                const auto dd = static_cast<std::size_t>(d);
                for (int tx = x + dx[d], ty = y + dy[d]; on(tx, ty); tx += dx[d], ty += dy[d])
                    Rays[dd][b] |= std::uint64_t(1) << (ty * 8 + tx);
                if (on(x + dx[d], y + dy[d]))
                    King[b] |= std::uint64_t(1) << ((y + dy[d]) * 8 + x + dx[d]);
                if (on(x + kdx[d], y + kdy[d]))
                    Knight[b] |= std::uint64_t(1) << ((y + kdy[d]) * 8 + x + kdx[d]);
            }
            for (std::size_t d = 0; d < 4; ++d) {
                Diagonals[b] |= Rays[d][b];
                Lines[b] |= Rays[d + 4][b];
            }
        }
    }
};
constexpr TBitGeometry cBitGeometry;
// Black's direction d in White's numbering.
constexpr std::array<std::size_t, 8> cBlackDirection = {2, 3, 0, 1, 7, 5, 6, 4};

// The squares a slider on ABit reaches along one ray, up to and with the first piece in
// AOccupied. Rays towards higher bits meet it at their lowest set bit, the others at their
// highest; a sentinel bit stands for "none" (the ray beyond it is empty).
template <std::size_t ADirection>
inline std::uint64_t RayAttacks(int ABit, std::uint64_t AOccupied)
{
    constexpr bool upward = ADirection == 0 || ADirection == 1 || ADirection == 4 || ADirection == 6;
    const std::uint64_t ray = cBitGeometry.Rays[ADirection][static_cast<std::size_t>(ABit)];
    const int blocker = upward ? __builtin_ctzll((ray & AOccupied) | 0x8000000000000000ULL)
                               : 63 - __builtin_clzll((ray & AOccupied) | 1);
    return ray ^ cBitGeometry.Rays[ADirection][static_cast<std::size_t>(blocker)];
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

// ---------------------------------------------------------------------------------------------
// Checks, pins and attacks, seen from the side to move.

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
    // The other side's slider for direction d (0 … 7) other than the queen.
    constexpr std::int8_t TheirSlider(std::size_t ADirection) const
    {
        return ADirection < 4 ? TheirBishop : TheirRook;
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
    // Per direction 0 … 7 the first piece seen from the king; 0 = none.
    int          Blockers[8];

    std::uint8_t PinOf(int ASquare) const
    {
        if (!InMask(Pinned, ASquare))
            return 0;
        for (int i = 0;; ++i)
            if (PinSquares[i] == ASquare)
                return PinCodes[i];
    }
};

// Looks outward from the king on AKing for checks and pins along the cells (atomic's list, on
// boards of any size), and records the first piece of each ray. Pawn checks come after the
// knights' in the order of the checkers found.
inline __attribute__((always_inline)) void ScanKing(const std::int8_t* ASquares, int AKing, const TOffsetA& AOffsets,
                                                    const TSides& ASides, TKingSafety& AResult)
{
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
    for (std::size_t d = 0; d < 8; ++d) {
        const int step = AOffsets[d];
        int       s    = AKing + step;
        while (ASquares[s] == cEmptySquare)
            s += step;
        const std::int8_t cell = ASquares[s];
        AResult.Blockers[d]    = cell == cOffBoardSquare ? 0 : s;
        if (cell == cOffBoardSquare)
            continue;
        const std::int8_t slider = ASides.TheirSlider(d);
        if ((cell ^ ASides.UsSign) >= 0) {  // own piece: pinned when a slider stands behind it
            int t = s + step;
            while (ASquares[t] == cEmptySquare)
                t += step;
            if (ASquares[t] == slider || ASquares[t] == ASides.TheirQueen) {
                AResult.PinSquares[AResult.Pins] = static_cast<std::int8_t>(s);
                AResult.PinCodes[AResult.Pins++] = cPinCodeOfDirection[d];
                AResult.Pinned |= SquareBit(s);
            }
        } else if (cell == slider || cell == ASides.TheirQueen) {
            check(s, step);
        }
    }
    for (std::size_t d = 8; d < 16; ++d) {
        const int s = AKing + AOffsets[d];
        if (ASquares[s] == ASides.TheirKnight)
            check(s, AOffsets[d]);
    }
    for (std::size_t d = 0; d < 2; ++d) {
        const int s = AKing + AOffsets[d];
        if (ASquares[s] == ASides.TheirPawn)
            check(s, AOffsets[d]);
    }
}

// Whether the other side attacks ASquare on the board as it stands; the caller lifts its king
// first when the king is the piece that wants to go there.
inline __attribute__((always_inline)) bool Attacked(const std::int8_t* ASquares, int ASquare, const TOffsetA& AOffsets,
                                                    const TSides& ASides)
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
        if (cell == ASides.TheirQueen || cell == ASides.TheirSlider(d))
            return true;
    }
    return false;
}

// Whether the other side's men attack ASquare on the board as it stands (atomic, where kings
// attack nothing): the sliders first, since a capture's explosion opens lines far more often
// than it uncovers a knight or a pawn.
inline __attribute__((always_inline)) bool AttackedByMen(const std::int8_t* ASquares, int ASquare,
                                                         const TOffsetA& AOffsets, const TSides& ASides)
{
    for (std::size_t d = 0; d < 8; ++d) {
        const int step = AOffsets[d];
        int       to   = ASquare + step;
        while (ASquares[to] == cEmptySquare)
            to += step;
        if (ASquares[to] == ASides.TheirQueen || ASquares[to] == ASides.TheirSlider(d))
            return true;
    }
    for (std::size_t d = 8; d < 16; ++d)
        if (ASquares[ASquare + AOffsets[d]] == ASides.TheirKnight)
            return true;
    return ASquares[ASquare + AOffsets[0]] == ASides.TheirPawn || ASquares[ASquare + AOffsets[1]] == ASides.TheirPawn;
}

// An en-passant capture takes two pawns off the row of the capturing pawn on AFrom: whether
// that opens the row between the king on AKing and a rook or queen of the other side.
inline bool EnPassantOpensRow(const std::int8_t* ASquares, const TSquaredBoard& ABoard, int AKing, int AFrom,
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

// ---------------------------------------------------------------------------------------------
// Castling

// The column a castling king lands on, on a board AWidth columns wide: the g- and c-files of
// 8 × 8, and as near to them as a narrower or wider board allows.
constexpr std::int64_t CastlingKingColumn(std::int64_t AWidth, bool AKingSide)
{
    return AKingSide ? (AWidth - 1 < AWidth - AWidth / 2 + 2 ? AWidth - 1 : AWidth - AWidth / 2 + 2)
                     : (AWidth / 2 - 2 > 0 ? AWidth / 2 - 2 : 0);
}
static_assert(CastlingKingColumn(8, true) == 6 && CastlingKingColumn(8, false) == 2);

// Whether an opposing rook or queen behind the castling rook (seen from the king) would reach
// the king's path or destination once king and rook are lifted: the attack tests count the
// castling rook as a shield, which it stops being when it castles (Chess960).
inline bool CastlingRookShields(const std::int8_t* ASquares, int AKing, int ARook, int ADestination, int ASide)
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

// Castling of side AUs's king on AKing (not in check): AAdd(destination, kind) for each
// castling whose rook path and king path are free and whose king path AAttacked(square) does
// not hold for. AKingSafety off (variants without check), the castling rook's shield is not
// asked for either. AFinalKPos: per side the king's king-side and queen-side destination.
template <typename TAttacked, typename TAdd>
inline void Castle(const std::int8_t* ASquares, int AKing, const TCastles& ACastles, int AUs,
                   const std::array<std::int8_t, 4>& AFinalKPos, bool AKingSafety, TAttacked AAttacked, TAdd AAdd)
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
        if (free && AKingSafety && CastlingRookShields(ASquares, AKing, rook, destination, AUs))
            free = false;
        if (free)
            AAdd(destination, static_cast<std::int8_t>(type == caKingSide ? mkKingSideCastle : mkQueenSideCastle));
    }
}
}  // namespace app
