#include "variants/uAtomicChessMoveGenerator.h"

#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"

namespace app {
// What the test of a capture reads. Captures are few, so that test runs out of line; it gets
// this record rather than the generation's state, whose address would otherwise escape and
// keep the whole state (counter, pins, flags) in memory through the hot loops.
struct TAtomicCaptureScene {
    std::int8_t*       Squares    = nullptr;
    const TKingSafety* Safety     = nullptr;
    const TOffsetA*    Directions = nullptr;
    int                Side       = 0;
    int                Stride     = 0;
    int                King       = 0;
    int                EnemyKing  = 0;
    bool               KingsTouch = false;
    bool               InCheck    = false;
};

// The state of one generation, held as the members of an object on the caller's stack. The
// routines that run per square are inlined into GenerateAtomic, so the compiler can keep that
// state in registers; the king-safety record and the capture scene live apart.
template <bool ACount, int ASide>
class TAtomicChessMoveGenerator::TAtomicMoves {
public:
    TAtomicMoves(TAtomicChessMoveGenerator& AGenerator, TKingSafety& ASafety, TAtomicCaptureScene& AScene)
        : FGenerator(AGenerator),
          FSafety(ASafety),
          FScene(AScene),
          FSquares(AGenerator.Squares),
          FSideToMove(ASide < 0 ? AGenerator.FChessPosition->Side() : ASide),
          FBoardDirections(AGenerator.Directions(FSideToMove)),
          FBoardSides(FSideToMove),
          FRowStride(ASide < 0 ? static_cast<int>(AGenerator.FChessPosition->Board().SqXC2()) : cBitBoardStride),
          FPromotion(AGenerator.FPromotionSquares[static_cast<std::size_t>(FSideToMove)].data()),
          FPromoteTo(AGenerator.FPromotePawnTo),
          FEnPassant(AGenerator.FChessPosition->EnPassant())
    {
    }

    __attribute__((always_inline)) std::uint64_t Run()
    {
        if (cBits)
            CollectBits();
        else
            CollectList();
        if (!FindKings())
            return 0;  // the king has exploded: the game is over
        ScanKing(FSquares, FKing, Directions(), Sides(), FSafety);
        FInCheck   = FSafety.Checks[0] != 0 && !FKingsTouch;
        FPins      = FSafety.Pins;
        FQuietFree = FKingsTouch || (!FInCheck && FPins == 0);  // every quiet move of a man is legal
        FScene     = {FSquares, &FSafety, &Directions(), Us(), Stride(), FKing, FEnemyKing, FKingsTouch, FInCheck};
        if (FInCheck)
            FGenerator.FCheckingPiecePosition[static_cast<std::size_t>(Us())] = {FSafety.Checks[0], FSafety.Checks[1]};
        if (ACount)
            FOut = nullptr;
        else
            FOut = FGenerator.FMoveList->AddPosition();
        if (cBits) {
            std::uint64_t men = FOurMen;
            if (FQuietFree) {
                men &= ~FOurPawns;
                CountPawns();
            }
            for (; men != 0; men &= men - 1)
                PieceMoves(BitTableSquare(__builtin_ctzll(men)));
            PieceMoves(FKing);
        } else {
            for (std::int64_t n = 0; n < FOurCount; ++n)
                PieceMoves(FOurs[Us() == 0 ? n : FOurCount - 1 - n]);
        }
        if constexpr (ACount) {
            return FCounted;
        } else {
            const auto added = static_cast<std::uint64_t>(FOut - FGenerator.FMoveList->AddPosition());
            FGenerator.FMoveList->Commit(FOut);
            return added;
        }
    }

private:
    // Counting on 8 × 8 boards works on bit sets (bit y × 8 + x), built a row at a time; the
    // order of the pieces does not matter then. Otherwise our pieces in used-square order.
    static constexpr bool cBits = ACount && ASide >= 0;
    // On 8 × 8 boards (ASide ≥ 0) the side and the directions are constants the compiler can
    // fold in; otherwise they are read from the board.
    static constexpr TSides cSides8{ASide < 0 ? 0 : ASide};

    int Us() const
    {
        if constexpr (ASide >= 0)
            return ASide;
        else
            return FSideToMove;
    }
    const TOffsetA& Directions() const
    {
        if constexpr (ASide >= 0)
            return cDirections8[ASide];
        else
            return FBoardDirections;
    }
    const TSides& Sides() const
    {
        if constexpr (ASide >= 0)
            return cSides8;
        else
            return FBoardSides;
    }
    static int BitTableSquare(int ABit) { return cBitGeometry.Square[static_cast<std::size_t>(ABit)]; }
    int        Stride() const
    {
        if constexpr (ASide >= 0)
            return cBitBoardStride;
        else
            return FRowStride;
    }

