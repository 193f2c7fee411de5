/*
 * Turns a shogi-family position into legal moves, as a list or as a bare number.
 * PrepareShogiTables derives directions, piece masks and square sets from the board's size, so
 * SetPosition and RunGame both compare sizes before the tables are used. RunGame picks the game,
 * and Run asks ScanOpponent for the checks, pins and attacked squares that limit the moves, so
 * that only a pawn drop that might mate is tried out on the board. Run also sets FCells, which
 * Attacked, PawnDropMates and the 9 × 9 Slide read. Listing and counting are branches of the same
 * Run and must change together.
 */
#include "variants/uShogiMoveGenerator.h"

#include "game/uChessGeometry.h"
#include "variants/uShogiPosition.h"

namespace app {
namespace {
// Direction bits as Black sees them; White's are turned by half a circle.
constexpr std::uint8_t cN     = 1 << 0;
// A bit's number is also its index into FDir, clockwise from north. Code that takes a direction
// from a mask with __builtin_ctz relies on this, so the two orders must change together.
constexpr std::uint8_t cNE    = 1 << 1;
constexpr std::uint8_t cE     = 1 << 2;
constexpr std::uint8_t cSE    = 1 << 3;
constexpr std::uint8_t cS     = 1 << 4;
constexpr std::uint8_t cSW    = 1 << 5;
constexpr std::uint8_t cW     = 1 << 6;
constexpr std::uint8_t cNW    = 1 << 7;
constexpr std::uint8_t cOrth  = cN | cE | cS | cW;
constexpr std::uint8_t cDiag  = cNE | cSE | cSW | cNW;
// Every direction but the two rear diagonals.
constexpr std::uint8_t cGold  = cN | cNE | cNW | cE | cW | cS;
// Every direction but sideways and straight back.
constexpr std::uint8_t cSilver = cN | cNE | cNW | cSE | cSW;

// Rotates the eight bits by four places, which is half a turn since opposite directions lie four
// bits apart. cNE (2) becomes cSW (32); cGold (0xD7) becomes 0x7D, a gold seen from the other
// side. The cast drops the bits that the left shift pushes past the eighth.
constexpr std::uint8_t Turned(std::uint8_t AMask)
{
    return static_cast<std::uint8_t>((AMask << 4) | (AMask >> 4));
}
// The sign of a cell tells the side, so the tables indexed by kind need it removed. Callers that
// shift by the result test IsSide first.
constexpr std::int8_t Kind(std::int8_t APiece)
{
    return APiece < 0 ? static_cast<std::int8_t>(-APiece) : APiece;
}
}  // namespace

void TShogiMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    // Unchecked cast: the requirement stated in the header is what makes it valid. A null position
    // is accepted and leaves the tables as they were.
    FShogiPosition = static_cast<TShogiPosition*>(APosition);
    // The tables follow from the board's size alone: a position of the same game keeps them.
    if (FShogiPosition != nullptr) {
        const TChessBoard& board = FShogiPosition->Board();
        // FStride, FWidth and FHeight start at -1, so the first position builds the tables.
        if (board.SqXC2() != FStride || board.SqYC() != FHeight || board.SqXC() != FWidth)
            PrepareShogiTables();
    }
}

