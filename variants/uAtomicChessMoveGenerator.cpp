#include "variants/uAtomicChessMoveGenerator.h"

#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"

namespace app {
// The state of one generation, held as the members of an object on the caller's stack; the
// routines that run per square are inlined, so the compiler keeps that state in registers.
template <bool ACount, int ASide>
class TAtomicChessMoveGenerator::TAtomicMoves {
public:
    explicit TAtomicMoves(TAtomicChessMoveGenerator& AGenerator)
        : G(AGenerator),
          sq(AGenerator.Squares),
          us(ASide < 0 ? AGenerator.FChessPosition->Side() : ASide),
          // On 8 × 8 boards (ASide ≥ 0) the directions are constants the compiler can fold in.
          o(ASide < 0 ? AGenerator.Directions(us) : cDirections8[ASide < 0 ? 0 : ASide]),
          sides(us),
          stride(ASide < 0 ? static_cast<int>(AGenerator.FChessPosition->Board().SqXC2()) : cBitBoardStride),
          promotion(AGenerator.FPromotionSquares[static_cast<std::size_t>(us)].data()),
          promoteTo(AGenerator.FPromotePawnTo),
          enPassant(AGenerator.FChessPosition->EnPassant())
    {
    }

    std::uint64_t Run()
    {
        if (bits)
            CollectBits();
        else
            CollectList();
        if (!FindKings())
            return 0;  // the king has exploded: the game is over
        ScanKing<TPawnChecks::Last, false, true>(sq, king, o, sides, safety);
        inCheck   = safety.Checks[0] != 0 && !kingsTouch;
        quietFree = kingsTouch || (!inCheck && safety.Pins == 0);  // every quiet move of a man is legal
        if (inCheck)
            G.FCheckingPiecePosition[static_cast<std::size_t>(us)] = {safety.Checks[0], safety.Checks[1]};
        if (ACount)
            out = nullptr;
        else
            out = G.FMoveList->AddPosition();
        if (bits) {
            std::uint64_t men = ourMen;
            if (quietFree) {
                men &= ~ourPawns;
                CountPawns();
            }
            for (; men != 0; men &= men - 1)
                PieceMoves(BitSquare(__builtin_ctzll(men)));
            PieceMoves(king);
        } else {
            for (std::int64_t n = 0; n < ourCount; ++n)
                PieceMoves(ours[us == 0 ? n : ourCount - 1 - n]);
        }
        if constexpr (ACount) {
            return counted;
        } else {
            const auto added = static_cast<std::uint64_t>(out - G.FMoveList->AddPosition());
            G.FMoveList->Commit(out);
            return added;
        }
    }

private:
    // Counting on 8 × 8 boards works on bit sets (bit y × 8 + x), built a row at a time; the
    // order of the pieces does not matter then. Otherwise our pieces in used-square order.
    static constexpr bool bits = ACount && ASide >= 0;

    void CollectBits()
    {
        for (int y = 0; y < 8; ++y) {
            const __m128i cells    = LoadRow(sq + BitSquare(8 * y));
            const auto    positive = RowWhite(cells);
            const auto    negative = RowBlack(cells);
            const int     shift    = 8 * y;
            empty |= RowEqual(cells, cEmptySquare) << shift;
            ourPawns |= RowEqual(cells, sides.OurPawn) << shift;
            ourKings |= RowEqual(cells, sides.OurKing) << shift;
            ourMen |= (us == 0 ? positive : negative) << shift;
            theirMen |= (us == 0 ? negative : positive) << shift;
        }
        ourMen &= ~ourKings;
    }
    void CollectList()
    {
        G.CollectPieces();
        ours     = G.PieceSquares(us);
        ourCount = G.PieceCount(us);
    }

    // Both kings, from where they stood last time or searched; false when ours is gone.
    bool FindKings()
    {
        int& cached = G.FKingCache[static_cast<std::size_t>(us)];
        if (sq[cached] != sides.OurKing) {
            cached = 0;
            if (bits) {
                if (ourKings != 0)
                    cached = BitSquare(__builtin_ctzll(ourKings));
            } else {
                for (std::int64_t n = 0; n < ourCount; ++n)
                    if (sq[ours[n]] == sides.OurKing) {
                        cached = ours[n];
                        break;
                    }
            }
        }
        king = cached;
        G.FKingPos[static_cast<std::size_t>(us)]               = static_cast<std::int8_t>(king);
        G.FCheckingPiecePosition[static_cast<std::size_t>(us)] = {0, 0};
        if (king == 0)
            return false;
        int& cachedEnemy = G.FEnemyKingCache[static_cast<std::size_t>(us)];
        if (sq[cachedEnemy] != sides.TheirKing)
            cachedEnemy = static_cast<int>(G.FChessPosition->Board().FindPiecePos(sides.TheirKing));
        enemyKing  = cachedEnemy;
        kingsTouch = enemyKing != 0 && Adjacent(king, enemyKing);
        return true;
    }