    void CollectBits()
    {
        std::uint64_t empty = 0, pawns = 0, kings = 0, white = 0, black = 0;
        for (int y = 0; y < 8; ++y) {
            const __m128i cells = LoadRow(FSquares + BitSquare(8 * y));
            const int     shift = 8 * y;
            empty |= RowEqual(cells, cEmptySquare) << shift;
            pawns |= RowEqual(cells, Sides().OurPawn) << shift;
            kings |= RowEqual(cells, Sides().OurKing) << shift;
            white |= RowWhite(cells) << shift;
            black |= RowBlack(cells) << shift;
        }
        FEmpty     = empty;
        FOurPawns  = pawns;
        FOurKings  = kings;
        FOurMen    = (Us() == 0 ? white : black) & ~kings;
        FTheirMen  = Us() == 0 ? black : white;
    }
    void CollectList()
    {
        FGenerator.CollectPieces();
        FOurs     = FGenerator.PieceSquares(Us());
        FOurCount = FGenerator.PieceCount(Us());
    }

    // Both kings, from where they stood last time or searched; false when ours is gone.
    bool FindKings()
    {
        int& cached = FGenerator.FKingCache[static_cast<std::size_t>(Us())];
        if (FSquares[cached] != Sides().OurKing) {
            cached = 0;
            if (cBits) {
                if (FOurKings != 0)
                    cached = BitTableSquare(__builtin_ctzll(FOurKings));
            } else {
                for (std::int64_t n = 0; n < FOurCount; ++n)
                    if (FSquares[FOurs[n]] == Sides().OurKing) {
                        cached = FOurs[n];
                        break;
                    }
            }
        }
        FKing = cached;
        FGenerator.FKingPos[static_cast<std::size_t>(Us())]               = static_cast<std::int8_t>(FKing);
        FGenerator.FCheckingPiecePosition[static_cast<std::size_t>(Us())] = {0, 0};
        if (FKing == 0)
            return false;
        int& cachedEnemy = FGenerator.FEnemyKingCache[static_cast<std::size_t>(Us())];
        if (FSquares[cachedEnemy] != Sides().TheirKing)
            cachedEnemy = static_cast<int>(FGenerator.FChessPosition->Board().FindPiecePos(Sides().TheirKing));
        FEnemyKing  = cachedEnemy;
        FKingsTouch = FEnemyKing != 0 && Adjacent(FKing, FEnemyKing);
        return true;
    }

    // Playable squares one king step apart (a step from a playable square that leaves the
    // board lands on the border, so the difference alone decides).
    static bool Adjacent(int AFirst, int ASecond, int AStride)
    {
        const int d = AFirst > ASecond ? AFirst - ASecond : ASecond - AFirst;
        return d == 1 || d == AStride - 1 || d == AStride || d == AStride + 1;
    }
    bool Adjacent(int AFirst, int ASecond) const { return Adjacent(AFirst, ASecond, Stride()); }
    // Whether the opponent's men (its king attacks nothing) attack the square as the board stands.
    bool AttackedAt(int ASquare) const { return AttackedByMen(FSquares, ASquare, Directions(), Sides()); }

    __attribute__((always_inline)) void Emit(int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured,
                                             std::int8_t AKind)
    {
        if constexpr (ACount) {
            ++FCounted;
        } else {
            *FOut++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                           APiece, ACaptured, AKind, 0};
        }
    }
    __attribute__((always_inline)) void PawnMove(int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured)
    {
        if (FPromotion[ATo] != 0)
            for (std::int64_t kind = FPromoteTo; kind >= 2; --kind)
                Emit(AFrom, ATo, APiece, ACaptured, static_cast<std::int8_t>(kind));
        else
            Emit(AFrom, ATo, APiece, ACaptured, mkOrdinary);
    }

    // A quiet move of a man: the chess constraints, unless the kings touch. ALine: the pin
    // code of the line the move runs along (255: none, as for a knight).
    __attribute__((always_inline)) bool QuietAllowed(int ATo, std::uint8_t APin, std::uint8_t ALine) const
    {
        if (FQuietFree)
            return true;
        if (APin != 0 && APin != ALine)
            return false;
        if (!FInCheck)
            return true;
        // Only onto a square strictly between our king and the one checker.
        const std::int8_t checkerKind = Kind(FSquares[FSafety.Checks[0]]);
        return FSafety.Checks[1] == 0 &&
               (checkerKind == cBishop || checkerKind == cRook || checkerKind == cQueen) &&
               FGenerator.OnLine(FKing, FSafety.Checks[0], ATo, true);
    }