// Rebuilds everything that depends on the board's size, reading it from FShogiPosition, which must
// be set. The order matters: the directions come before the masks' use, and FPlayable must be
// complete before the rays and step targets are traced, hence the separate passes over the
// squares.
void TShogiMoveGenerator::PrepareShogiTables()
{
    const TChessBoard& board = FShogiPosition->Board();
    FStride = board.SqXC2();
    FWidth  = board.SqXC();
    FHeight = board.SqYC();
    FRules  = TShogiRules::ForBoard(FWidth, FHeight);
    const std::int64_t s = FStride;
    // One rank towards White adds the stride. With a stride of 11, north is +11, north-east +12,
    // south-east -10 and south -11. Entries four apart are opposites, which is why a pawn's
    // forward step is FDir[0] for Black and FDir[4] for White.
    FDir       = {s, s + 1, 1, 1 - s, -s, -s - 1, -1, s - 1};
    // Two ranks forward and one file aside; White's jumps are Black's negated.
    FKnight[0] = {2 * s + 1, 2 * s - 1};
    FKnight[1] = {-2 * s - 1, -2 * s + 1};

    // Black's masks by kind. The knight stays zero in both, as its jump is none of the eight
    // directions; it is handled through FKnight wherever moves or attacks are worked out.
    std::array<std::uint8_t, 16> steps{};
    std::array<std::uint8_t, 16> slides{};
    steps[cShogiPawn]   = cN;
    slides[cShogiLance] = cN;
    steps[cShogiSilver] = cSilver;
    for (std::int8_t kind : {cShogiGold, cShogiPromotedPawn, cShogiPromotedLance, cShogiPromotedKnight,
                             cShogiPromotedSilver})
        steps[static_cast<std::size_t>(kind)] = cGold;
    steps[cShogiKing]            = cOrth | cDiag;
    slides[cShogiBishop]         = cDiag;
    slides[cShogiRook]           = cOrth;
    // The promoted bishop and rook have both masks: they keep their slide and gain single steps in
    // the other four directions.
    slides[cShogiPromotedBishop] = cDiag;
    steps[cShogiPromotedBishop]  = cOrth;
    slides[cShogiPromotedRook]   = cOrth;
    steps[cShogiPromotedRook]    = cDiag;
    if (FRules.Game == sgDobutsu) {
        // Elephant and giraffe take one step.
        steps[cShogiBishop]  = cDiag;
        steps[cShogiRook]    = cOrth;
        // Cleared because Attacked and the slide loops would otherwise let these pieces act from a
        // distance.
        slides[cShogiBishop] = 0;
        slides[cShogiRook]   = 0;
    }
    // The masks turned round: for a side and direction, a 16-bit set of the kinds that move that
    // way. Attacked can then test whatever piece it meets with a single shift.
    FStepKinds  = {};
    FSlideKinds = {};
    for (int side = 0; side < 2; ++side)
        for (std::size_t kind = 0; kind < 16; ++kind) {
            FStepMask[side][kind]  = side == 0 ? steps[kind] : Turned(steps[kind]);
            FSlideMask[side][kind] = side == 0 ? slides[kind] : Turned(slides[kind]);
            for (int a = 0; a < 8; ++a) {
                // FStepKinds takes the sliders too, since a slider also reaches the adjacent
                // square. FSlideKinds has the sliders alone, for pieces met after at least one
                // empty cell.
                if (((FStepMask[side][kind] | FSlideMask[side][kind]) >> a) & 1)
                    FStepKinds[side][a] |= static_cast<std::uint16_t>(1u << kind);
                if ((FSlideMask[side][kind] >> a) & 1)
                    FSlideKinds[side][a] |= static_cast<std::uint16_t>(1u << kind);
            }
        }
    // Cleared first, because the loops below visit only the current board's squares and entries of
    // an earlier, larger board would remain.
    FStepTargets = {};
    FZone        = {};
    FLastRank    = {};
    FDead        = {};
    FFarDistance = {};
    FColumn      = {};
    FPlayable    = {};
    FFarAtLeast  = {};
    FFile        = {};
    for (std::int64_t y = 0; y < FHeight; ++y)
        for (std::int64_t x = 0; x < FWidth; ++x) {
            const auto square      = static_cast<std::size_t>(board.XYToI(x, y));
            // Ranks count from Black's edge. On nine ranks, y = 6 is 2 from Black's far rank and 6
            // from White's.
            FFarDistance[0][square] = static_cast<std::uint8_t>(FHeight - 1 - y);
            FFarDistance[1][square] = static_cast<std::uint8_t>(y);
            FColumn[square]         = static_cast<std::uint8_t>(x);
            FPlayable.Toggle(static_cast<std::int64_t>(square));
            if (x < static_cast<std::int64_t>(FFile.size()))
                FFile[static_cast<std::size_t>(x)].Toggle(static_cast<std::int64_t>(square));
            for (int side = 0; side < 2; ++side) {
                const std::uint8_t far = FFarDistance[static_cast<std::size_t>(side)][square];
                for (std::uint8_t n = 0; n < 3; ++n)
                    if (far >= n)
                        FFarAtLeast[static_cast<std::size_t>(side)][n].Toggle(static_cast<std::int64_t>(square));
                // A depth of 3 on nine ranks would give Black the ranks y = 6, 7 and 8, and White
                // 2, 1 and 0.
                if (far < FRules.ZoneDepth)
                    FZone[static_cast<std::size_t>(side)].Toggle(static_cast<std::int64_t>(square));
                if (far == 0)
                    FLastRank[static_cast<std::size_t>(side)].Set(static_cast<std::int64_t>(square));
                // Where a piece could never move again: it must promote there, and is not dropped.
                if (FRules.Game != sgDobutsu) {
                    auto& dead = FDead[static_cast<std::size_t>(side)];
                    if (far == 0) {
                        dead[cShogiPawn].Set(static_cast<std::int64_t>(square));
                        dead[cShogiLance].Set(static_cast<std::int64_t>(square));
                    }
                    // A knight advances two ranks at once, so from the last two ranks it has
                    // nowhere to land.
                    if (far <= 1)
                        dead[cShogiKnight].Set(static_cast<std::int64_t>(square));
                }
            }
        }
    FRay = {};
    for (std::size_t a = 0; a < 8; ++a)
        FPlayable.ForEach([&](std::int64_t ASquare) {
            // Cells of the border are not in FPlayable, so the walk ends at the board's edge
            // rather than running on into the next rank.
            for (std::int64_t t = ASquare + FDir[a]; t >= 0 && FPlayable.Has(t); t += FDir[a])
                FRay[a][static_cast<std::size_t>(ASquare)].Set(t);
        });
    FBit = {};
    for (std::size_t square = 0; square < 128; ++square)
        FBit[square].Set(static_cast<std::int64_t>(square));
    // The squares each kind reaches in one step (a knight in its jump); slides are walked.
    for (int side = 0; side < 2; ++side)
        for (std::size_t kind = 1; kind < 16; ++kind)
            for (std::int64_t y = 0; y < FHeight; ++y)
                for (std::int64_t x = 0; x < FWidth; ++x) {
                    const std::int64_t square = board.XYToI(x, y);
                    TShogiSquareSet&   set    = FStepTargets[static_cast<std::size_t>(side)][kind][static_cast<std::size_t>(square)];
                    // Visits the set bits from the lowest: __builtin_ctz gives the direction and
                    // mask & (mask - 1) removes it. cDiag (170) yields 1, 3, 5 and 7.
                    for (unsigned mask = FStepMask[static_cast<std::size_t>(side)][kind]; mask != 0; mask &= mask - 1) {
                        const std::int64_t t = square + FDir[static_cast<std::size_t>(__builtin_ctz(mask))];
                        // Targets are kept whatever stands on them; occupancy is applied later by
                        // the callers.
                        if (t >= 0 && t < 128 && FPlayable.Has(t))
                            set.Set(t);
                    }
                    if (kind == static_cast<std::size_t>(cShogiKnight) && FRules.Game == sgShogi)
                        for (std::int64_t jump : FKnight[static_cast<std::size_t>(side)])
                            if (square + jump >= 0 && square + jump < 128 && FPlayable.Has(square + jump))
                                set.Set(square + jump);
                }
}