    // Playable squares one king step apart (a step from a playable square that leaves the
    // board lands on the border, so the difference alone decides).
    bool Adjacent(int A, int B) const
    {
        const int d = A > B ? A - B : B - A;
        return d == 1 || d == stride - 1 || d == stride || d == stride + 1;
    }
    // Whether the opponent's men (its king attacks nothing) attack the square as the board stands.
    bool AttackedAt(int ASquare) const { return Attacked<false>(sq, ASquare, o, sides); }

    __attribute__((always_inline)) void Emit(int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured,
                                             std::int8_t AKind)
    {
        if constexpr (ACount) {
            ++counted;
        } else {
            *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                           APiece, ACaptured, AKind, 0};
        }
    }
    __attribute__((always_inline)) void PawnMove(int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured)
    {
        if (promotion[ATo] != 0)
            for (std::int64_t kind = promoteTo; kind >= 2; --kind)
                Emit(AFrom, ATo, APiece, ACaptured, static_cast<std::int8_t>(kind));
        else
            Emit(AFrom, ATo, APiece, ACaptured, mkOrdinary);
    }

    // A quiet move of a man: the chess constraints, unless the kings touch. ALine: the pin
    // code of the line the move runs along (255: none, as for a knight).
    __attribute__((always_inline)) bool QuietAllowed(int ATo, std::uint8_t APin, std::uint8_t ALine) const
    {
        if (quietFree)
            return true;
        if (APin != 0 && APin != ALine)
            return false;
        if (!inCheck)
            return true;
        // Only onto a square strictly between our king and the one checker.
        const std::int8_t checkerKind = Kind(sq[safety.Checks[0]]);
        return safety.Checks[1] == 0 &&
               (checkerKind == cBishop || checkerKind == cRook || checkerKind == cQueen) &&
               G.OnLine(king, safety.Checks[0], ATo, true);
    }

    // A capture from AFrom on ATo taking the piece on AVictim.
    bool CaptureAllowed(int AFrom, int ATo, int AVictim)
    {
        if (Adjacent(king, ATo))
            return false;  // our own king would explode
        if (enemyKing != 0 && (enemyKing == ATo || Adjacent(enemyKing, ATo)))
            return true;  // theirs explodes: the game is won whatever attacks ours
        if (kingsTouch)
            return true;
        if (!inCheck && !CaptureMayOpenLine(AFrom, ATo, AVictim))
            return true;
        return !ExplosionExposesKing(AFrom, ATo, AVictim);
    }
    // Not in check, only a line from our king can open: one whose first piece leaves.
    bool CaptureMayOpenLine(int AFrom, int ATo, int AVictim) const
    {
        for (const int blocker : safety.Blockers)
            if (blocker != 0 && (blocker == AFrom || blocker == ATo || blocker == AVictim ||
                                 (Adjacent(blocker, ATo) && Kind(sq[blocker]) != cPawn)))
                return true;
        return false;
    }
    // Tried on the board: lift what the explosion clears and look at our king.
    bool ExplosionExposesKing(int AFrom, int ATo, int AVictim)
    {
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
        const bool attacked = AttackedAt(king);
        while (liftCount > 0) {
            --liftCount;
            sq[liftedSquares[liftCount]] = lifted[liftCount];
        }
        return attacked;
    }

