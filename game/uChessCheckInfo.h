#pragma once

// What the side to move must respect on an 8 × 8 board, found once per position from the bit
// sets: the pieces that check its king, the squares that answer a check, its pinned pieces
// with the lines they may still move along, and the king's neighbouring squares it may not
// step onto. Every chess-family routine that lists or counts moves from the bit sets reads this
// record (chess and its variants, atomic's count); none looks for checks or pins itself.
//
// Plain data and inline functions over the read-only tables of uChessBits.h: any thread.

#include <array>
#include <cstdint>

#include "game/uChessBits.h"
#include "game/uChessTypes.h"

namespace app {
// The other side's pieces as attackers of the side AUs.
struct TAttackers {
    std::uint64_t Theirs, Occupied, Diagonal, Line, Knights, Pawns, King;
    int           Us;
    // AKingsAttack off: kings attack nothing (atomic).
    TAttackers(const TChessBits& ABits, int AUs, bool AKingsAttack = true)
    {
        const std::uint64_t queens = ABits.ByKind[cQueen];
        Us       = AUs;
        Theirs   = ABits.ByColor[static_cast<std::size_t>(AUs ^ 1)];
        Occupied = ABits.ByColor[static_cast<std::size_t>(AUs)] | Theirs;
        Diagonal = Theirs & (ABits.ByKind[cBishop] | queens);
        Line     = Theirs & (ABits.ByKind[cRook] | queens);
        Knights  = Theirs & ABits.ByKind[cKnight];
        Pawns    = Theirs & ABits.ByKind[cPawn];
        King     = AKingsAttack ? Theirs & ABits.ByKind[cKing] : 0;
    }
    // Their pieces that attack ABit while the squares of AOccupied are taken.
    template <TSliderIndexing AIndexing>
    __attribute__((always_inline)) std::uint64_t AttackersOf(const TSliderAttacks& ASliders, int ABit, std::uint64_t AOccupied) const
    {
        const auto b = static_cast<std::size_t>(ABit);
        return (cBitTables.PawnAttacks[static_cast<std::size_t>(Us)][b] & Pawns) | (cBitGeometry.Knight[b] & Knights) |
               (cBitGeometry.King[b] & King) | (ASliders.Bishop<AIndexing>(ABit, AOccupied) & Diagonal) |
               (ASliders.Rook<AIndexing>(ABit, AOccupied) & Line);
    }
    // Whether they attack ABit while the squares of AOccupied are taken.
    template <TSliderIndexing AIndexing>
    __attribute__((always_inline)) bool Attack(const TSliderAttacks& ASliders, int ABit, std::uint64_t AOccupied) const
    {
        const auto b = static_cast<std::size_t>(ABit);
        // The lookups only where a slider stands on the square's lines at all.
        return ((cBitTables.PawnAttacks[static_cast<std::size_t>(Us)][b] & Pawns) | (cBitGeometry.Knight[b] & Knights) |
                (cBitGeometry.King[b] & King)) != 0 ||
               ((cBitGeometry.Diagonals[b] & Diagonal) != 0 && (ASliders.Bishop<AIndexing>(ABit, AOccupied) & Diagonal) != 0) ||
               ((cBitGeometry.Lines[b] & Line) != 0 && (ASliders.Rook<AIndexing>(ABit, AOccupied) & Line) != 0);
    }
};

struct TCheckInfo {
    int           King     = -1;  // the king's bit; -1: no king, or one that may be taken
    std::uint64_t Checkers = 0;
    // Where a move of another piece than the king must land: everywhere out of check, the
    // checker and the squares between it and the king in check, nowhere in double check.
    std::uint64_t Evasion = ~std::uint64_t(0);
    std::uint64_t Danger  = 0;  // the king's neighbours that are attacked once it has left its square
    std::uint64_t Pinned  = 0;  // our pieces pinned to the king

    bool          InCheck() const { return Checkers != 0; }
    bool          DoubleCheck() const { return (Checkers & (Checkers - 1)) != 0; }
    // REQUIRES: the piece on ABit is pinned. The line through it and the king.
    std::uint64_t PinLine(int ABit) const
    {
        return cBitTables.Line[static_cast<std::size_t>(King)][static_cast<std::size_t>(ABit)];
    }
    // The squares a piece on ABit may move to as far as its pin allows.
    std::uint64_t PinMask(int ABit) const { return (Pinned >> ABit & 1) != 0 ? PinLine(ABit) : ~std::uint64_t(0); }
};

// Fills AInfo for the king on AKing (a bit; -1 for none) of the side AAttackers attack, whose
// pieces are AOurs. AKingDanger off: leaves Danger empty (for a caller with rules of its own).
template <TSliderIndexing AIndexing, bool AKingDanger = true>
inline __attribute__((always_inline)) void SetCheckInfo(TCheckInfo& AInfo, const TSliderAttacks& ASliders, const TAttackers& AAttackers,
                                                       std::uint64_t AOurs, int AKing)
{
    AInfo.King = AKing;
    if (AKing < 0)
        return;
    const auto          k        = static_cast<std::size_t>(AKing);
    const std::uint64_t occupied = AAttackers.Occupied;
    std::uint64_t       checkers = (cBitTables.PawnAttacks[static_cast<std::size_t>(AAttackers.Us)][k] & AAttackers.Pawns) |
                             (cBitGeometry.Knight[k] & AAttackers.Knights);
    // Their sliders that see the king through our pieces alone: with nothing between they
    // check, with one of ours between it is pinned. Looked up only where one stands on the
    // king's lines at all.
    const std::uint64_t theirs  = AAttackers.Theirs;
    std::uint64_t       snipers = 0;
    if ((cBitGeometry.Diagonals[k] & AAttackers.Diagonal) != 0)
        snipers = ASliders.Bishop<AIndexing>(AKing, theirs) & AAttackers.Diagonal;
    if ((cBitGeometry.Lines[k] & AAttackers.Line) != 0)
        snipers |= ASliders.Rook<AIndexing>(AKing, theirs) & AAttackers.Line;
    std::uint64_t pinned = 0;
    for (; snipers != 0; snipers &= snipers - 1) {
        const int           sniper = __builtin_ctzll(snipers);
        const std::uint64_t inside = cBitTables.Between[k][static_cast<std::size_t>(sniper)] & occupied;
        if (inside == 0)
            checkers |= std::uint64_t(1) << sniper;
        else if ((inside & (inside - 1)) == 0)
            pinned |= inside & AOurs;
    }
    AInfo.Checkers = checkers;
    AInfo.Pinned   = pinned;
    if (checkers != 0)
        AInfo.Evasion = (checkers & (checkers - 1)) != 0
                            ? 0
                            : checkers | cBitTables.Between[k][static_cast<std::size_t>(__builtin_ctzll(checkers))];
    if (!AKingDanger)
        return;
    // The king lifted, so that a square behind it on a checking line counts as attacked.
    const std::uint64_t lifted = occupied & ~(std::uint64_t(1) << AKing);
    std::uint64_t       danger = 0;
    for (std::uint64_t steps = cBitGeometry.King[k] & ~AOurs; steps != 0; steps &= steps - 1) {
        const int to = __builtin_ctzll(steps);
        if (AAttackers.Attack<AIndexing>(ASliders, to, lifted))
            danger |= std::uint64_t(1) << to;
    }
    AInfo.Danger = danger;
}
}  // namespace app