// Looks outwards from the target instead of going through ABy's pieces: in each direction the
// first piece met decides. What stands on ATarget itself plays no part, so the answer also holds
// for a capture there. FCells must already point at the board.
bool TShogiMoveGenerator::Attacked(std::int64_t ATarget, int ABy) const
{
    const std::int8_t* cells = FCells;
    for (int a = 0; a < 8; ++a) {
        const std::int64_t dir = FDir[static_cast<std::size_t>(a)];
        // Against the direction, because a piece that attacks northwards stands south of its
        // target.
        std::int64_t       p   = ATarget - dir;
        std::int8_t        c   = cells[p];
        if (c == cEmptySquare) {
            // With the adjacent cell empty, only a slider can attack along this line. In dobutsu
            // this set is zero for all directions, so no walk is made.
            const std::uint16_t sliders = FSlideKinds[static_cast<std::size_t>(ABy)][static_cast<std::size_t>(a)];
            if (sliders == 0)
                continue;
            // Needs no bounds test: a border cell is not empty and ends the walk.
            do {
                p -= dir;
                c = cells[p];
            } while (c == cEmptySquare);
            if (IsSide(c, ABy) && ((sliders >> Kind(c)) & 1))
                return true;
        } else if (IsSide(c, ABy) &&
                   ((FStepKinds[static_cast<std::size_t>(ABy)][static_cast<std::size_t>(a)] >> Kind(c)) & 1)) {
            return true;
        }
    }
    if (FRules.Game == sgShogi) {
        // Knights leap over what lies between, so the two cells a jump away are compared directly
        // with ABy's signed knight.
        const auto knight = static_cast<std::int8_t>(ABy == 0 ? cShogiKnight : -cShogiKnight);
        for (std::int64_t jump : FKnight[static_cast<std::size_t>(ABy)])
            if (cells[ATarget - jump] == knight)
                return true;
    }
    return false;
}