    __attribute__((always_inline)) void PieceMoves(int AFrom)
    {
        const std::int8_t  piece = sq[AFrom];
        const std::uint8_t pin   = safety.Pins == 0 ? 0 : safety.PinOf(AFrom);
        switch (Kind(piece)) {
        case cPawn:
            PawnMoves(AFrom, piece, pin);
            break;
        case cKnight:
            for (std::size_t d = 8; d < 16; ++d) {
                const int         to   = AFrom + o[d];
                const std::int8_t cell = sq[to];
                if (cell == cEmptySquare) {
                    if (QuietAllowed(to, pin, 255))
                        Emit(AFrom, to, piece, cEmptySquare, mkOrdinary);
                } else if (sides.IsOpponent(cell) && CaptureAllowed(AFrom, to, to)) {
                    Emit(AFrom, to, piece, cell, mkOrdinary);
                }
            }
            break;
        case cBishop:
        case cRook:
        case cQueen:
            SliderMoves(AFrom, piece, pin);
            break;
        case cKing:
            if (AFrom != king)
                break;  // a second king of one side moves nowhere
            KingSteps(AFrom, piece);
            Castling(AFrom, piece);
            break;
        default:
            break;
        }
    }
    __attribute__((always_inline)) void PawnMoves(int AFrom, std::int8_t APiece, std::uint8_t APin)
    {
        for (std::size_t d = 0; d < 2; ++d) {
            const int         to   = AFrom + o[d];
            const std::int8_t cell = sq[to];
            if (sides.IsOpponent(cell)) {
                if (CaptureAllowed(AFrom, to, to))
                    PawnMove(AFrom, to, APiece, cell);
            } else if (cell == cEmptySquare && to == enPassant && enPassant != 0) {
                const int victim = to + o[7];
                if (sq[victim] == sides.TheirPawn && CaptureAllowed(AFrom, to, victim))
                    Emit(AFrom, to, APiece, cEmptySquare, mkEnPassant);
            }
        }
        const int to = AFrom + o[4];
        if (sq[to] != cEmptySquare)
            return;
        if (QuietAllowed(to, APin, 1))
            PawnMove(AFrom, to, APiece, cEmptySquare);
        const int twice = to + o[4];
        if (G.FDoubleSquares[static_cast<std::size_t>(AFrom)] == sides.OurPawn && sq[twice] == cEmptySquare &&
            QuietAllowed(twice, APin, 1))
            Emit(AFrom, twice, APiece, cEmptySquare, mkDoubleStep);
    }
    __attribute__((always_inline)) void SliderMoves(int AFrom, std::int8_t APiece, std::uint8_t APin)
    {
        const std::size_t first = Kind(APiece) == cRook ? 4 : 0;
        const std::size_t last  = Kind(APiece) == cBishop ? 3 : 7;
        for (std::size_t d = first; d <= last; ++d) {
            const int          step = o[d];
            const std::uint8_t line = cPinCodeOfDirection[d];
            int                to   = AFrom + step;
            for (; sq[to] == cEmptySquare; to += step)
                if (QuietAllowed(to, APin, line))
                    Emit(AFrom, to, APiece, cEmptySquare, mkOrdinary);
            if (sides.IsOpponent(sq[to]) && CaptureAllowed(AFrom, to, to))
                Emit(AFrom, to, APiece, sq[to], mkOrdinary);
        }
    }
    // Kings never capture; a square next to the opposing king is safe.
    void KingSteps(int AFrom, std::int8_t APiece)
    {
        sq[AFrom] = cEmptySquare;  // lifted: it must not shield the squares behind it
        for (std::size_t d = 0; d < 8; ++d) {
            const int to = AFrom + o[d];
            if (sq[to] == cEmptySquare && ((enemyKing != 0 && Adjacent(to, enemyKing)) || !AttackedAt(to)))
                Emit(AFrom, to, APiece, cEmptySquare, mkOrdinary);
        }
        sq[AFrom] = APiece;
    }
    // No square the king crosses or reaches may be attacked (a square next to the opposing
    // king counts as safe), and the king may not be in check.
    void Castling(int AFrom, std::int8_t APiece)
    {
        const TCastles&   castles = G.FChessPosition->Castles();
        const std::size_t base    = static_cast<std::size_t>(us * 3);
        if (castles[base + caKing] != AFrom || inCheck)
            return;
        const auto ourRook = static_cast<std::int8_t>(sides.UsSign * cRook);
        for (int type = caKingSide; type <= caQueenSide; ++type) {
            const int rook = castles[base + static_cast<std::size_t>(type)];
            if (rook == 0 || sq[rook] != ourRook)
                continue;
            const int  destination     = G.FFinalKPos[static_cast<std::size_t>(us * 2 + type)];
            const int  rookDestination = type == caKingSide ? destination - 1 : destination + 1;
            const auto clear           = [&](int AFirst, int ALast) {  // every cell from AFirst to ALast
                const int step = ALast >= AFirst ? 1 : -1;
                for (int s = AFirst;; s += step) {
                    if (sq[s] != cEmptySquare && s != AFrom && s != rook)
                        return false;
                    if (s == ALast)
                        return true;
                }
            };
            bool free = clear(rook, rookDestination) && clear(AFrom, destination);
            if (free) {
                // King and castling rook lifted: neither may shield a square of the path.
                sq[AFrom] = cEmptySquare;
                sq[rook]  = cEmptySquare;
                const int step = destination >= AFrom ? 1 : -1;
                for (int s = AFrom + (AFrom == destination ? 0 : step);; s += step) {
                    if (AttackedAt(s) && !(enemyKing != 0 && Adjacent(s, enemyKing))) {
                        free = false;
                        break;
                    }
                    if (s == destination)
                        break;
                }
                sq[rook]  = ourRook;
                sq[AFrom] = APiece;
            }
            if (free)
                Emit(AFrom, destination, APiece, cEmptySquare, type == caKingSide ? mkKingSideCastle : mkQueenSideCastle);
        }
    }

