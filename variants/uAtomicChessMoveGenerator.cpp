#include "variants/uAtomicChessMoveGenerator.h"

#include <cstring>
#include <emmintrin.h>

#include "game/uChessPosition.h"

namespace app {
namespace {
// Pin codes as the chess generator keeps them: the line a pinned piece may still move along.
constexpr std::array<std::uint8_t, 8> cPinCodeOfDirection = {4, 8, 8, 4, 1, 2, 2, 1};

// The direction tables of both sides on boards 8 wide (rows of 10 cells).
constexpr std::array<TOffsetA, 2> cBoard8Directions = {{
    {9, 11, -11, -9, 10, -1, 1, -10, 19, 21, 8, -12, 12, -8, -21, -19},
    {-11, -9, 9, 11, -10, -1, 1, 10, -21, -19, -12, 8, -8, 12, 19, 21},
}};

// Bits set, inline: without a popcnt target the builtin becomes a library call.
inline std::uint64_t BitCount(std::uint64_t ASet)
{
    ASet = ASet - ((ASet >> 1) & 0x5555555555555555ULL);
    ASet = (ASet & 0x3333333333333333ULL) + ((ASet >> 2) & 0x3333333333333333ULL);
    ASet = (ASet + (ASet >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (ASet * 0x0101010101010101ULL) >> 56;
}
}  // namespace

void TAtomicChessMoveGenerator::PrepareDirections()
{
    const auto s  = static_cast<int>(FChessPosition->Board().SqXC2());
    const auto i8 = [](int AValue) { return static_cast<std::int8_t>(AValue); };
    FDirections[0] = {i8(s - 1), i8(s + 1), i8(-s - 1), i8(-s + 1), i8(s), i8(-1), i8(1), i8(-s),
                      i8(2 * s - 1), i8(2 * s + 1), i8(s - 2), i8(-s - 2), i8(s + 2), i8(-s + 2),
                      i8(-2 * s - 1), i8(-2 * s + 1)};
    FDirections[1] = {i8(-s - 1), i8(-s + 1), i8(s - 1), i8(s + 1), i8(-s), i8(-1), i8(1), i8(s),
                      i8(-2 * s - 1), i8(-2 * s + 1), i8(-s - 2), i8(s - 2), i8(-s + 2), i8(s + 2),
                      i8(2 * s - 1), i8(2 * s + 1)};
    FDirectionStride = s;
    const TChessBoard& board = FChessPosition->Board();
    FBitSquares.fill(0);
    if (board.SqXC() == 8 && board.SqYC() == 8)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                FBitSquares[static_cast<std::size_t>(8 * y + x)] = static_cast<std::int8_t>(board.XYToI(x, y));
}

void TAtomicChessMoveGenerator::PrepareBoard()
{
    const TChessBoard& board = FChessPosition->Board();
    // A position string of another size replaces the cells: rebuild what depends on them.
    if (board.SqXC2() != FDirectionStride || FPromotionSquares[0][static_cast<std::size_t>(board.XYToI(0, board.SqY()))] == 0) {
        PrepareTables();
        PrepareDirections();
    }
    Squares = FChessPosition->Board().Squares().data();
}

TMoveList* TAtomicChessMoveGenerator::Generate()
{
    if (Evaluate()) {
        // The chess pass gives the static score; its list is replaced by the atomic one.
        FMoveList = inherited::Generate();
        FMoveList->Clear();
    } else {
        FMoveList = TMoveGenerator::Generate();
    }
    PrepareBoard();
    if (FBitSquares[0] == 0)
        GenerateAtomic<false, -1>();
    else if (FChessPosition->Side() == 0)
        GenerateAtomic<false, 0>();
    else
        GenerateAtomic<false, 1>();
    return FMoveList;
}

std::uint64_t TAtomicChessMoveGenerator::CountMoves()
{
    PrepareBoard();
    if (FBitSquares[0] == 0)
        return GenerateAtomic<true, -1>();
    return FChessPosition->Side() == 0 ? GenerateAtomic<true, 0>() : GenerateAtomic<true, 1>();
}

template <bool ACount, int ASide>
std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic()
{
    std::int8_t* const sq     = Squares;
    const TChessBoard& board  = FChessPosition->Board();
    const int          us     = ASide < 0 ? FChessPosition->Side() : ASide;
    // On 8 × 8 boards (ASide ≥ 0) the directions are constants the compiler can fold in.
    const TOffsetA& o = [this, us]() -> const TOffsetA& {
        if constexpr (ASide < 0)
            return FDirections[static_cast<std::size_t>(us)];
        else
            return cBoard8Directions[ASide];
    }();
    const std::int8_t  usSign = us == 0 ? 1 : -1;
    const auto         ourKing   = static_cast<std::int8_t>(usSign * cKing);
    const auto         theirKing = static_cast<std::int8_t>(-ourKing);
    const auto         ourPawn   = usSign;
    const auto         theirPawn = static_cast<std::int8_t>(-usSign);
    const auto isTheirs = [usSign](std::int8_t ACell) {
        return ACell != cOffBoardSquare && ACell != cEmptySquare && (ACell ^ usSign) < 0;
    };

    // Counting on 8 × 8 boards works on bit sets (bit y × 8 + x), built a row at a time; the
    // order of the pieces does not matter then. Otherwise our pieces in used-square order.
    const bool    bits      = ACount && ASide >= 0;
    std::uint64_t empty     = 0;
    std::uint64_t ourPawns  = 0;
    std::uint64_t ourMen    = 0;  // our pieces but the king
    std::uint64_t theirMen  = 0;  // all the opponent's pieces
    std::uint64_t ourKings  = 0;
    const std::int8_t* ours     = nullptr;
    std::int64_t       ourCount = 0;
    if (bits) {
        const __m128i zero    = _mm_setzero_si128();
        const __m128i offside = _mm_set1_epi8(cOffBoardSquare);
        const __m128i pawn    = _mm_set1_epi8(ourPawn);
        const __m128i kingKey = _mm_set1_epi8(ourKing);
        for (int y = 0; y < 8; ++y) {
            const __m128i cells    = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sq + FBitSquares[8 * y]));
            const auto    positive = static_cast<std::uint64_t>(
                _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(cells, offside), _mm_cmpgt_epi8(cells, zero))) & 0xFF);
            const auto negative = static_cast<std::uint64_t>(_mm_movemask_epi8(cells) & 0xFF);
            const int  shift    = 8 * y;
            empty |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, zero)) & 0xFF) << shift;
            ourPawns |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, pawn)) & 0xFF) << shift;
            ourKings |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, kingKey)) & 0xFF) << shift;
            ourMen |= (us == 0 ? positive : negative) << shift;
            theirMen |= (us == 0 ? negative : positive) << shift;
        }
        ourMen &= ~ourKings;
    } else {
        CollectPieces();
        ours     = PieceSquares(us);
        ourCount = PieceCount(us);
    }
    int& king = FKingCache[static_cast<std::size_t>(us)];
    if (sq[king] != ourKing) {
        king = 0;
        if (bits) {
            if (ourKings != 0)
                king = FBitSquares[static_cast<std::size_t>(__builtin_ctzll(ourKings))];
        } else {
            for (std::int64_t n = 0; n < ourCount; ++n)
                if (sq[ours[n]] == ourKing) {
                    king = ours[n];
                    break;
                }
        }
    }
    FKingPos[static_cast<std::size_t>(us)]               = static_cast<std::int8_t>(king);
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {0, 0};
    if (king == 0)
        return 0;  // the king has exploded: the game is over
    int& cachedEnemyKing = FEnemyKingCache[static_cast<std::size_t>(us)];
    if (sq[cachedEnemyKing] != theirKing)
        cachedEnemyKing = static_cast<int>(board.FindPiecePos(theirKing));
    const int enemyKing = cachedEnemyKing;

    // Playable squares one king step apart (a step from a playable square that leaves the
    // board lands on the border, so the difference alone decides).
    const int  stride   = ASide < 0 ? static_cast<int>(board.SqXC2()) : 10;
    const auto adjacent = [stride](int A, int B) {
        const int d = A > B ? A - B : B - A;
        return d == 1 || d == stride - 1 || d == stride || d == stride + 1;
    };
    const bool kingsTouch = enemyKing != 0 && adjacent(king, enemyKing);

    // Whether the opponent's men (its king attacks nothing) attack the square on the board
    // as it stands.
    const auto attackedAt = [&](int ASquare) {
        for (std::size_t d = 0; d < 8; ++d) {
            const int step = o[d];
            int       to   = ASquare + step;
            while (sq[to] == cEmptySquare)
                to += step;
            const std::int8_t cell = sq[to];
            if (!isTheirs(cell))
                continue;
            const std::int8_t kind = Kind(cell);
            if (kind == cQueen || (d < 4 ? kind == cBishop : kind == cRook))
                return true;
        }
        for (std::size_t d = 8; d < 16; ++d)
            if (sq[ASquare + o[d]] == -usSign * cKnight)
                return true;
        return sq[ASquare + o[0]] == theirPawn || sq[ASquare + o[1]] == theirPawn;
    };

    // Checks and pins, looking outward from our king.
    std::int8_t  pinnedSquares[8];
    std::uint8_t pinnedCodes[8];
    int          pins      = 0;
    int          checks[2] = {0, 0};
    const auto   check     = [&checks](int AAttacker) { checks[checks[0] == 0 ? 0 : 1] = AAttacker; };
    int blockers[8];  // per direction the first piece seen from our king; 0 = none
    for (std::size_t d = 0; d < 8; ++d) {
        const int step = o[d];
        int       to   = king + step;
        while (sq[to] == cEmptySquare)
            to += step;
        std::int8_t cell = sq[to];
        blockers[d]      = cell == cOffBoardSquare ? 0 : to;
        if (cell == cOffBoardSquare)
            continue;
        const auto slides = [d](std::int8_t ACell) {
            const std::int8_t kind = Kind(ACell);
            return kind == cQueen || (d < 4 ? kind == cBishop : kind == cRook);
        };
        if (isTheirs(cell)) {
            if (slides(cell))
                check(to);
            continue;
        }
        const int shield = to;
        do
            to += step;
        while (sq[to] == cEmptySquare);
        cell = sq[to];
        if (isTheirs(cell) && slides(cell)) {
            pinnedSquares[pins] = static_cast<std::int8_t>(shield);
            pinnedCodes[pins++] = cPinCodeOfDirection[d];
        }
    }
    for (std::size_t d = 8; d < 16; ++d)
        if (sq[king + o[d]] == -usSign * cKnight)
            check(king + o[d]);
    for (std::size_t d = 0; d < 2; ++d)
        if (sq[king + o[d]] == theirPawn)
            check(king + o[d]);
    const bool inCheck = checks[0] != 0 && !kingsTouch;
    // The usual case: every quiet move of a man is legal.
    const bool quietFree = kingsTouch || (!inCheck && pins == 0);
    if (inCheck)
        FCheckingPiecePosition[static_cast<std::size_t>(us)] = {static_cast<std::int8_t>(checks[0]),
                                                                static_cast<std::int8_t>(checks[1])};
    const auto pinOf = [&](int ASquare) {
        for (int i = 0; i < pins; ++i)
            if (pinnedSquares[i] == ASquare)
                return pinnedCodes[i];
        return std::uint8_t(0);
    };
    const auto isSlider = [sq](int ASquare) {
        const std::int8_t kind = Kind(sq[ASquare]);
        return kind == cBishop || kind == cRook || kind == cQueen;
    };
    const auto between = [&](int ASquare) {  // strictly between our king and the one checker
        return isSlider(checks[0]) && OnLine(king, checks[0], ASquare, true);
    };
    const auto kingAttacked = [&]() { return attackedAt(king); };

    TMove*        out     = ACount ? nullptr : FMoveList->FAddMovePointer;
    std::uint64_t counted = 0;
    const auto    emit    = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured, std::int8_t AKind)
                                __attribute__((always_inline)) {
        if constexpr (ACount) {
            ++counted;
        } else {
            *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                           APiece, ACaptured, AKind, 0};
        }
    };
    // A quiet move of a man: the chess constraints, unless the kings touch.
    const auto quietAllowed = [&](int ATo, std::uint8_t APin, std::uint8_t ALine) __attribute__((always_inline)) {
        if (quietFree)
            return true;
        if (APin != 0 && APin != ALine)
            return false;
        if (!inCheck)
            return true;
        return checks[1] == 0 && between(ATo);
    };
    // A capture: lift what the explosion clears and look at our king.
    const auto captureAllowed = [&](int AFrom, int ATo, int AVictim) {
        if (adjacent(king, ATo))
            return false;  // our own king would explode
        if (enemyKing != 0 && (enemyKing == ATo || adjacent(enemyKing, ATo)))
            return true;  // theirs explodes: the game is won whatever attacks ours
        if (kingsTouch)
            return true;
        if (!inCheck) {
            // Not in check, only a line from our king can open: one whose first piece leaves.
            bool opens = false;
            for (const int blocker : blockers)
                if (blocker != 0 && (blocker == AFrom || blocker == ATo || blocker == AVictim ||
                                     (adjacent(blocker, ATo) && Kind(sq[blocker]) != cPawn))) {
                    opens = true;
                    break;
                }
            if (!opens)
                return true;
        }
        std::int8_t lifted[11];
        int         liftedSquares[11];
        int         liftCount = 0;
        const auto  lift      = [&](int ASquare) {
            liftedSquares[liftCount] = ASquare;
            lifted[liftCount++]      = sq[ASquare];
            sq[ASquare]              = cEmptySquare;
        };
        lift(AFrom);
        lift(ATo);
        if (AVictim != ATo)
            lift(AVictim);
        for (std::size_t d = 0; d < 8; ++d) {
            const int         square = ATo + o[d];
            const std::int8_t cell   = sq[square];
            if (cell != cEmptySquare && cell != cOffBoardSquare && cell != cPawn && cell != -cPawn)
                lift(square);
        }
        const bool attackedAfter = kingAttacked();
        while (liftCount > 0) {
            --liftCount;
            sq[liftedSquares[liftCount]] = lifted[liftCount];
        }
        return !attackedAfter;
    };
    const std::uint8_t* promotion = FPromotionSquares[static_cast<std::size_t>(us)].data();
    const std::int64_t  promoteTo = FPromotePawnTo;
    const auto pawnMove = [&](int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured) __attribute__((always_inline)) {
        if (promotion[ATo] != 0)
            for (std::int64_t kind = promoteTo; kind >= 2; --kind)
                emit(AFrom, ATo, APiece, ACaptured, static_cast<std::int8_t>(kind));
        else
            emit(AFrom, ATo, APiece, ACaptured, mkOrdinary);
    };
    const int enPassant = FChessPosition->EnPassant();

    const auto pieceMoves = [&](int from) __attribute__((always_inline)) {
        const std::int8_t  piece = sq[from];
        const std::uint8_t pin   = pins == 0 ? 0 : pinOf(from);
        switch (Kind(piece)) {
        case cPawn: {
            for (std::size_t d = 0; d < 2; ++d) {
                const int         to   = from + o[d];
                const std::int8_t cell = sq[to];
                if (isTheirs(cell)) {
                    if (captureAllowed(from, to, to))
                        pawnMove(from, to, piece, cell);
                } else if (cell == cEmptySquare && to == enPassant && enPassant != 0) {
                    const int victim = to + o[7];
                    if (sq[victim] == theirPawn && captureAllowed(from, to, victim))
                        emit(from, to, piece, cEmptySquare, mkEnPassant);
                }
            }
            const int to = from + o[4];
            if (sq[to] != cEmptySquare)
                break;
            if (quietAllowed(to, pin, 1))
                pawnMove(from, to, piece, cEmptySquare);
            const int twice = to + o[4];
            if (FDoubleSquares[static_cast<std::size_t>(from)] == ourPawn && sq[twice] == cEmptySquare &&
                quietAllowed(twice, pin, 1))
                emit(from, twice, piece, cEmptySquare, mkDoubleStep);
            break;
        }
        case cKnight:
            for (std::size_t d = 8; d < 16; ++d) {
                const int         to   = from + o[d];
                const std::int8_t cell = sq[to];
                if (cell == cEmptySquare) {
                    if (quietAllowed(to, pin, 255))
                        emit(from, to, piece, cEmptySquare, mkOrdinary);
                } else if (isTheirs(cell) && captureAllowed(from, to, to)) {
                    emit(from, to, piece, cell, mkOrdinary);
                }
            }
            break;
        case cBishop:
        case cRook:
        case cQueen: {
            const std::size_t first = Kind(piece) == cRook ? 4 : 0;
            const std::size_t last  = Kind(piece) == cBishop ? 3 : 7;
            for (std::size_t d = first; d <= last; ++d) {
                const int          step = o[d];
                const std::uint8_t line = cPinCodeOfDirection[d];
                int                to   = from + step;
                for (; sq[to] == cEmptySquare; to += step)
                    if (quietAllowed(to, pin, line))
                        emit(from, to, piece, cEmptySquare, mkOrdinary);
                if (isTheirs(sq[to]) && captureAllowed(from, to, to))
                    emit(from, to, piece, sq[to], mkOrdinary);
            }
            break;
        }
        case cKing: {
            if (from != king)
                break;  // a second king of one side moves nowhere
            sq[from] = cEmptySquare;  // lifted: it must not shield the squares behind it
            for (std::size_t d = 0; d < 8; ++d) {
                const int to = from + o[d];
                if (sq[to] == cEmptySquare && ((enemyKing != 0 && adjacent(to, enemyKing)) || !attackedAt(to)))
                    emit(from, to, piece, cEmptySquare, mkOrdinary);
            }
            sq[from] = piece;
            // Castling: no square the king crosses or reaches may be attacked (a square next
            // to the opposing king counts as safe), and the king may not be in check.
            const TCastles&   castles = FChessPosition->Castles();
            const std::size_t base    = static_cast<std::size_t>(us * 3);
            if (castles[base + caKing] != from || inCheck)
                break;
            for (int type = caKingSide; type <= caQueenSide; ++type) {
                const int rook = castles[base + static_cast<std::size_t>(type)];
                if (rook == 0 || sq[rook] != usSign * cRook)
                    continue;
                const int destination     = FFinalKPos[static_cast<std::size_t>(us * 2 + type)];
                const int rookDestination = type == caKingSide ? destination - 1 : destination + 1;
                bool      free            = true;
                const auto clear = [&](int AFirst, int ALast) {  // every cell from AFirst to ALast
                    const int step = ALast >= AFirst ? 1 : -1;
                    for (int s = AFirst;; s += step) {
                        if (sq[s] != cEmptySquare && s != from && s != rook)
                            return false;
                        if (s == ALast)
                            return true;
                    }
                };
                free = clear(rook, rookDestination) && clear(from, destination);
                if (free) {
                    // King and castling rook lifted: neither may shield a square of the path.
                    sq[from] = cEmptySquare;
                    sq[rook] = cEmptySquare;
                    const int step = destination >= from ? 1 : -1;
                    for (int s = from + (from == destination ? 0 : step);; s += step) {
                        if (attackedAt(s) && !(enemyKing != 0 && adjacent(s, enemyKing))) {
                            free = false;
                            break;
                        }
                        if (s == destination)
                            break;
                    }
                    sq[rook] = static_cast<std::int8_t>(usSign * cRook);
                    sq[from] = piece;
                }
                if (free)
                    emit(from, destination, piece, cEmptySquare,
                         type == caKingSide ? mkKingSideCastle : mkQueenSideCastle);
            }
            break;
        }
        default:
            break;
        }
    };
    if (bits) {
        std::uint64_t men = ourMen;
        if (quietFree) {
            // Pawns in bulk: pushes are counted as sets, captures one by one.
            men &= ~ourPawns;
            const std::uint64_t cFileA    = 0x0101010101010101ULL;
            const std::uint64_t cFileH    = 0x8080808080808080ULL;
            const std::uint64_t lastRow   = us == 0 ? 0xFF00000000000000ULL : 0xFFULL;
            const std::uint64_t doubleRow = us == 0 ? 0xFF00ULL : 0x00FF000000000000ULL;
            const auto forward = [us](std::uint64_t ASet) { return us == 0 ? ASet << 8 : ASet >> 8; };
            const std::uint64_t single = forward(ourPawns) & empty;
            const auto          promotions = static_cast<std::uint64_t>(promoteTo >= 2 ? promoteTo - 1 : 0);
            counted += BitCount(single & ~lastRow) + BitCount(single & lastRow) * promotions;
            counted += BitCount(forward(forward(ourPawns & doubleRow) & empty) & empty);
            // o[0] steps to the column on the left, o[1] to the right.
            const std::uint64_t left  = (us == 0 ? ourPawns << 7 : ourPawns >> 9) & ~cFileH & theirMen;
            const std::uint64_t right = (us == 0 ? ourPawns << 9 : ourPawns >> 7) & ~cFileA & theirMen;
            for (int d = 0; d < 2; ++d)
                for (std::uint64_t targets = d == 0 ? left : right; targets != 0; targets &= targets - 1) {
                    const int to   = FBitSquares[static_cast<std::size_t>(__builtin_ctzll(targets))];
                    const int from = to - o[static_cast<std::size_t>(d)];
                    if (captureAllowed(from, to, to))
                        counted += promotion[to] != 0 ? promotions : 1;
                }
            if (enPassant != 0 && sq[enPassant] == cEmptySquare && sq[enPassant + o[7]] == theirPawn)
                for (int d = 0; d < 2; ++d) {
                    const int from = enPassant - o[static_cast<std::size_t>(d)];
                    if (sq[from] == ourPawn && captureAllowed(from, enPassant, enPassant + o[7]))
                        ++counted;
                }
        }
        for (; men != 0; men &= men - 1)
            pieceMoves(FBitSquares[static_cast<std::size_t>(__builtin_ctzll(men))]);
        pieceMoves(king);
    } else {
        for (std::int64_t n = 0; n < ourCount; ++n)
            pieceMoves(ours[us == 0 ? n : ourCount - 1 - n]);
    }
    if constexpr (ACount) {
        return counted;
    } else {
        const auto added = static_cast<std::uint64_t>(out - FMoveList->FAddMovePointer);
        FMoveList->FAddMovePointer = out;
        FMoveList->Count += added;
        FMoveList->Size += added * sizeof(TMove);
        return added;
    }
}

template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<false, -1>();
template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<false, 0>();
template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<false, 1>();
template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<true, -1>();
template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<true, 0>();
template std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic<true, 1>();
}  // namespace app