// Places the pawn and looks for an answer: a king's move, then a capture by another piece.
// Blocking is not considered, since the pawn stands right in front of the king. ATo must be empty
// on entry; the board is edited in place and is as before on return.
bool TShogiMoveGenerator::PawnDropMates(std::int64_t ATo, std::int64_t AKing, int AUs)
{
    std::int8_t* cells = FCells;
    const int    them  = AUs ^ 1;
    const auto   pawn  = static_cast<std::int8_t>(AUs == 0 ? cShogiPawn : -cShogiPawn);
    cells[ATo]         = pawn;
    bool mates         = true;
    // The king's escapes, the captured pawn among them.
    const std::int8_t king = cells[AKing];
    // The king is lifted so that a slider's line runs on through its square; otherwise a square
    // straight behind it would look like an escape.
    cells[AKing]           = cEmptySquare;
    for (int a = 0; a < 8 && mates; ++a) {
        const std::int64_t e = AKing + FDir[static_cast<std::size_t>(a)];
        const std::int8_t  c = cells[e];
        // An opposing piece on the square is no obstacle, as the king may take it unless another
        // piece of AUs guards it.
        if (c != cOffBoardSquare && !IsSide(c, them) && !Attacked(e, AUs))
            mates = false;
    }
    // Put back before the walks below: with this cell empty, a rook behind the king would seem to
    // reach the pawn.
    cells[AKing] = king;
    // Another piece taking the pawn, unless that exposes the king.
    auto takes = [&](std::int64_t AFrom) {
        const std::int8_t piece = cells[AFrom];
        // The capture is made on the board, tested and undone, so that lines opened by leaving
        // AFrom are seen.
        cells[AFrom]            = cEmptySquare;
        cells[ATo]              = piece;
        const bool safe         = !Attacked(AKing, AUs);
        cells[ATo]              = pawn;
        cells[AFrom]            = piece;
        return safe;
    };
    for (int a = 0; a < 8 && mates; ++a) {
        const std::int64_t dir = FDir[static_cast<std::size_t>(a)];
        std::int64_t       p   = ATo - dir;
        std::int8_t        c   = cells[p];
        // The same search as in Attacked, but for the defenders: stepping kinds if the piece is
        // adjacent, sliding kinds once an empty cell has been crossed.
        std::uint16_t      kinds = FStepKinds[static_cast<std::size_t>(them)][static_cast<std::size_t>(a)];
        if (c == cEmptySquare) {
            kinds = FSlideKinds[static_cast<std::size_t>(them)][static_cast<std::size_t>(a)];
            if (kinds == 0)
                continue;
            do {
                p -= dir;
                c = cells[p];
            } while (c == cEmptySquare);
        }
        // The king is left out, as its capture of the pawn was tested among the escapes. The
        // capture is tried last, after the cheap tests have passed.
        if (IsSide(c, them) && Kind(c) != cShogiKing && ((kinds >> Kind(c)) & 1) && takes(p))
            mates = false;
    }
    if (mates && FRules.Game == sgShogi) {
        const auto knight = static_cast<std::int8_t>(them == 0 ? cShogiKnight : -cShogiKnight);
        for (std::int64_t jump : FKnight[static_cast<std::size_t>(them)])
            if (cells[ATo - jump] == knight && takes(ATo - jump))
                mates = false;
    }
    cells[ATo] = cEmptySquare;
    return mates;
}

