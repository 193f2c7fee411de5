// The chess family's legal-move routine on 8 × 8 boards (Evaluate off): one routine lists the
// moves in board order for Generate or counts them for CountMoves (perft's last ply), from the
// position's bit sets and the check information (uChessCheckInfo.h). Both modes find a piece's
// destinations by the same masks; they differ only in what they do with them: the list walks
// each direction in table order, the count adds up bits, pawns as whole sets.
//
// Variants plug in through named switches, not copies: a king that may be taken (giveaway:
// no check information, and its capture rule as a first pass over the captures alone), and
// moves that may not give check (racing kings). Other boards, and a side with several royal
// kings, go to the general two-pass generator.
//
// Perft's last two plies (CountTwoPlies) count each child's replies with the same routine on a
// copy of the bit sets. The variants' rules come in through the generator's hooks: a child
// decided by where its kings stand (king of the hill, racing kings), a check that ends the game
// (three-check), the replier's drops (crazyhouse), replies without checks (racing kings), and a
// count of a variant's own (atomic's explosions).

#include "game/uChessMoveGenerator.h"

#include <utility>

#include "game/uChessCheckInfo.h"
#include "game/uChessGeometry.h"
#include "game/uChessPosition.h"

namespace app {
namespace {
constexpr std::uint64_t cRank2 = 0x000000000000FF00ULL;
constexpr std::uint64_t cRank7 = 0x00FF000000000000ULL;
constexpr std::uint64_t cRank8 = 0xFF00000000000000ULL;
constexpr std::uint64_t cRank1 = 0x00000000000000FFULL;

// Per side, the bit steps of the directions of uChessGeometry.h (a side's own numbering).
struct TBitSteps {
    std::array<std::array<int, 16>, 2> Step{};
    std::array<std::array<std::uint8_t, 8>, 2> WhiteDirection{};  // index into cBitGeometry.Rays
    constexpr TBitSteps()
    {
        constexpr int dx[16] = {-1, 1, -1, 1, 0, -1, 1, 0, -1, 1, -2, -2, 2, 2, -1, 1};
        constexpr int dy[16] = {1, 1, -1, -1, 1, 0, 0, -1, 2, 2, 1, -1, 1, -1, -2, -2};
        for (std::size_t side = 0; side < 2; ++side)
            for (std::size_t d = 0; d < 16; ++d)
                Step[side][d] = (side == 0 ? dy[d] : -dy[d]) * 8 + dx[d];
        for (std::size_t d = 0; d < 8; ++d) {
            WhiteDirection[0][d] = static_cast<std::uint8_t>(d);
            WhiteDirection[1][d] = static_cast<std::uint8_t>(cBlackDirection[d]);
        }
    }
};
constexpr TBitSteps cBitSteps;
}  // namespace

// One listing or count for side AUs. AList: write the moves; otherwise count them.
// ANoChecks: only moves that give no check (the caller leaves pawns and castling to the list).
template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
class TChessMoveGenerator::TLegalMoves {
public:
    // AEnPassant (a cell, 0 for none) and ACastles: the position's, or a child's in a two-ply count.
    TLegalMoves(TChessMoveGenerator& AGenerator, const TChessBits& ABits, const TAttackers& AThem,
                const TCheckInfo& AInfo, bool ARoyal, std::int8_t AEnPassant, const TCastles& ACastles)
        : FGenerator(AGenerator), FBits(ABits), FThem(AThem), FInfo(AInfo), FSliders(*AGenerator.FSliders),
          FSquares(AGenerator.Squares), FRoyal(ARoyal), FEnPassantSquare(AEnPassant), FCastles(ACastles)
    {
        FOurs     = ABits.ByColor[AUs];
        FOccupied = AThem.Occupied;
        FEmpty    = ~FOccupied;
        if constexpr (ANoChecks)
            PrepareNoChecks();
    }

    // AOnlyCaptures: the captures alone (giveaway's first pass). The moves made or counted.
    std::uint64_t Run(bool AOnlyCaptures);

private:
    static constexpr int           cThem = 1 - AUs;
    static constexpr std::uint64_t cLast = AUs == 0 ? cRank8 : cRank1;

    static std::uint64_t Bit(int ABit) { return std::uint64_t(1) << ABit; }
    static int           Lowest(std::uint64_t ASet) { return __builtin_ctzll(ASet); }
    static std::uint64_t Forward(std::uint64_t ASet) { return AUs == 0 ? ASet << 8 : ASet >> 8; }
    static std::uint64_t Count(std::uint64_t ASet) { return static_cast<std::uint64_t>(BitCount<APopCount>(ASet)); }
    // The moves one promotion counts for; read where a promotion is found, not per position.
    std::uint64_t Promotions() const
    {
        return FGenerator.FPromotePawnTo >= 2 ? static_cast<std::uint64_t>(FGenerator.FPromotePawnTo - 1) : 0;
    }
    std::uint64_t        Bishop(int ABit, std::uint64_t AOccupied) const { return FSliders.Bishop<AIndexing>(ABit, AOccupied); }
    std::uint64_t        Rook(int ABit, std::uint64_t AOccupied) const { return FSliders.Rook<AIndexing>(ABit, AOccupied); }

    // The squares a piece of AKind on AFrom reaches: onto a target, along its pin line.
    template <int AKind> std::uint64_t Targets(int AFrom) const;
    std::uint64_t KingTargets(int AKing) const;
    bool          EnPassantLegal(int AFrom) const;