    // A capture from AFrom on ATo taking the piece on AVictim.
    bool CaptureAllowed(int AFrom, int ATo, int AVictim) const { return CaptureAllowed(FScene, AFrom, ATo, AVictim); }
    static const TOffsetA& Directions(const TAtomicCaptureScene& AScene)
    {
        if constexpr (ASide >= 0)
            return cDirections8[ASide];
        else
            return *AScene.Directions;
    }
    static int Stride(const TAtomicCaptureScene& AScene)
    {
        if constexpr (ASide >= 0)
            return cBitBoardStride;
        else
            return AScene.Stride;
    }
    static bool CaptureAllowed(const TAtomicCaptureScene& AScene, int AFrom, int ATo, int AVictim)
    {
        const int stride = Stride(AScene);
        if (Adjacent(AScene.King, ATo, stride))
            return false;  // our own king would explode
        if (AScene.EnemyKing != 0 && (AScene.EnemyKing == ATo || Adjacent(AScene.EnemyKing, ATo, stride)))
            return true;  // theirs explodes: the game is won whatever attacks ours
        if (AScene.KingsTouch)
            return true;
        if (!AScene.InCheck && !CaptureMayOpenLine(AScene, AFrom, ATo, AVictim))
            return true;
        return !ExplosionExposesKing(AScene, AFrom, ATo, AVictim);
    }
    // Not in check, only a line from our king can open: one whose first piece leaves.
    static bool CaptureMayOpenLine(const TAtomicCaptureScene& AScene, int AFrom, int ATo, int AVictim)
    {
        for (const int blocker : AScene.Safety->Blockers)
            if (blocker != 0 && (blocker == AFrom || blocker == ATo || blocker == AVictim ||
                                 (Adjacent(blocker, ATo, Stride(AScene)) && Kind(AScene.Squares[blocker]) != cPawn)))
                return true;
        return false;
    }
    // Tried on the board: lift what the explosion clears and look at our king.
    static bool ExplosionExposesKing(const TAtomicCaptureScene& AScene, int AFrom, int ATo, int AVictim)
    {
        std::int8_t* const squares = AScene.Squares;
        std::int8_t        lifted[11];
        int                liftedSquares[11];
        int                liftCount = 0;
        const auto         lift      = [&](int ASquare) {
            liftedSquares[liftCount] = ASquare;
            lifted[liftCount++]      = squares[ASquare];
            squares[ASquare]         = cEmptySquare;
        };
        lift(AFrom);
        lift(ATo);
        if (AVictim != ATo)
            lift(AVictim);
        for (std::size_t d = 0; d < 8; ++d) {
            const int         square = ATo + Directions(AScene)[d];
            const std::int8_t cell   = squares[square];
            if (cell != cEmptySquare && cell != cOffBoardSquare && cell != cPawn && cell != -cPawn)
                lift(square);
        }
        const TSides sides(ASide >= 0 ? ASide : AScene.Side);
        const bool   attacked = AttackedByMen(squares, AScene.King, Directions(AScene), sides);
        while (liftCount > 0) {
            --liftCount;
            squares[liftedSquares[liftCount]] = lifted[liftCount];
        }
        return attacked;
    }