// Fills AInfo, which must come in fresh, in one pass over AThem's pieces. Squares holding AThem's
// own pieces count as attacked as well, which keeps the king from taking a guarded piece.
template <TShogiGame AGame>
__attribute__((always_inline)) inline void TShogiMoveGenerator::ScanOpponent(int AThem, std::int64_t AKing, TKingInfo& AInfo) const
{
    const std::int8_t*    cells   = FCells;
    const auto            them    = static_cast<std::size_t>(AThem);
    // Zero stands for no king. Both sets are then empty, so no check or pin is found and no slide
    // is traced.
    const TShogiSquareSet kingSet  = AKing != 0 ? Bit(AKing) : TShogiSquareSet();
    const TShogiSquareSet kingArea =
        AKing != 0 ? kingSet | FStepTargets[them ^ 1][cShogiKing][static_cast<std::size_t>(AKing)] : TShogiSquareSet();
    // The pawns together: each attacks the square in front of it.
    const std::int64_t    forward = FDir[AThem == 0 ? 0 : 4];
    const TShogiSquareSet pawns   = FShogiPosition->Pawns(AThem);
    const TShogiSquareSet occupied = FShogiPosition->Occupied(0) | FShogiPosition->Occupied(1);
    // The mask drops pawns shifted onto the border.
    TShogiSquareSet       attacked = pawns.Shifted(forward) & FPlayable;
    if (!(attacked & kingSet).Empty()) {
        ++AInfo.Checks;
        // The pawn that gives check stands one step behind the king's square, seen in its own
        // direction.
        AInfo.Evasion = AInfo.Evasion | Bit(AKing - forward);
    }
    const auto& steps  = FStepTargets[them];
    const auto& slides = FSlideMask[them];
    // A.Complement(B) is B without A, here AThem's pieces without the pawns already handled.
    ForEachSquare<AGame>(pawns.Complement(FShogiPosition->Occupied(AThem)), [&](std::int64_t s) {
        const auto             kind   = static_cast<std::size_t>(Kind(cells[s]));
        const TShogiSquareSet& target = steps[kind][static_cast<std::size_t>(s)];
        attacked                      = attacked | target;
        if (!(target & kingSet).Empty()) {
            ++AInfo.Checks;
            // Checks add their squares together. With two checks the union answers neither, but
            // Run uses Evasion only when there is a single one.
            AInfo.Evasion = AInfo.Evasion | Bit(s);
        }
        for (unsigned mask = AGame == sgDobutsu ? 0u : slides[kind]; mask != 0; mask &= mask - 1) {
            const auto a = static_cast<std::size_t>(__builtin_ctz(mask));
            // Only the king's square and its neighbours need the opponent's attacks.
            if ((FRay[a][static_cast<std::size_t>(s)] & kingArea).Empty())
                continue;
            // Slide puts the first piece's square in t, or 0 if the ray runs to the edge.
            std::int64_t    t = 0;
            TShogiSquareSet ray = Slide<AGame>(s, a, occupied, t);
            attacked            = attacked | ray;
            if (t == 0)
                continue;
            std::int64_t beyond = 0;
            if (t == AKing) {
                // The king must not step back along the line: it stays attacked beyond.
                ++AInfo.Checks;
                // The checker's square and the gap, without the king's. For a rook three squares
                // from the king, that is the rook and the two empty squares between: capture or
                // block.
                AInfo.Evasion = AInfo.Evasion | Bit(t).Complement(ray | Bit(s));
                attacked      = attacked | Slide<AGame>(t, a, occupied, beyond);
            } else if (Holds(FRay[a][static_cast<std::size_t>(t)], AKing) && !IsSide(cells[t], AThem)) {
                // An own piece on the line to the king: pinned when nothing else stands between.
                const TShogiSquareSet behind = Slide<AGame>(t, a, occupied, beyond);
                if (beyond == AKing) {
                    AInfo.Pinned = AInfo.Pinned | Bit(t);
                    // Eight places are enough: in each direction only the slider nearest to the
                    // king can pin.
                    AInfo.PinSquare[static_cast<std::size_t>(AInfo.PinCount)] = t;
                    // The line runs from the slider to the king, so the pinned piece may also take
                    // the slider. The king's square is included but does no harm, as Run's limit
                    // leaves out own pieces.
                    AInfo.PinLine[static_cast<std::size_t>(AInfo.PinCount++)] =
                        (ray | Bit(s) | behind).Bits & ~Bit(t).Bits;
                }
            }
        }
    });
    AInfo.Attacked = attacked;
}