    // Listing, piece by piece in board order. Each takes where the next move goes and returns
    // the end of what it wrote: a pointer kept in a member would be reloaded after every store.
    TMove* ListPiece(TMove* AOut, int AFrom);
    // The squares from which a pawn would have a step to an empty square or a piece or
    // en-passant square to take, pins and checks aside.
    std::uint64_t PawnsThatMayMove() const
    {
        const std::uint64_t takes = FThem.Theirs | FEnPassant;
        const std::uint64_t steps = FQuiets ? (AUs == 0 ? FEmpty >> 8 : FEmpty << 8) : 0;
        return steps | (AUs == 0 ? (takes & ~cFileH) >> 7 | (takes & ~cFileA) >> 9 : (takes & ~cFileH) << 9 | (takes & ~cFileA) << 7);
    }
    TMove* ListPawn(TMove* AOut, int AFrom);
    TMove* ListPawnTo(TMove* AOut, int AFrom, int ATo, std::int8_t APiece);
    template <std::size_t AFirst, std::size_t ALast> TMove* ListAlong(TMove* AOut, int AFrom, std::uint64_t ATargets);
    template <std::size_t ADirection> void ListRay(TMove*& AOut, int AFrom, std::uint64_t ATargets, std::int8_t APiece);
    TMove* ListKnight(TMove* AOut, int AFrom, std::uint64_t ATargets);
    static TMove* Put(TMove* AOut, int AFrom, int ATo, std::int8_t APiece, std::int8_t ACaptured, std::int8_t AKind)
    {
        *AOut = TMove{sizeof(TMove), 0, cBitGeometry.Square[static_cast<std::size_t>(AFrom)],
                      cBitGeometry.Square[static_cast<std::size_t>(ATo)], APiece, ACaptured, AKind, 0};
        return AOut + 1;
    }
    std::int8_t Cell(int ABit) const { return FSquares[cBitGeometry.Square[static_cast<std::size_t>(ABit)]]; }

    // Counting, kind by kind; each returns its count.
    std::uint64_t CountPawns() const;
    std::uint64_t CountPieces() const;
    std::uint64_t CountEnPassant() const;

    // Calls AAdd(destination, kind) for each castling of the king on AKing.
    template <typename TAdd> void Castling(int AKing, TAdd AAdd) const;
    // Whether their rook or queen behind the castling rook on ARook would reach the king's
    // path or destination once the rook has left (Chess960).
    bool RookShields(int AKing, int ARook, int ADestination) const;
    static TCastlingPaths CastlingPaths(int AKing, int ARook, int ADestination, bool AKingSide);

    // Racing kings: per kind the squares from which a piece would not attack their king, and
    // the pieces whose leaving their line would uncover an attack by one of ours.
    void          PrepareNoChecks();
    std::uint64_t Quiet(int AFrom, std::uint64_t AKindSafe) const;
    std::uint64_t SliderSafe(int AFrom) const;