    // Counting on bit sets with every quiet move legal: pushes as sets, captures one by one.
    void CountPawns()
    {
        const std::uint64_t lastRow   = us == 0 ? 0xFF00000000000000ULL : 0xFFULL;
        const std::uint64_t doubleRow = us == 0 ? 0xFF00ULL : 0x00FF000000000000ULL;
        const auto forward = [this](std::uint64_t ASet) { return us == 0 ? ASet << 8 : ASet >> 8; };
        const std::uint64_t single     = forward(ourPawns) & empty;
        const auto          promotions = static_cast<std::uint64_t>(promoteTo >= 2 ? promoteTo - 1 : 0);
        counted += static_cast<std::uint64_t>(BitCount(single & ~lastRow)) +
                   static_cast<std::uint64_t>(BitCount(single & lastRow)) * promotions;
        counted += static_cast<std::uint64_t>(BitCount(forward(forward(ourPawns & doubleRow) & empty) & empty));
        // o[0] steps to the column on the left, o[1] to the right.
        const std::uint64_t left  = (us == 0 ? ourPawns << 7 : ourPawns >> 9) & ~cFileH & theirMen;
        const std::uint64_t right = (us == 0 ? ourPawns << 9 : ourPawns >> 7) & ~cFileA & theirMen;
        for (std::size_t d = 0; d < 2; ++d)
            for (std::uint64_t targets = d == 0 ? left : right; targets != 0; targets &= targets - 1) {
                const int to   = BitSquare(__builtin_ctzll(targets));
                const int from = to - o[d];
                if (CaptureAllowed(from, to, to))
                    counted += promotion[to] != 0 ? promotions : 1;
            }
        if (enPassant != 0 && sq[enPassant] == cEmptySquare && sq[enPassant + o[7]] == sides.TheirPawn)
            for (std::size_t d = 0; d < 2; ++d) {
                const int from = enPassant - o[d];
                if (sq[from] == sides.OurPawn && CaptureAllowed(from, enPassant, enPassant + o[7]))
                    ++counted;
            }
    }

    TAtomicChessMoveGenerator& G;
    std::int8_t* const         sq;
    const int                  us;
    const TOffsetA&            o;
    const TSides               sides;
    const int                  stride;
    const std::uint8_t*        promotion;
    const std::int64_t         promoteTo;
    const int                  enPassant;

    std::uint64_t      empty    = 0;
    std::uint64_t      ourPawns = 0;
    std::uint64_t      ourMen   = 0;  // our pieces but the king
    std::uint64_t      theirMen = 0;  // all the opponent's pieces
    std::uint64_t      ourKings = 0;
    const std::int8_t* ours     = nullptr;
    std::int64_t       ourCount = 0;

    int         king       = 0;
    int         enemyKing  = 0;
    bool        kingsTouch = false;
    TKingSafety safety;
    bool        inCheck   = false;
    bool        quietFree = false;

    TMove*        out     = nullptr;
    std::uint64_t counted = 0;
};

void TAtomicChessMoveGenerator::PrepareBoard()
{
    const TChessBoard& board = FChessPosition->Board();
    // A position string of another size replaces the cells: rebuild what depends on them.
    if (board.SqXC2() != FBoardStride || FPromotionSquares[0][static_cast<std::size_t>(board.XYToI(0, board.SqY()))] == 0) {
        PrepareTables();
        FBoardStride = board.SqXC2();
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
    if (!BitBoard())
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
    if (!BitBoard())
        return GenerateAtomic<true, -1>();
    return FChessPosition->Side() == 0 ? GenerateAtomic<true, 0>() : GenerateAtomic<true, 1>();
}

template <bool ACount, int ASide>
std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic()
{
    TAtomicMoves<ACount, ASide> moves(*this);
    return moves.Run();
}
}  // namespace app