// Returns the number of legal moves. When listing, AOut must have room for all of them, as nothing
// here checks it. When counting, sizes of square sets are added up and AOut is not written, so it
// may be null.
template <bool ACount, bool APopCount, TShogiGame AGame>
std::uint64_t TShogiMoveGenerator::Run(TMove* AOut)
{
    std::int8_t* const     cells     = FShogiPosition->Board().Squares().data();
    // Must come before the calls below: Attacked and, on the 9 × 9 board, Slide read the cells
    // through it.
    FCells                           = cells;
    const int              us        = FShogiPosition->Side();
    const int              them      = us ^ 1;
    const auto             side      = static_cast<std::size_t>(us);
    constexpr bool         dobutsu   = AGame == sgDobutsu;
    const TShogiSquareSet& own       = FShogiPosition->Occupied(us);
    const TShogiSquareSet& their     = FShogiPosition->Occupied(them);
    const std::int64_t     king      = FShogiPosition->KingSquare(us);
    const std::int64_t     enemyKing = FShogiPosition->KingSquare(them);
    // Dobutsu's try: the lion that has just reached its far rank unattacked has won.
    if (dobutsu && enemyKing != 0 && Holds(FLastRank[static_cast<std::size_t>(them)], enemyKing) &&
        !Attacked(enemyKing, us))
        return 0;

    TKingInfo info;
    ScanOpponent<AGame>(them, king, info);

    std::uint64_t result = 0;
    TMove*        out    = AOut;
    auto emit = [&](std::int64_t AFrom, std::int64_t ATo, std::int8_t APiece, std::int8_t ACaptured,
                    std::int8_t AKind) {
        if (ACount)
            ++result;
        else
            *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                           APiece, ACaptured, AKind, 0};
    };
    const TShogiSquareSet& zone = FZone[side];
    const TShogiSquareSet& far  = FLastRank[side];
    const auto&            dead = FDead[side];
    // A board move with its promotion choices.
    auto add = [&](std::int64_t AFrom, std::int64_t ATo, std::int8_t APiece, std::int8_t AKind) {
        const std::int8_t captured = cells[ATo];
        // Zero for a kind that does not promote.
        const std::int8_t promoted = ShogiPromoted(AKind);
        bool canPromote;
        bool mustPromote;
        if (dobutsu) {
            canPromote  = AKind == cShogiPawn && Holds(far, ATo);
            mustPromote = false;
        } else {
            // Starting in the zone is enough, even for a move that leaves it.
            canPromote  = promoted != 0 && (Holds(zone, ATo) || Holds(zone, AFrom));
            // Dead squares have to lie within the promotion zone, or a move there would be emitted
            // neither promoted nor plain.
            mustPromote = Holds(dead[static_cast<std::size_t>(AKind)], ATo);
        }
        // A promotion carries the new kind in the move's kind field, while APiece stays the piece
        // as it was before the move.
        if (canPromote)
            emit(AFrom, ATo, APiece, captured, promoted);
        if (!mustPromote)
            emit(AFrom, ATo, APiece, captured, mkOrdinary);
    };

    const TShogiSquareSet free      = own.Complement(FPlayable);  // empty or opposing
    const TShogiSquareSet occupied  = own | their;
    // In check, a piece other than the king may only capture the checker or step in between.
    const TShogiSquareSet reachable = info.Checks != 0 ? free & info.Evasion : free;
    // Two checks cannot be answered by one capture or block, so only the king's moves are left.
    if (info.Checks < 2) {
        const auto&     ourSteps  = FStepTargets[side];
        const auto&     ourSlides = FSlideMask[side];
        TShogiSquareSet pieces    = own;
        if (king != 0)
            pieces = Bit(king).Complement(pieces);
        if (ACount) {
            // The pawns that are not pinned together: each steps onto the square in front.
            const TShogiSquareSet pawns   = info.Pinned.Complement(FShogiPosition->Pawns(us));
            const TShogiSquareSet targets = pawns.Shifted(FDir[us == 0 ? 0 : 4]) & reachable;
            // One per target, one more in the zone, one less where promotion is forced. With a
            // zone of depth 3, pawns landing 0, 2 and 5 ranks from the far one give 3 + 2 - 1 = 4.
            // Testing the target suffices, as a pawn starting in the zone also ends in it.
            result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets));
            if (dobutsu)
                result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets & far));
            else
                result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets & zone) -
                                                     Count<APopCount, AGame>(targets & dead[cShogiPawn]));
            pieces = pawns.Complement(pieces);
        }
        ForEachSquare<AGame>(pieces, [&](std::int64_t s) {
            const std::int8_t piece = cells[s];
            const std::int8_t kind  = Kind(piece);
            TShogiSquareSet limit = reachable;
            // The test must come first: PinLineOf searches without an end and relies on the square
            // being among the pinned ones.
            if (!dobutsu && Holds(info.Pinned, s))  // dobutsu has no slider to pin
                limit.Bits &= info.PinLineOf(s);
            TShogiSquareSet targets = ourSteps[static_cast<std::size_t>(kind)][static_cast<std::size_t>(s)] & limit;
            if (ACount) {
                // Slides join the steps as one set, counted with them.
                // The piece ending a slide is among its squares: the limit keeps an opposing one.
                for (unsigned mask = dobutsu ? 0u : ourSlides[static_cast<std::size_t>(kind)]; mask != 0; mask &= mask - 1) {
                    std::int64_t blocker = 0;
                    targets = targets | (Slide<AGame>(s, static_cast<std::size_t>(__builtin_ctz(mask)), occupied, blocker) & limit);
                }
                result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets));
                if (dobutsu) {
                    if (kind == cShogiPawn)
                        result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets & far));
                } else if (ShogiPromoted(kind) != 0) {
                    // Promotions are added and the plain moves onto dead squares taken off again.
                    // A lance 3 ranks from the far one, with open squares ahead and a zone of
                    // depth 3, has 3 + 3 - 1 = 5 moves.
                    const TShogiSquareSet promoting = Holds(zone, s) ? targets : targets & zone;
                    if (!promoting.Empty())
                        result += static_cast<std::uint64_t>(
                            Count<APopCount, AGame>(promoting) -
                            Count<APopCount, AGame>(targets & dead[static_cast<std::size_t>(kind)]));
                }
                return;
            }
            ForEachSquare<AGame>(targets, [&](std::int64_t t) { add(s, t, piece, kind); });
            for (unsigned mask = dobutsu ? 0u : ourSlides[static_cast<std::size_t>(kind)]; mask != 0; mask &= mask - 1) {
                const std::int64_t dir = FDir[static_cast<std::size_t>(__builtin_ctz(mask))];
                for (std::int64_t t = s + dir;; t += dir) {
                    const std::int8_t c = cells[t];
                    // Own pieces and the border both count as not opposing, so one test stops the
                    // walk at either.
                    if (c != cEmptySquare && !IsSide(c, them))
                        break;
                    // A square outside the limit is skipped without ending the walk, since the one
                    // that blocks a check may lie further along.
                    if (Holds(limit, t))
                        add(s, t, piece, kind);
                    // An opposing piece can be taken but not passed.
                    if (c != cEmptySquare)
                        break;
                }
            }
        });
    }
    if (king != 0) {
        // Starts from free, not reachable: a king in check may leave the line for squares that
        // Evasion does not hold.
        const TShogiSquareSet targets =
            info.Attacked.Complement(FStepTargets[side][cShogiKing][static_cast<std::size_t>(king)] & free);
        if (ACount)
            result += static_cast<std::uint64_t>(Count<APopCount, AGame>(targets));
        else
            ForEachSquare<AGame>(targets, [&](std::int64_t t) { emit(king, t, cells[king], cells[t], mkOrdinary); });
    }
    if (info.Checks < 2) {
        const TShogiCapturedPieces& hands   = FShogiPosition->CapturedPieces();
        const std::int64_t          forward = FDir[us == 0 ? 0 : 4];
        TShogiSquareSet             empty   = (own | their).Complement(FPlayable);
        // If the checker is adjacent or a knight, Evasion is just its occupied square, so no drop
        // remains.
        if (info.Checks != 0)
            empty = empty & info.Evasion;
        for (std::int8_t kind = cShogiRook; kind >= cShogiPawn; --kind) {
            // The kinds the small games' hands never hold.
            const bool never = AGame == sgDobutsu ? kind != cShogiRook && kind != cShogiBishop && kind != cShogiPawn
                             : AGame == sgMiniShogi && (kind == cShogiKnight || kind == cShogiLance);
            if (never || hands.Count(us, kind) <= 0)
                continue;
            const auto piece = static_cast<std::int8_t>(us == 0 ? kind : -kind);
            // FDead stays empty in dobutsu, so there every empty square is allowed.
            TShogiSquareSet allowed = dead[static_cast<std::size_t>(kind)].Complement(empty);
            // The pawn that would check the king from in front: allowed unless it mates.
            std::int64_t mateCandidate = 0;
            if (kind == cShogiPawn && !dobutsu) {
                // Not on a file that holds an own unpromoted pawn.
                TShogiSquareSet taken;
                ForEachSquare<AGame>(FShogiPosition->Pawns(us), [&](std::int64_t AOwnPawn) {
                    taken = taken | FFile[FColumn[static_cast<std::size_t>(AOwnPawn)]];
                });
                allowed = taken.Complement(allowed);
                // This is the one square from which the dropped pawn attacks the king. If it is
                // not allowed anyway, mateCandidate stays 0 and the mate search is spared.
                if (enemyKing != 0 && Holds(allowed, enemyKing - forward))
                    mateCandidate = enemyKing - forward;
            }
            if (ACount) {
                // All drops of the kind are counted at once; a mating pawn drop is then taken off.
                result += static_cast<std::uint64_t>(Count<APopCount, AGame>(allowed));
                if (mateCandidate != 0 && PawnDropMates(mateCandidate, enemyKing, us))
                    --result;
                continue;
            }
            ForEachSquare<AGame>(allowed, [&](std::int64_t t) {
                // PawnDropMates edits the board but restores it, so the drops that follow see the
                // same cells.
                if (t == mateCandidate && PawnDropMates(t, enemyKing, us))
                    return;
                // A drop has no origin, so both squares of the move are the target.
                emit(t, t, piece, cEmptySquare, mkDrop);
            });
        }
    }
    if (!ACount)
        result = static_cast<std::uint64_t>(out - AOut);
    return result;
}