    TChessMoveGenerator&  FGenerator;
    const TChessBits&     FBits;
    const TAttackers&     FThem;
    const TCheckInfo&     FInfo;
    const TSliderAttacks& FSliders;
    std::int8_t* const    FSquares;
    const bool            FRoyal;
    const std::int8_t     FEnPassantSquare;
    const TCastles&       FCastles;
    std::uint64_t         FOurs = 0, FOccupied = 0, FEmpty = 0;
    std::uint64_t         FTarget   = 0;  // where a piece but the king may land
    // The en-passant square where a pawn of theirs stands to be taken (each taker still tested).
    std::uint64_t         FEnPassant = 0;
    bool                  FQuiets   = true;
    std::uint64_t         FKnightSafe = ~std::uint64_t(0), FDiagonalSafe = ~std::uint64_t(0), FLineSafe = ~std::uint64_t(0);
    std::uint64_t         FUncovering = 0;  // racing kings: ours between a slider of ours and their king
    int                   FTheirKing  = 0;
};

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::Run(bool AOnlyCaptures)
{
    FQuiets = !AOnlyCaptures;
    FTarget = (AOnlyCaptures ? FThem.Theirs : ~FOurs) & FInfo.Evasion;
    if constexpr (AList) {
        if (const std::int8_t ep = FEnPassantSquare; ep != 0) {
            const int to = cBitGeometry.SquareBit[static_cast<std::size_t>(ep)];
            if ((FEmpty >> to & 1) != 0 && (FThem.Pawns >> (AUs == 0 ? to - 8 : to + 8) & 1) != 0)
                FEnPassant = Bit(to);
        }
        TMoveList* list  = FGenerator.FMoveList;
        TMove*     first = list->AddPosition();
        TMove*     out   = first;
        if (FInfo.DoubleCheck()) {
            out = ListPiece(out, FInfo.King);  // only the king may move
        } else {
            const std::int8_t* pieces = FGenerator.FPieceSquares[AUs].data();
            const std::int64_t count  = FGenerator.FPieceCount[AUs];
            // Pawns that can neither step nor take are passed over (a horde's are many).
            const std::uint64_t still = FOurs & FBits.ByKind[cPawn] & ~PawnsThatMayMove();
            // Black visits its pieces from the last.
            for (std::int64_t n = 0; n < count; ++n) {
                const int from = cBitGeometry.SquareBit[static_cast<std::size_t>(pieces[AUs == 0 ? n : count - 1 - n])];
                if ((still >> from & 1) == 0)
                    out = ListPiece(out, from);
            }
        }
        list->Commit(out);
        return static_cast<std::uint64_t>(out - first);
    } else {
        std::uint64_t result = 0;
        if (!FInfo.DoubleCheck())
            result = CountPawns() + CountPieces() + CountEnPassant();
        const auto add = [&result](int, std::int8_t) { ++result; };
        if (FRoyal && FInfo.King >= 0) {
            result += Count(KingTargets(FInfo.King));
            Castling(FInfo.King, add);
        } else {
            for (std::uint64_t kings = FOurs & FBits.ByKind[cKing]; kings != 0; kings &= kings - 1) {
                result += Count(KingTargets(Lowest(kings)));
                Castling(Lowest(kings), add);
            }
        }
        return result;
    }
}

// ---------------------------------------------------------------------------------------------
// Where a piece may go

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
template <int AKind>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::Targets(int AFrom) const
{
    const std::uint64_t pin = FInfo.PinMask(AFrom);
    if constexpr (AKind == cKnight)
        return cBitGeometry.Knight[static_cast<std::size_t>(AFrom)] & FTarget & pin & Quiet(AFrom, FKnightSafe);
    else if constexpr (AKind == cBishop)
        return Bishop(AFrom, FOccupied) & FTarget & pin & SliderSafe(AFrom);
    else if constexpr (AKind == cRook)
        return Rook(AFrom, FOccupied) & FTarget & pin & SliderSafe(AFrom);
    else
        return (Bishop(AFrom, FOccupied) | Rook(AFrom, FOccupied)) & FTarget & pin & SliderSafe(AFrom);
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::KingTargets(int AKing) const
{
    const std::uint64_t reach = cBitGeometry.King[static_cast<std::size_t>(AKing)] & ~FOurs & ~FInfo.Danger &
                                Quiet(AKing, ~std::uint64_t(0));
    return FQuiets ? reach : reach & FThem.Theirs;
}

// En passant takes two pawns off their squares at once: legal when the king is not attacked
// afterwards (a pinned pawn too, along its line; a check answered only by taking the pawn
// that gave it or by landing in the line).
template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) bool TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::EnPassantLegal(int AFrom) const
{
    if (!FRoyal || FInfo.King < 0)
        return true;
    const int           to     = cBitGeometry.SquareBit[static_cast<std::size_t>(FEnPassantSquare)];
    const std::uint64_t victim = Bit(AUs == 0 ? to - 8 : to + 8);
    const std::uint64_t after  = (FOccupied ^ Bit(AFrom) ^ victim) | Bit(to);
    return (FInfo.Checkers & ~victim & ~(FThem.Diagonal | FThem.Line)) == 0 &&
           (Bishop(FInfo.King, after) & FThem.Diagonal) == 0 && (Rook(FInfo.King, after) & FThem.Line) == 0;
}

// Castling of the king on AKing: never out of check, never through an attacked square; king
// side first. Both paths, each up to its destination, must be free but for king and rook.
template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
template <typename TAdd>
inline __attribute__((always_inline)) void TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::Castling(int AKing, TAdd AAdd) const
{
    constexpr std::size_t base = AUs * 3;
    if (!FQuiets || FInfo.InCheck() || FCastles[base + caKing] != cBitGeometry.Square[static_cast<std::size_t>(AKing)] ||
        (FCastles[base + caKingRook] == 0 && FCastles[base + caQueenRook] == 0))
        return;
    const std::uint64_t lifted = FOccupied & ~Bit(AKing);
    for (int type = caKingSide; type <= caQueenSide; ++type) {
        const std::int8_t rookSquare = FCastles[base + static_cast<std::size_t>(type)];
        if (rookSquare == 0)
            continue;
        const std::int8_t target = FGenerator.FFinalKPos[static_cast<std::size_t>(AUs * 2 + type)];
        const int         rook   = cBitGeometry.SquareBit[static_cast<std::size_t>(rookSquare)];
        TCastlingPaths&   paths  = FGenerator.FCastlingPaths[static_cast<std::size_t>(AUs * 2 + type)];
        if (paths.King != FCastles[base + caKing] || paths.Rook != rookSquare)
            paths = CastlingPaths(AKing, rook, cBitGeometry.SquareBit[static_cast<std::size_t>(target)], type == caKingSide);
        if (!paths.Reachable || (paths.RookPath & lifted) != 0 || (paths.KingPath & FOccupied & ~Bit(rook)) != 0)
            continue;
        const std::uint64_t kingPath = paths.KingPath;
        if (FRoyal) {
            bool attacked = false;
            for (std::uint64_t rest = kingPath; rest != 0 && !attacked; rest &= rest - 1)
                attacked = FThem.Attack<AIndexing>(FSliders, Lowest(rest), lifted);
            if (attacked || RookShields(AKing, rook, cBitGeometry.SquareBit[static_cast<std::size_t>(target)]))
                continue;
        }
        AAdd(target, static_cast<std::int8_t>(type == caKingSide ? mkKingSideCastle : mkQueenSideCastle));
    }
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
TChessMoveGenerator::TCastlingPaths TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::CastlingPaths(
    int AKing, int ARook, int ADestination, bool AKingSide)
{
    const int      rookTarget = AKingSide ? ADestination - 1 : ADestination + 1;
    const auto     path       = [](int AFrom, int ATo) {
        return AFrom == ATo ? 0 : cBitTables.Between[static_cast<std::size_t>(AFrom)][static_cast<std::size_t>(ATo)] | Bit(ATo);
    };
    TCastlingPaths result;
    result.King = cBitGeometry.Square[static_cast<std::size_t>(AKing)];
    result.Rook = cBitGeometry.Square[static_cast<std::size_t>(ARook)];
    // Both walk along their rank: a destination on another rank (a king or rook that left its
    // back rank, as racing kings' rights allow) is never reached.
    result.Reachable = (AKing >> 3) == (ADestination >> 3) && (ARook >> 3) == (rookTarget >> 3);
    result.RookPath  = path(ARook, rookTarget);
    result.KingPath  = path(AKing, ADestination);
    return result;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
bool TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::RookShields(int AKing, int ARook,
                                                                                                int ADestination) const
{
    // Directions 5 and 6 run west and east along the rank.
    const bool          east   = ARook > AKing;
    const std::uint64_t beyond = cBitGeometry.Rays[east ? 6 : 5][static_cast<std::size_t>(ARook)] & FOccupied;
    if (beyond == 0 || (FThem.Line >> (east ? Lowest(beyond) : 63 - __builtin_clzll(beyond)) & 1) == 0)
        return false;  // the usual case: the rook stands at the edge or nothing sees through it
    // Inward from the rook: is the first square that matters on the king's way, or a piece?
    const int           low    = AKing < ADestination ? AKing : ADestination;
    const int           high   = AKing < ADestination ? ADestination : AKing;
    const std::uint64_t way    = ((cBitTables.Between[static_cast<std::size_t>(low)][static_cast<std::size_t>(high)] | Bit(low) |
                                   Bit(high)) & ~Bit(AKing)) | Bit(ADestination);
    const std::uint64_t inward = cBitGeometry.Rays[east ? 5 : 6][static_cast<std::size_t>(ARook)] & (way | (FOccupied & ~Bit(AKing)));
    return inward != 0 && (way >> (east ? 63 - __builtin_clzll(inward) : Lowest(inward)) & 1) != 0;
}

// ---------------------------------------------------------------------------------------------
// Listing

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline TMove* TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListPiece(TMove* AOut, int AFrom)
{
    switch (Kind(Cell(AFrom))) {
    case cPawn:
        return ListPawn(AOut, AFrom);
    case cKnight:
        return ListKnight(AOut, AFrom, Targets<cKnight>(AFrom));
    case cBishop:
        return ListAlong<0, 3>(AOut, AFrom, Targets<cBishop>(AFrom));
    case cRook:
        return ListAlong<4, 7>(AOut, AFrom, Targets<cRook>(AFrom));
    case cQueen:
        return ListAlong<0, 7>(AOut, AFrom, Targets<cQueen>(AFrom));
    case cKing: {
        TMove*            out   = ListAlong<0, 7>(AOut, AFrom, KingTargets(AFrom));
        const std::int8_t piece = Cell(AFrom);
        const std::int8_t from  = cBitGeometry.Square[static_cast<std::size_t>(AFrom)];
        Castling(AFrom, [&](int ADestination, std::int8_t AKind) {
            *out++ = TMove{sizeof(TMove), 0, from, static_cast<std::int8_t>(ADestination), piece, cEmptySquare, AKind, 0};
        });
        return out;
    }
    default:
        return AOut;
    }
}

// A piece's destinations in table order: per direction, nearest first.
template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
template <std::size_t AFirst, std::size_t ALast>
inline TMove* TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListAlong(TMove* AOut, int AFrom,
                                                                                                     std::uint64_t ATargets)
{
    const std::int8_t piece = Cell(AFrom);
    [&]<std::size_t... ADirections>(std::index_sequence<ADirections...>) {
        (ListRay<AFirst + ADirections>(AOut, AFrom, ATargets, piece), ...);
    }(std::make_index_sequence<ALast - AFirst + 1>());
    return AOut;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
template <std::size_t ADirection>
inline __attribute__((always_inline)) void TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListRay(
    TMove*& AOut, int AFrom, std::uint64_t ATargets, std::int8_t APiece)
{
    constexpr std::size_t white = cBitSteps.WhiteDirection[AUs][ADirection];
    // Rays towards higher bits meet their squares in rising order.
    constexpr bool upward = white == 0 || white == 1 || white == 4 || white == 6;
    std::uint64_t  ray    = ATargets & cBitGeometry.Rays[white][static_cast<std::size_t>(AFrom)];
    for (; ray != 0; ray = upward ? ray & (ray - 1) : ray ^ (std::uint64_t(1) << (63 - __builtin_clzll(ray)))) {
        const int to = upward ? Lowest(ray) : 63 - __builtin_clzll(ray);
        AOut         = Put(AOut, AFrom, to, APiece, Cell(to), mkOrdinary);
    }
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline TMove* TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListKnight(TMove* AOut, int AFrom,
                                                                                                      std::uint64_t ATargets)
{
    const std::int8_t piece = Cell(AFrom);
    for (std::size_t d = 8; d < 16 && ATargets != 0; ++d) {
        const int to = AFrom + cBitSteps.Step[AUs][d];
        // The targets lie on the board: a step that wraps round a side never finds one.
        if (static_cast<unsigned>(to) < 64 && (ATargets >> to & 1) != 0) {
            AOut = Put(AOut, AFrom, to, piece, Cell(to), mkOrdinary);
            ATargets &= ~Bit(to);
        }
    }
    return AOut;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline TMove* TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListPawnTo(TMove* AOut, int AFrom, int ATo,
                                                                                                      std::int8_t APiece)
{
    const std::int8_t captured = Cell(ATo);
    if ((cLast >> ATo & 1) == 0)
        return Put(AOut, AFrom, ATo, APiece, captured, mkOrdinary);
    for (std::int64_t kind = FGenerator.FPromotePawnTo; kind >= 2; --kind)
        AOut = Put(AOut, AFrom, ATo, APiece, captured, static_cast<std::int8_t>(kind));
    return AOut;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
TMove* TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::ListPawn(TMove* AOut, int AFrom)
{
    const std::int8_t   piece   = Cell(AFrom);
    const std::uint64_t pin     = FInfo.PinMask(AFrom);
    const std::uint64_t attacks = cBitTables.PawnAttacks[AUs][static_cast<std::size_t>(AFrom)];
    // Both sides list the capture towards the lower bit first (White's direction 0 is +7,
    // Black's -9).
    for (std::uint64_t takes = attacks & ((FThem.Theirs & FTarget & pin) | FEnPassant); takes != 0; takes &= takes - 1) {
        const int to = Lowest(takes);
        if ((FEnPassant >> to & 1) == 0)
            AOut = ListPawnTo(AOut, AFrom, to, piece);
        else if (EnPassantLegal(AFrom))
            AOut = Put(AOut, AFrom, to, piece, cEmptySquare, mkEnPassant);
    }
    const std::uint64_t push = Forward(Bit(AFrom)) & FEmpty;
    if (!FQuiets || push == 0)
        return AOut;
    if ((push & FTarget & pin) != 0)
        AOut = ListPawnTo(AOut, AFrom, Lowest(push), piece);
    const std::uint64_t twice = Forward(push & (AUs == 0 ? cRank2 << 8 : cRank7 >> 8)) & FEmpty & FTarget & pin;
    if (twice != 0)
        AOut = Put(AOut, AFrom, Lowest(twice), piece, cEmptySquare, mkDoubleStep);
    return AOut;
}

// ---------------------------------------------------------------------------------------------
// Counting

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::CountPawns() const
{
    const std::uint64_t pawns  = FOurs & FBits.ByKind[cPawn];
    const std::uint64_t pinned = FInfo.Pinned;
    // Pawns that are not pinned, all at once.
    const std::uint64_t free   = pawns & ~pinned;
    const std::uint64_t takes  = FThem.Theirs & FTarget;
    const std::uint64_t west   = (AUs == 0 ? (free & ~cFileA) << 7 : (free & ~cFileA) >> 9) & takes;
    const std::uint64_t east   = (AUs == 0 ? (free & ~cFileH) << 9 : (free & ~cFileH) >> 7) & takes;
    std::uint64_t       single = 0, twice = 0;
    if (FQuiets) {
        single = Forward(free) & FEmpty;
        twice  = Forward(single & (AUs == 0 ? cRank2 << 8 : cRank7 >> 8)) & FEmpty & FTarget;
        single &= FTarget;
    }
    std::uint64_t result = Count(single & ~cLast) + Count(twice) + Count(west & ~cLast) + Count(east & ~cLast);
    if (((single | west | east) & cLast) != 0)
        result += Promotions() * (Count(single & cLast) + Count(west & cLast) + Count(east & cLast));
    // Pinned pawns move along their line only.
    for (std::uint64_t rest = pawns & pinned; rest != 0; rest &= rest - 1) {
        const int     from = Lowest(rest);
        std::uint64_t push = 0;
        if (FQuiets) {
            push = Forward(Bit(from)) & FEmpty;
            push |= Forward(push & (AUs == 0 ? cRank2 << 8 : cRank7 >> 8)) & FEmpty;
        }
        const std::uint64_t moves =
            (push | (cBitTables.PawnAttacks[AUs][static_cast<std::size_t>(from)] & FThem.Theirs)) & FTarget & FInfo.PinLine(from);
        result += Count(moves & ~cLast) + Promotions() * Count(moves & cLast);
    }
    return result;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::CountPieces() const
{
    const std::uint64_t free    = FOurs & ~FInfo.Pinned;
    const std::uint64_t queens  = FBits.ByKind[cQueen];
    const std::uint64_t diag    = FOurs & (FBits.ByKind[cBishop] | queens);
    const std::uint64_t line    = FOurs & (FBits.ByKind[cRook] | queens);
    const std::uint64_t target  = FTarget;
    // A queen counts as both a bishop and a rook: its two sets never share a square.
    std::uint64_t result = 0;
    for (std::uint64_t knights = free & FBits.ByKind[cKnight]; knights != 0; knights &= knights - 1)
        result += Count(cBitGeometry.Knight[static_cast<std::size_t>(Lowest(knights))] & target &
                        Quiet(Lowest(knights), FKnightSafe));
    for (std::uint64_t rest = diag & free; rest != 0; rest &= rest - 1)
        result += Count(Bishop(Lowest(rest), FOccupied) & target & SliderSafe(Lowest(rest)));
    for (std::uint64_t rest = line & free; rest != 0; rest &= rest - 1)
        result += Count(Rook(Lowest(rest), FOccupied) & target & SliderSafe(Lowest(rest)));
    // Pinned sliders along their line; a pinned knight never moves.
    if (FInfo.InCheck())
        return result;  // a pinned piece never answers a check
    for (std::uint64_t rest = (diag | line) & FInfo.Pinned; rest != 0; rest &= rest - 1) {
        const int from = Lowest(rest);
        result += Count(((diag >> from & 1 ? Bishop(from, FOccupied) : 0) | (line >> from & 1 ? Rook(from, FOccupied) : 0)) &
                        target & FInfo.PinLine(from) & SliderSafe(from));
    }
    return result;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::CountEnPassant() const
{
    const int enPassant = FEnPassantSquare;
    if (enPassant == 0)
        return 0;
    const int to = cBitGeometry.SquareBit[static_cast<std::size_t>(enPassant)];
    if ((FEmpty >> to & 1) == 0 || (FThem.Pawns >> (AUs == 0 ? to - 8 : to + 8) & 1) == 0)
        return 0;
    std::uint64_t result = 0;
    for (std::uint64_t takers = cBitTables.PawnAttacks[cThem][static_cast<std::size_t>(to)] & FOurs & FBits.ByKind[cPawn];
         takers != 0; takers &= takers - 1)
        result += EnPassantLegal(Lowest(takers));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Moves that give no check

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
void TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::PrepareNoChecks()
{
    const std::uint64_t theirKing = FThem.Theirs & FBits.ByKind[cKing];
    if (theirKing == 0)
        return;
    const int           target = Lowest(theirKing);
    const std::uint64_t queens = FBits.ByKind[cQueen];
    FKnightSafe                = ~cBitGeometry.Knight[static_cast<std::size_t>(target)];
    FDiagonalSafe              = ~Bishop(target, FOccupied);
    FLineSafe                  = ~Rook(target, FOccupied);
    FTheirKing                 = target;
    FUncovering                = LoneBlockers(target,
                                              (Bishop(target, FThem.Theirs) & FOurs & (FBits.ByKind[cBishop] | queens)) |
                                                  (Rook(target, FThem.Theirs) & FOurs & (FBits.ByKind[cRook] | queens)),
                                              FOccupied, FOurs);
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::Quiet(
    int AFrom, std::uint64_t AKindSafe) const
{
    if constexpr (!ANoChecks)
        return ~std::uint64_t(0);
    return (FUncovering >> AFrom & 1) != 0
               ? AKindSafe & cBitTables.Line[static_cast<std::size_t>(FTheirKing)][static_cast<std::size_t>(AFrom)]
               : AKindSafe;
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
inline std::uint64_t TChessMoveGenerator::TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks>::SliderSafe(int AFrom) const
{
    if constexpr (!ANoChecks)
        return ~std::uint64_t(0);
    const std::uint64_t bit = Bit(AFrom);
    return Quiet(AFrom, (FBits.ByKind[cQueen] & bit) != 0    ? FDiagonalSafe & FLineSafe
                        : (FBits.ByKind[cBishop] & bit) != 0 ? FDiagonalSafe
                                                             : FLineSafe);
}

// ---------------------------------------------------------------------------------------------
// Entry

bool TChessMoveGenerator::CanGenerateFast() const
{
    // A royal king and a capture rule together would need legality before the capture rule.
    return !FEvaluate && !FSelfCaptures && FBitRows && (FMateKing != FMustCapture);
}

template <bool AList, int AUs, TSliderIndexing AIndexing, bool APopCount, bool ANoChecks>
std::uint64_t TChessMoveGenerator::RunLegalMoves(TChessMoveGenerator& AGenerator, const TChessBits& ABits, std::int8_t AEnPassant,
                                                 const TCastles& ACastles)
{
    const TAttackers    them(ABits, AUs);
    const std::uint64_t ours  = ABits.ByColor[AUs];
    const std::uint64_t kings = ours & ABits.ByKind[cKing];
    TCheckInfo          info;
    if (AGenerator.FMateKing) {
        if ((kings & (kings - 1)) != 0)
            return cNotCounted;  // with several royal kings the general generator decides
        SetCheckInfo<AIndexing>(info, *AGenerator.FSliders, them, ours, kings != 0 ? __builtin_ctzll(kings) : -1);
    }
    AGenerator.RecordChecks(info, AUs);
    TLegalMoves<AList, AUs, AIndexing, APopCount, ANoChecks> moves(AGenerator, ABits, them, info, AGenerator.FMateKing,
                                                                   AEnPassant, ACastles);
    if (!AGenerator.FMustCapture)
        return moves.Run(false);
    // Giveaway: a capture, where there is one.
    const std::uint64_t captures = moves.Run(true);
    return captures != 0 ? captures : moves.Run(false);
}

void TChessMoveGenerator::RecordChecks(const TCheckInfo& AInfo, int AUs)
{
    if (AInfo.Checkers == 0)
        return;  // the callers have cleared the records
    std::int8_t   found[2] = {0, 0};
    std::uint64_t rest     = AInfo.Checkers;
    for (int i = 0; i < 2 && rest != 0; ++i, rest &= rest - 1)
        found[i] = cBitGeometry.Square[static_cast<std::size_t>(__builtin_ctzll(rest))];
    FCheckingPiecePosition[static_cast<std::size_t>(AUs)] = {found[0], found[1]};
    FKingPos[static_cast<std::size_t>(AUs)] = cBitGeometry.Square[static_cast<std::size_t>(AInfo.King)];
}

bool TChessMoveGenerator::CanLeaveChecksOut(const TChessBits& ABits, int AUs, bool AList, const TCastles& ACastles) const
{
    if (ABits.Pieces(AUs, cPawn) != 0)
        return false;
    if (AList)
        return true;
    const std::size_t   base  = static_cast<std::size_t>(AUs * 3);
    const std::uint64_t kings = ABits.Pieces(AUs, cKing);
    // Castling needs the king on its castling square, whatever rights the string gave.
    return (ACastles[base + caKingRook] == 0 && ACastles[base + caQueenRook] == 0) || kings == 0 ||
           ACastles[base + caKing] != cBitGeometry.Square[static_cast<std::size_t>(__builtin_ctzll(kings))];
}

TChessMoveGenerator::TLegalMovesRunner TChessMoveGenerator::LegalMoves(bool AList, bool ANoChecks, int AUs) const
{
    // Index bits: list, without checks, side, pext, popcnt. A list counts no bits: its popcnt
    // entries share the portable instance.
    static constexpr auto runners = []<std::size_t... AIndex>(std::index_sequence<AIndex...>) {
        return std::array<TLegalMovesRunner, sizeof...(AIndex)>{
            &RunLegalMoves<(AIndex >> 4 & 1) != 0, static_cast<int>(AIndex >> 2 & 1),
                           (AIndex >> 1 & 1) != 0 ? TSliderIndexing::Pext : TSliderIndexing::Magic,
                           (AIndex >> 4 & 1) == 0 && (AIndex & 1) != 0, (AIndex >> 3 & 1) != 0>...};
    }(std::make_index_sequence<32>());
    const std::size_t index = static_cast<std::size_t>(AList) << 4 | static_cast<std::size_t>(ANoChecks) << 3 |
                              static_cast<std::size_t>(AUs & 1) << 2 |
                              static_cast<std::size_t>(FSliders->Indexing() == TSliderIndexing::Pext) << 1 |
                              static_cast<std::size_t>(FPopCount);
    return runners[index];
}

bool TChessMoveGenerator::GenerateFast()
{
    const TChessBits* bits = FChessPosition->Bits();
    if (bits == nullptr)
        return false;
    const int       us      = FChessPosition->Side() & 1;
    const TCastles& castles = FChessPosition->Castles();
    FListedWithoutChecks    = FNoChecks && CanLeaveChecksOut(*bits, us, true, castles);
    if (LegalMoves(true, FListedWithoutChecks, us)(*this, *bits, FChessPosition->EnPassant(), castles) != cNotCounted)
        return true;
    FListedWithoutChecks = false;  // the general generator lists
    return false;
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
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FTableStride || board.SqYC() != FTableHeight || board.SqXC() != FTableWidth)
        PrepareTables();
    const TChessBits* bits = CanGenerateFast() ? FChessPosition->Bits() : nullptr;
    if (FMayBeDecided && (FDecisiveKingSquares == 0 || bits == nullptr || (bits->ByKind[cKing] & FDecisiveKingSquares) != 0) &&
        Decided()) {
        ACount = 0;
        return true;
    }
    if (bits == nullptr)
        return false;
    const int       us      = FChessPosition->Side() & 1;
    const TCastles& castles = FChessPosition->Castles();
    if (AWithoutChecks && !CanLeaveChecksOut(*bits, us, false, castles))
        return false;
    FCheckingPiecePosition = {};
    FKingPos               = {};
    ACount = LegalMoves(false, AWithoutChecks, us)(*this, *bits, FChessPosition->EnPassant(), castles);
    return ACount != cNotCounted;
}

std::uint64_t TChessMoveGenerator::CountDrops(const TChessBits& ABits, int ASide) const
{
    const auto  side   = static_cast<std::size_t>(ASide & 1);
    const auto& checks = FCheckingPiecePosition[side];
    if (checks[1] != 0)
        return 0;  // double check: only the king moves
    std::uint64_t targets = ~ABits.Occupied();
    if (checks[0] != 0) {
        // Only between the king and a checking slider: the table has nothing between
        // squares on no common line, nor between neighbours.
        const std::size_t king    = cBitGeometry.SquareBit[static_cast<std::size_t>(FKingPos[side])];
        const std::size_t checker = cBitGeometry.SquareBit[static_cast<std::size_t>(checks[0])];
        targets &= cBitTables.Between[king][checker];
    }
    const TChessCapturedPieces& pocket = FChessPosition->CapturedPieces();
    std::uint64_t               count  = 0;
    for (std::int8_t kind = cPawn; kind <= cKing; ++kind)
        if (pocket.Count(ASide, kind) > 0)
            count += static_cast<std::uint64_t>(BitCount(kind == cPawn ? targets & 0x00FFFFFFFFFFFF00ULL : targets));
    return count;
}

// ---------------------------------------------------------------------------------------------
// Two plies

bool TChessMoveGenerator::DecidedOn(const TChessBits& ABits, int) const
{
    return (ABits.ByKind[cKing] & FDecisiveKingSquares) != 0;
}

bool TChessMoveGenerator::InCheckOn(const TChessBits& ABits, int ASide) const
{
    const std::uint64_t kings = ABits.Pieces(ASide, cKing);
    if (kings == 0)
        return false;
    const TAttackers them(ABits, ASide);
    const int        king = __builtin_ctzll(kings);
    return FSliders->Indexing() == TSliderIndexing::Pext
               ? them.AttackersOf<TSliderIndexing::Pext>(*FSliders, king, them.Occupied) != 0
               : them.AttackersOf<TSliderIndexing::Magic>(*FSliders, king, them.Occupied) != 0;
}

std::uint64_t TChessMoveGenerator::CountRepliesAfter(TChessBits&, const TCastles&, std::int8_t, const TMove&, int)
{
    return cNotCounted;
}

bool TChessMoveGenerator::CheckDecides(int) const
{
    return false;
}

std::uint64_t TChessMoveGenerator::CountTwoPlies(TListSizeReport AEachList, void* AContext)
{
    if (!FCountsTwoPlies)
        return cNotCounted;
    const TChessBoard& board = FChessPosition->Board();
    if (board.SqXC2() != FTableStride || board.SqYC() != FTableHeight || board.SqXC() != FTableWidth)
        PrepareTables();
    if (!CanGenerateFast() || FChessPosition->Bits() == nullptr)
        return cNotCounted;
    const int        us    = FChessPosition->Side() & 1;
    TMoveListScope   scope(*this);  // the variant's own list; none where the game is decided
    const TMoveList& list  = scope.List();
    const bool       hooks = FMayBeDecided || FNoChecks || FDrops || FOwnReplies;
    const std::uint64_t sum = hooks ? CountChildren<true>(list, us, AEachList) : CountChildren<false>(list, us, AEachList);
    if (sum != cNotCounted && AEachList != nullptr) {
        // Only now: a count given up half-way must leave the caller's statistics untouched.
        AEachList(AContext, list.Count);
        for (std::uint64_t i = 0; i < list.Count; ++i)
            AEachList(AContext, FReplyCounts[i]);
    }
    return sum;
}

template <bool AHooks>
std::uint64_t TChessMoveGenerator::CountChildren(const TMoveList& AList, int AUs, TListSizeReport AEachList)
{
    const TChessBits    before = *FChessPosition->Bits();  // each child starts from a copy
    const TMove*        moves  = AList.Moves();
    std::uint64_t       sum    = 0;
    // Their pawns beside a double step's destination make its passed square an en-passant one.
    const std::uint64_t theirPawns   = before.Pieces(AUs ^ 1, cPawn);
    const bool          checkDecides = AHooks && FMayBeDecided && CheckDecides(AUs);
    if (AEachList != nullptr && FReplyCounts.size() < AList.Count)
        FReplyCounts.resize(AList.Count);
    const TLegalMovesRunner counter      = LegalMoves(false, false, AUs ^ 1);
    const TLegalMovesRunner quietCounter = LegalMoves(false, true, AUs ^ 1);
    for (std::uint64_t i = 0; i < AList.Count; ++i) {
        const TMove& move  = moves[i];
        TChessBits   child = before;
        FChessPosition->ToggleMoveBits(child, move);
        TCastles castles = FChessPosition->Castles();
        TChessPosition::UpdateCastles(castles, move, AUs);
        std::int8_t enPassant = 0;
        if (move.Kind == mkDoubleStep) {
            const std::uint64_t to = std::uint64_t(1) << cBitGeometry.SquareBit[static_cast<std::size_t>(move.ToSquare)];
            if ((((to & ~cFileA) >> 1 | (to & ~cFileH) << 1) & theirPawns) != 0)
                enPassant = static_cast<std::int8_t>((move.FromSquare + move.ToSquare) / 2);
        }
        const std::uint64_t replies = !AHooks      ? counter(*this, child, enPassant, castles)
                                      : FOwnReplies ? CountRepliesAfter(child, castles, enPassant, move, AUs ^ 1)
                                                    : CountReplies(child, enPassant, castles, AUs ^ 1, checkDecides,
                                                                   counter, quietCounter);
        if (replies == cNotCounted)
            return cNotCounted;  // several royal kings, or a rule the hooks do not carry: the caller makes the moves
        sum += replies;
        if (AEachList != nullptr)
            FReplyCounts[i] = static_cast<std::uint32_t>(replies);
    }
    return sum;
}

inline __attribute__((always_inline)) std::uint64_t TChessMoveGenerator::CountReplies(
    const TChessBits& AChild, std::int8_t AEnPassant, const TCastles& ACastles, int AUs, bool ACheckDecides,
    TLegalMovesRunner ACounter, TLegalMovesRunner AQuietCounter)
{
    if (FMayBeDecided) {
        if ((AChild.ByKind[cKing] & FDecisiveKingSquares) != 0 && DecidedOn(AChild, AUs))
            return 0;
        if (ACheckDecides && InCheckOn(AChild, AUs))
            return 0;
    }
    if (FNoChecks && !CanLeaveChecksOut(AChild, AUs, false, ACastles))
        return cNotCounted;
    FCheckingPiecePosition[static_cast<std::size_t>(AUs)] = {};
    std::uint64_t replies = (FNoChecks ? AQuietCounter : ACounter)(*this, AChild, AEnPassant, ACastles);
    if (FDrops && replies != cNotCounted)
        replies += CountDrops(AChild, AUs);
    return replies;
}
}  // namespace app