    __attribute__((always_inline)) void PieceMoves(int AFrom)
    {
        const std::int8_t  piece = FSquares[AFrom];
        const std::uint8_t pin   = FPins == 0 ? 0 : FSafety.PinOf(AFrom);
        switch (Kind(piece)) {
        case cPawn:
            PawnMoves(AFrom, piece, pin);
            break;
        case cKnight:
            if (cBits && (FQuietFree || (pin == 0 && !FInCheck))) {
                CountFreeMoves(AFrom, cBitGeometry.Knight[BitOf(AFrom)]);
                break;
            }
            for (std::size_t d = 8; d < 16; ++d) {
                const int         to   = AFrom + Directions()[d];
                const std::int8_t cell = FSquares[to];
                if (cell == cEmptySquare) {
                    if (QuietAllowed(to, pin, 255))
                        Emit(AFrom, to, piece, cEmptySquare, mkOrdinary);
                } else if (Sides().IsOpponent(cell) && CaptureAllowed(AFrom, to, to)) {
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
            if (AFrom != FKing)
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
            const int         to   = AFrom + Directions()[d];
            const std::int8_t cell = FSquares[to];
            if (Sides().IsOpponent(cell)) {
                if (CaptureAllowed(AFrom, to, to))
                    PawnMove(AFrom, to, APiece, cell);
            } else if (cell == cEmptySquare && to == FEnPassant && FEnPassant != 0) {
                const int victim = to + Directions()[7];
                if (FSquares[victim] == Sides().TheirPawn && CaptureAllowed(AFrom, to, victim))
                    Emit(AFrom, to, APiece, cEmptySquare, mkEnPassant);
            }
        }
        const int to = AFrom + Directions()[4];
        if (FSquares[to] != cEmptySquare)
            return;
        if (QuietAllowed(to, APin, 1))
            PawnMove(AFrom, to, APiece, cEmptySquare);
        const int twice = to + Directions()[4];
        if (FGenerator.FDoubleSquares[static_cast<std::size_t>(AFrom)] == Sides().OurPawn && FSquares[twice] == cEmptySquare &&
            QuietAllowed(twice, APin, 1))
            Emit(AFrom, twice, APiece, cEmptySquare, mkDoubleStep);
    }
    __attribute__((always_inline)) void SliderMoves(int AFrom, std::int8_t APiece, std::uint8_t APin)
    {
        if (cBits && (FQuietFree || (APin == 0 && !FInCheck))) {
            const std::size_t   bit      = BitOf(AFrom);
            const std::uint64_t occupied = ~FEmpty;
            const std::int8_t   kind     = Kind(APiece);
            std::uint64_t       reach    = 0;
            if (kind != cRook)
                reach |= DiagonalAttacks(static_cast<int>(bit), occupied);
            if (kind != cBishop)
                reach |= LineAttacks(static_cast<int>(bit), occupied);
            CountFreeMoves(AFrom, reach);
            return;
        }
        const std::size_t first = Kind(APiece) == cRook ? 4 : 0;
        const std::size_t last  = Kind(APiece) == cBishop ? 3 : 7;
        for (std::size_t d = first; d <= last; ++d) {
            const int          step = Directions()[d];
            const std::uint8_t line = cPinCodeOfDirection[d];
            int                to   = AFrom + step;
            for (; FSquares[to] == cEmptySquare; to += step)
                if (QuietAllowed(to, APin, line))
                    Emit(AFrom, to, APiece, cEmptySquare, mkOrdinary);
            if (Sides().IsOpponent(FSquares[to]) && CaptureAllowed(AFrom, to, to))
                Emit(AFrom, to, APiece, FSquares[to], mkOrdinary);
        }
    }
    static std::size_t BitOf(int ASquare) { return cBitGeometry.SquareBit[static_cast<std::size_t>(ASquare)]; }
    // Counting on bit sets a man whose quiet moves are all legal: AReach, the squares it
    // reaches (up to and with the first piece on each line); the empty ones counted at once,
    // the captures tested one by one.
    __attribute__((always_inline)) void CountFreeMoves(int AFrom, std::uint64_t AReach)
    {
        FCounted += static_cast<std::uint64_t>(BitCount(AReach & FEmpty));
        for (std::uint64_t targets = AReach & FTheirMen; targets != 0; targets &= targets - 1) {
            const int to = BitTableSquare(__builtin_ctzll(targets));
            if (CaptureAllowed(AFrom, to, to))
                ++FCounted;
        }
    }

    // Kings never capture; a square next to the opposing king is safe.
    __attribute__((always_inline)) void KingSteps(int AFrom, std::int8_t APiece)
    {
        FSquares[AFrom] = cEmptySquare;  // lifted: it must not shield the squares behind it
        for (std::size_t d = 0; d < 8; ++d) {
            const int to = AFrom + Directions()[d];
            if (FSquares[to] == cEmptySquare && ((FEnemyKing != 0 && Adjacent(to, FEnemyKing)) || !AttackedAt(to)))
                Emit(AFrom, to, APiece, cEmptySquare, mkOrdinary);
        }
        FSquares[AFrom] = APiece;
    }
    // No square the king crosses or reaches may be attacked (a square next to the opposing
    // king counts as safe), and the king may not be in check.
    __attribute__((always_inline)) void Castling(int AFrom, std::int8_t APiece)
    {
        const TCastles&   castles = FGenerator.FChessPosition->Castles();
        const std::size_t base    = static_cast<std::size_t>(Us() * 3);
        if (castles[base + caKing] != AFrom || FInCheck)
            return;
        const auto ourRook = static_cast<std::int8_t>(Sides().UsSign * cRook);
        for (int type = caKingSide; type <= caQueenSide; ++type) {
            const int rook = castles[base + static_cast<std::size_t>(type)];
            if (rook == 0 || FSquares[rook] != ourRook)
                continue;
            const int  destination     = FGenerator.FFinalKPos[static_cast<std::size_t>(Us() * 2 + type)];
            const int  rookDestination = type == caKingSide ? destination - 1 : destination + 1;
            const auto clear           = [&](int AFirst, int ALast) {  // every cell from AFirst to ALast
                const int step = ALast >= AFirst ? 1 : -1;
                for (int s = AFirst;; s += step) {
                    if (FSquares[s] != cEmptySquare && s != AFrom && s != rook)
                        return false;
                    if (s == ALast)
                        return true;
                }
            };
            bool free = clear(rook, rookDestination) && clear(AFrom, destination);
            if (free) {
                // King and castling rook lifted: neither may shield a square of the path.
                FSquares[AFrom] = cEmptySquare;
                FSquares[rook]  = cEmptySquare;
                const int step = destination >= AFrom ? 1 : -1;
                for (int s = AFrom + (AFrom == destination ? 0 : step);; s += step) {
                    if (AttackedAt(s) && !(FEnemyKing != 0 && Adjacent(s, FEnemyKing))) {
                        free = false;
                        break;
                    }
                    if (s == destination)
                        break;
                }
                FSquares[rook]  = ourRook;
                FSquares[AFrom] = APiece;
            }
            if (free)
                Emit(AFrom, destination, APiece, cEmptySquare, type == caKingSide ? mkKingSideCastle : mkQueenSideCastle);
        }
    }

    // Counting on bit sets with every quiet move legal: pushes as sets, captures one by one.
    __attribute__((always_inline)) void CountPawns()
    {
        const std::uint64_t lastRow   = Us() == 0 ? 0xFF00000000000000ULL : 0xFFULL;
        const std::uint64_t doubleRow = Us() == 0 ? 0xFF00ULL : 0x00FF000000000000ULL;
        const auto forward = [this](std::uint64_t ASet) { return Us() == 0 ? ASet << 8 : ASet >> 8; };
        const std::uint64_t single     = forward(FOurPawns) & FEmpty;
        const auto          promotions = static_cast<std::uint64_t>(FPromoteTo >= 2 ? FPromoteTo - 1 : 0);
        FCounted += static_cast<std::uint64_t>(BitCount(single & ~lastRow)) +
                   static_cast<std::uint64_t>(BitCount(single & lastRow)) * promotions;
        FCounted += static_cast<std::uint64_t>(BitCount(forward(forward(FOurPawns & doubleRow) & FEmpty) & FEmpty));
        // o[0] steps to the column on the left, o[1] to the right.
        const std::uint64_t left  = (Us() == 0 ? FOurPawns << 7 : FOurPawns >> 9) & ~cFileH & FTheirMen;
        const std::uint64_t right = (Us() == 0 ? FOurPawns << 9 : FOurPawns >> 7) & ~cFileA & FTheirMen;
        for (std::size_t d = 0; d < 2; ++d)
            for (std::uint64_t targets = d == 0 ? left : right; targets != 0; targets &= targets - 1) {
                const int to   = BitTableSquare(__builtin_ctzll(targets));
                const int from = to - Directions()[d];
                if (CaptureAllowed(from, to, to))
                    FCounted += FPromotion[to] != 0 ? promotions : 1;
            }
        if (FEnPassant != 0 && FSquares[FEnPassant] == cEmptySquare && FSquares[FEnPassant + Directions()[7]] == Sides().TheirPawn)
            for (std::size_t d = 0; d < 2; ++d) {
                const int from = FEnPassant - Directions()[d];
                if (FSquares[from] == Sides().OurPawn && CaptureAllowed(from, FEnPassant, FEnPassant + Directions()[7]))
                    ++FCounted;
            }
    }

    TAtomicChessMoveGenerator& FGenerator;
    TKingSafety&               FSafety;  // apart: its arrays would keep the rest out of registers
    TAtomicCaptureScene&       FScene;
    std::int8_t* const         FSquares;
    const int                  FSideToMove;
    const TOffsetA&            FBoardDirections;
    const TSides               FBoardSides;
    const int                  FRowStride;
    const std::uint8_t*        FPromotion;
    const std::int64_t         FPromoteTo;
    const int                  FEnPassant;

    std::uint64_t      FEmpty    = 0;
    std::uint64_t      FOurPawns = 0;
    std::uint64_t      FOurMen   = 0;  // our pieces but the king
    std::uint64_t      FTheirMen = 0;  // all the opponent's pieces
    std::uint64_t      FOurKings = 0;
    const std::int8_t* FOurs     = nullptr;
    std::int64_t       FOurCount = 0;

    int         FPins       = 0;  // the count in FSafety, kept where the piece loop reads it
    int         FKing       = 0;
    int         FEnemyKing  = 0;
    bool        FKingsTouch = false;
    bool        FInCheck   = false;
    bool        FQuietFree = false;

    TMove*        FOut     = nullptr;
    std::uint64_t FCounted = 0;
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
    if (const TChessBits* bits = FChessPosition->Bits(); bits != nullptr) {
        const std::uint64_t count =
            CountBits(*bits, FChessPosition->EnPassant(), FChessPosition->Castles(), FChessPosition->Side());
        if (count != cNotCounted)
            return count;
    }
    return FChessPosition->Side() == 0 ? GenerateAtomic<true, 0>() : GenerateAtomic<true, 1>();
}

std::uint64_t TAtomicChessMoveGenerator::CountBits(const TChessBits& ABits, std::int8_t AEnPassant, const TCastles& ACastles, int AUs)
{
    const bool pext = Sliders().Indexing() == TSliderIndexing::Pext;
    if (AUs == 0)
        return pext ? CountFromBits<0, TSliderIndexing::Pext>(ABits, AEnPassant, ACastles)
                    : CountFromBits<0, TSliderIndexing::Magic>(ABits, AEnPassant, ACastles);
    return pext ? CountFromBits<1, TSliderIndexing::Pext>(ABits, AEnPassant, ACastles)
                : CountFromBits<1, TSliderIndexing::Magic>(ABits, AEnPassant, ACastles);
}

std::uint64_t TAtomicChessMoveGenerator::CountRepliesAfter(TChessBits& AChild, const TCastles& ACastles, std::int8_t AEnPassant,
                                                           const TMove& AMove, int AUs)
{
    if (AMove.CapturedPiece != cEmptySquare || AMove.Kind == mkEnPassant) {
        // The explosion: the capturer on the target square and every piece but a pawn around it.
        const int           to    = cBitGeometry.SquareBit[static_cast<std::size_t>(AMove.ToSquare)];
        const std::uint64_t blast = (cBitGeometry.King[static_cast<std::size_t>(to)] & AChild.Occupied() & ~AChild.ByKind[cPawn]) |
                                    std::uint64_t(1) << to;
        for (std::uint64_t& set : AChild.ByKind)
            set &= ~blast;
        for (std::uint64_t& set : AChild.ByColor)
            set &= ~blast;
        // The rights of a rook blown off its square may stay: the count castles only with a
        // rook of its own there.
    }
    return CountBits(AChild, AEnPassant, ACastles, AUs);
}

template <bool ACount, int ASide>
std::uint64_t TAtomicChessMoveGenerator::GenerateAtomic()
{
    TKingSafety                 safety;
    TAtomicCaptureScene         scene;
    TAtomicMoves<ACount, ASide> moves(*this, safety, scene);
    return moves.Run();
}

// The rules of GenerateAtomic on bit sets. Quiet moves of men follow chess's pins and checks
// (unless the kings touch), as sets; every capture is tried by its explosion: the mover, the
// victim and every piece but a pawn next to the target square leave the board.
template <int AUs, TSliderIndexing AIndexing>
std::uint64_t TAtomicChessMoveGenerator::CountFromBits(const TChessBits& ABits, std::int8_t AEnPassant, const TCastles& ACastles)
{
    constexpr int         us      = AUs;
    constexpr int         them    = 1 - AUs;
    const TSliderAttacks& sliders = Sliders();
    const auto bishop = [&](int ABit, std::uint64_t AOccupied) __attribute__((always_inline)) {
        return sliders.Bishop<AIndexing>(ABit, AOccupied);
    };
    const auto rook = [&](int ABit, std::uint64_t AOccupied) __attribute__((always_inline)) {
        return sliders.Rook<AIndexing>(ABit, AOccupied);
    };
    // A processor with BMI2 has popcnt too.
    const auto count  = [](std::uint64_t ASet) {
        return static_cast<std::uint64_t>(BitCount<AIndexing == TSliderIndexing::Pext>(ASet));
    };
    const auto lowest = [](std::uint64_t ASet) { return __builtin_ctzll(ASet); };
    const auto one    = [](int ABit) { return std::uint64_t(1) << ABit; };

    const std::uint64_t ours       = ABits.ByColor[us];
    const std::uint64_t theirs     = ABits.ByColor[them];
    const std::uint64_t occupied   = ours | theirs;
    const std::uint64_t empty      = ~occupied;
    const std::uint64_t allPawns   = ABits.ByKind[cPawn];
    const std::uint64_t kings      = ours & ABits.ByKind[cKing];
    const std::uint64_t theirKings = theirs & ABits.ByKind[cKing];
    if ((kings & (kings - 1)) != 0 || (theirKings & (theirKings - 1)) != 0)
        return cNotCounted;
    FCheckingPiecePosition[static_cast<std::size_t>(us)] = {0, 0};
    FKingPos[static_cast<std::size_t>(us)]               = 0;
    if (kings == 0)
        return 0;  // the king has exploded: the game is over
    const int king = lowest(kings);
    FKingPos[static_cast<std::size_t>(us)] = cBitGeometry.Square[static_cast<std::size_t>(king)];
    const auto k          = static_cast<std::size_t>(king);
    const bool kingsTouch = (cBitGeometry.King[k] & theirKings) != 0;
    // Kings attack nothing.
    const TAttackers    theirMen(ABits, us, false);
    const std::uint64_t theirPawns = theirMen.Pawns;
    // Whether their men among ASurvivors attack ABit while AOccupied is taken.
    const auto attacked = [&](int ABit, std::uint64_t AOccupied, std::uint64_t ASurvivors) __attribute__((always_inline)) {
        return (theirMen.AttackersOf<AIndexing>(sliders, ABit, AOccupied) & ASurvivors) != 0;
    };
    // A capture by the man on AFrom on ATo taking the piece on AVictim.
    const auto captureAllowed = [&](int AFrom, int ATo, int AVictim) {
        const std::uint64_t blast = (cBitGeometry.King[static_cast<std::size_t>(ATo)] & occupied & ~allPawns) | one(AFrom) |
                                    one(ATo) | one(AVictim);
        if ((blast & kings) != 0)
            return false;  // our own king would explode
        if ((blast & theirKings) != 0 || kingsTouch)
            return true;   // theirs explodes, or no check while the kings touch
        return !attacked(king, occupied & ~blast, theirs & ~blast);
    };

    // Kings attack nothing, and while they touch neither side is in check.
    TCheckInfo info;
    if (!kingsTouch)
        SetCheckInfo<AIndexing, false>(info, sliders, theirMen, ours, king);
    const std::uint64_t checkers = info.Checkers;
    if (checkers != 0)
        FCheckingPiecePosition[static_cast<std::size_t>(us)] = {
            cBitGeometry.Square[static_cast<std::size_t>(lowest(checkers))],
            (checkers & (checkers - 1)) != 0 ? cBitGeometry.Square[static_cast<std::size_t>(lowest(checkers & (checkers - 1)))]
                                             : std::int8_t(0)};
    const std::uint64_t pinned = info.Pinned;

    const std::uint64_t promotes = FPromotePawnTo >= 2 ? static_cast<std::uint64_t>(FPromotePawnTo - 1) : 0;
    constexpr std::uint64_t last = us == 0 ? 0xFF00000000000000ULL : 0x00000000000000FFULL;
    const auto forward = [](std::uint64_t ASet) { return us == 0 ? ASet << 8 : ASet >> 8; };
    std::uint64_t result = 0;

    // Quiet moves of men: in check only between the king and a single checker (none in double
    // check). Captures: each tried by its explosion.
    const std::uint64_t quiet =
        (checkers & (checkers - 1)) != 0 ? 0
        : empty & (checkers != 0 ? cBitTables.Between[k][static_cast<std::size_t>(lowest(checkers))] : ~std::uint64_t(0));
    const std::uint64_t pawns = ours & allPawns;
    {
        const std::uint64_t single = forward(pawns & ~pinned) & empty;
        const std::uint64_t twice  = forward(single & (us == 0 ? 0x0000000000FF0000ULL : 0x0000FF0000000000ULL)) & empty;
        result += count(single & quiet & ~last) + promotes * count(single & quiet & last) + count(twice & quiet);
        // Pawn captures by target square: west then east.
        const std::uint64_t west = (us == 0 ? (pawns & ~cFileA) << 7 : (pawns & ~cFileA) >> 9) & theirs;
        const std::uint64_t east = (us == 0 ? (pawns & ~cFileH) << 9 : (pawns & ~cFileH) >> 7) & theirs;
        for (std::uint64_t targets = west; targets != 0; targets &= targets - 1) {
            const int to = lowest(targets);
            if (captureAllowed(us == 0 ? to - 7 : to + 9, to, to))
                result += (one(to) & last) != 0 ? promotes : 1;
        }
        for (std::uint64_t targets = east; targets != 0; targets &= targets - 1) {
            const int to = lowest(targets);
            if (captureAllowed(us == 0 ? to - 9 : to + 7, to, to))
                result += (one(to) & last) != 0 ? promotes : 1;
        }
    }
    for (std::uint64_t men = ours & ~kings & ~allPawns; men != 0; men &= men - 1) {
        const int           from = lowest(men);
        const std::uint64_t bit  = one(from);
        std::uint64_t       reach;
        if ((ABits.ByKind[cKnight] & bit) != 0)
            reach = cBitGeometry.Knight[static_cast<std::size_t>(from)];
        else
            reach = ((ABits.ByKind[cRook] & bit) != 0 ? 0 : bishop(from, occupied)) |
                    ((ABits.ByKind[cBishop] & bit) != 0 ? 0 : rook(from, occupied));
        if ((pinned & bit) == 0)
            result += count(reach & quiet);
        else if (checkers == 0 && (ABits.ByKind[cKnight] & bit) == 0)
            result += count(reach & empty & info.PinLine(from));
        for (std::uint64_t targets = reach & theirs; targets != 0; targets &= targets - 1) {
            const int to = lowest(targets);
            result += captureAllowed(from, to, to);
        }
    }
    if (checkers == 0)
        for (std::uint64_t rest = pinned & pawns; rest != 0; rest &= rest - 1) {
            const int     from = lowest(rest);
            std::uint64_t push = forward(one(from)) & empty;
            if ((push & (us == 0 ? 0x0000000000FF0000ULL : 0x0000FF0000000000ULL)) != 0)
                push |= forward(push) & empty;
            push &= info.PinLine(from);
            result += count(push & ~last) + promotes * count(push & last);
        }
    const int enPassant = AEnPassant;
    if (enPassant != 0) {
        const int to     = cBitGeometry.SquareBit[static_cast<std::size_t>(enPassant)];
        const int victim = us == 0 ? to - 8 : to + 8;
        if ((occupied & one(to)) == 0 && (theirPawns & one(victim)) != 0)
            for (std::uint64_t takers = cBitTables.PawnAttacks[them][static_cast<std::size_t>(to)] & ours & allPawns; takers != 0;
                 takers &= takers - 1)
                result += captureAllowed(lowest(takers), to, victim);
    }

    // King steps, never captures; a square next to their king is safe.
    const std::uint64_t lifted = occupied & ~kings;
    for (std::uint64_t steps = cBitGeometry.King[k] & empty; steps != 0; steps &= steps - 1) {
        const int to = lowest(steps);
        result += (cBitGeometry.King[static_cast<std::size_t>(to)] & theirKings) != 0 || !attacked(to, lifted, theirs);
    }

    // Castling: not in check, both paths free but for king and rook, and no square the king
    // crosses or reaches attacked while both are lifted (next to their king counts as safe).
    const TCastles&   castles = ACastles;
    const std::size_t base    = static_cast<std::size_t>(us * 3);
    if (checkers == 0 && castles[base + caKing] == cBitGeometry.Square[k])
        for (int type = caKingSide; type <= caQueenSide; ++type) {
            const int rookSquare = castles[base + static_cast<std::size_t>(type)];
            if (rookSquare == 0)
                continue;
            const int rookBit = cBitGeometry.SquareBit[static_cast<std::size_t>(rookSquare)];
            if ((ours & ABits.ByKind[cRook] & one(rookBit)) == 0)
                continue;
            const int destination =
                cBitGeometry.SquareBit[static_cast<std::size_t>(FFinalKPos[static_cast<std::size_t>(us * 2 + type)])];
            const int  rookDestination = type == caKingSide ? destination - 1 : destination + 1;
            const auto span            = [&](int AFrom, int ATo) {
                return cBitTables.Between[static_cast<std::size_t>(AFrom)][static_cast<std::size_t>(ATo)] | one(AFrom) | one(ATo);
            };
            const std::uint64_t both = one(king) | one(rookBit);
            if (((span(rookBit, rookDestination) | span(king, destination)) & occupied & ~both) != 0)
                continue;
            const std::uint64_t path =
                king == destination ? one(king)
                                    : cBitTables.Between[k][static_cast<std::size_t>(destination)] | one(destination);
            bool free = true;
            for (std::uint64_t squares = path; free && squares != 0; squares &= squares - 1) {
                const int s = lowest(squares);
                free = (cBitGeometry.King[static_cast<std::size_t>(s)] & theirKings) != 0 || !attacked(s, occupied & ~both, theirs);
            }
            result += free;
        }
    return result;
}
}  // namespace app