// Turns the game into a template argument with one switch, so that Run's choices by game are
// settled at compile time. A position must have been set.
template <bool ACount, bool APopCount>
std::uint64_t TShogiMoveGenerator::RunGame(TMove* AOut)
{
    const TChessBoard& board = FShogiPosition->Board();
    // Compared again on each run, so a board whose size differs from the tables' is caught even
    // without a new SetPosition.
    if (board.SqXC2() != FStride || board.SqYC() != FHeight || board.SqXC() != FWidth)
        PrepareShogiTables();
    switch (FRules.Game) {
    case sgDobutsu:
        return Run<ACount, APopCount, sgDobutsu>(AOut);
    case sgMiniShogi:
        return Run<ACount, APopCount, sgMiniShogi>(AOut);
    default:
        return Run<ACount, APopCount, sgShogi>(AOut);
    }
}

TMoveList* TShogiMoveGenerator::Generate()
{
    // The qualified call runs TMoveGenerator's version instead of this override.
    FMoveList = TMoveGenerator::Generate();
    TMove* start = FMoveList->AddPosition();
    const std::uint64_t listed = RunGame<false, false>(start);
    // Run writes directly from start on; Commit is given the place just past the last move
    // written.
    FMoveList->Commit(start + listed);
    if (Evaluate())
        UpdateScore();
    return FMoveList;
}

// PopCount() is asked once and passed on as a template argument, so the counting itself carries no
// test for it. Null is fine here, as counting writes no moves.
std::uint64_t TShogiMoveGenerator::CountMoves()
{
    return PopCount() ? RunGame<true, true>(nullptr) : RunGame<true, false>(nullptr);
}

// Takes a kind or a signed cell, since the sign is dropped. Anything past the tables' 15 entries
// is worth 0. The result depends on FRules, which PrepareShogiTables sets.
std::int64_t TShogiMoveGenerator::PieceValue(std::int8_t AKind) const
{
    // Dobutsu's pieces take single steps: values by how many squares they reach.
    static constexpr std::array<std::int64_t, 15> cShogi = {0,   100, 350, 400, 550, 600,  800, 1000,
                                                            0,   600, 600, 600, 600, 1050, 1250};
    static constexpr std::array<std::int64_t, 15> cDobutsu = {0, 100, 0, 0, 0, 0, 300, 400, 0, 500, 0, 0, 0, 0, 0};
    const auto kind = static_cast<std::size_t>(AKind < 0 ? -AKind : AKind);
    if (kind >= cShogi.size())
        return 0;
    return FRules.Game == sgDobutsu ? cDobutsu[kind] : cShogi[kind];
}

// Without a position it returns at once and leaves the earlier scores in place; otherwise both
// sides' totals are built afresh.
void TShogiMoveGenerator::UpdateScore()
{
    if (FShogiPosition == nullptr)
        return;
    FScores.Clear();
    const TChessBoard& board = FShogiPosition->Board();
    const TSquares&    cells = board.Squares();
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i) {
        const std::int8_t cell = cells[static_cast<std::size_t>(board.UsedSquares()[static_cast<std::size_t>(i)])];
        // A positive cell is Black's and goes to entry 0, a negative one is White's and goes to
        // entry 1.
        if (PieceOnSquare(cell))
            FScores.Scores[cell > 0 ? 0 : 1].Add(PieceValue(cell), stMaterial);
    }
    // A piece in hand is worth a little more than on the board: it can go anywhere.
    const TShogiCapturedPieces& hands = FShogiPosition->CapturedPieces();
    // Multiplied before dividing, as 11 / 10 alone would be 1 in integers and lose the bonus. Two
    // shogi pawns in hand give 2 * 100 * 11 / 10 = 220.
    for (int side = 0; side < 2; ++side)
        for (std::int8_t kind = cShogiPawn; kind <= cShogiRook; ++kind)
            FScores.Scores[static_cast<std::size_t>(side)].Add(
                hands.Count(side, kind) * PieceValue(kind) * 11 / 10, stMaterial);
    const std::int64_t score = FScores.Scores[0].FTotal - FScores.Scores[1].FTotal;
    // Clamped before the cast, because a larger difference could wrap round in 16 bits and change
    // its sign.
    FScore = static_cast<std::int16_t>(score > 32000 ? 32000 : score < -32000 ? -32000 : score);
}
}  // namespace app
