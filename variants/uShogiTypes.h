#pragma once

// The shogi family's piece codes and the rules that differ between its three games. Which
// game a position plays follows from its board: 3 × 4 is dobutsu shogi, 5 × 5 minishogi,
// anything else shogi; so a position string of another game's size cannot mix the rules.

#include <array>
#include <cstdint>

namespace app {
// A set of square indexes 0 … 127: one bit per cell of the bordered board, so a step is a
// shift by the cell's offset and the border cells fall out with one mask of the playable ones.
__extension__ typedef unsigned __int128 TShogiBits;  // the compiler's 128-bit integer

// Per index: the word of that square alone. A load costs less than shifting 128 bits.
inline constexpr std::array<TShogiBits, 128> cShogiSquareBits = [] {
    std::array<TShogiBits, 128> bits{};
    for (std::size_t square = 0; square < bits.size(); ++square)
        bits[square] = static_cast<TShogiBits>(1) << square;
    return bits;
}();

struct TShogiSquareSet {
    TShogiBits Bits = 0;

    // The set of ASquare alone; an index of 128 or more wraps round.
    static TShogiSquareSet Of(std::int64_t ASquare) { return {cShogiSquareBits[static_cast<std::size_t>(ASquare & 127)]}; }
    void Toggle(std::int64_t ASquare) { Bits ^= cShogiSquareBits[static_cast<std::size_t>(ASquare & 127)]; }
    void Set(std::int64_t ASquare) { Bits |= cShogiSquareBits[static_cast<std::size_t>(ASquare & 127)]; }
    // False for any index outside the set's range (a step off a 9 × 9 board reaches 130).
    bool Has(std::int64_t ASquare) const
    {
        return static_cast<std::uint64_t>(ASquare) < 128 && ((Bits >> ASquare) & 1) != 0;
    }
    bool Empty() const { return Bits == 0; }
    std::uint64_t Lo() const { return static_cast<std::uint64_t>(Bits); }
    std::uint64_t Hi() const { return static_cast<std::uint64_t>(Bits >> 64); }
    TShogiSquareSet operator&(const TShogiSquareSet& AOther) const { return {Bits & AOther.Bits}; }
    TShogiSquareSet operator|(const TShogiSquareSet& AOther) const { return {Bits | AOther.Bits}; }
    // Every square moved by AOffset cells (towards higher indexes when positive).
    TShogiSquareSet Shifted(std::int64_t AOffset) const { return {AOffset >= 0 ? Bits << AOffset : Bits >> -AOffset}; }
    // The squares of AOther not in this set.
    TShogiSquareSet Complement(const TShogiSquareSet& AOther) const { return {AOther.Bits & ~Bits}; }
    // Calls AAction with each square, lowest first.
    template <class TAction>
    void ForEach(TAction AAction) const
    {
        for (std::uint64_t bits = Lo(); bits != 0; bits &= bits - 1)
            AAction(static_cast<std::int64_t>(__builtin_ctzll(bits)));
        for (std::uint64_t bits = Hi(); bits != 0; bits &= bits - 1)
            AAction(static_cast<std::int64_t>(64 + __builtin_ctzll(bits)));
    }
};

// Kinds of Black (the first player); White's are negated.
constexpr std::int8_t cShogiPawn           = 1;   // dobutsu: chick
constexpr std::int8_t cShogiLance          = 2;
constexpr std::int8_t cShogiKnight         = 3;
constexpr std::int8_t cShogiSilver         = 4;
constexpr std::int8_t cShogiGold           = 5;
constexpr std::int8_t cShogiBishop         = 6;   // dobutsu: elephant, one diagonal step
constexpr std::int8_t cShogiRook           = 7;   // dobutsu: giraffe, one orthogonal step
constexpr std::int8_t cShogiKing           = 8;   // dobutsu: lion
constexpr std::int8_t cShogiPromotedPawn   = 9;   // dobutsu: hen
constexpr std::int8_t cShogiPromotedLance  = 10;
constexpr std::int8_t cShogiPromotedKnight = 11;
constexpr std::int8_t cShogiPromotedSilver = 12;
constexpr std::int8_t cShogiPromotedBishop = 13;
constexpr std::int8_t cShogiPromotedRook   = 14;
constexpr std::int8_t cShogiKindCount      = 15;  // codes 0 … 14

constexpr std::array<const char*, 15> cShogiPieceTexts = {
    "", "P", "L", "N", "S", "G", "B", "R", "K", "+P", "+L", "+N", "+S", "+B", "+R"};

// The kind of a piece of either side; the piece of a kind for ASide (Black, side 0, positive).
constexpr std::int8_t ShogiKind(std::int8_t APiece)
{
    return APiece < 0 ? static_cast<std::int8_t>(-APiece) : APiece;
}
constexpr std::int8_t ShogiPiece(std::int8_t AKind, int ASide)
{
    return ASide == 0 ? AKind : static_cast<std::int8_t>(-AKind);
}
// The promoted kind of a kind that may promote, otherwise 0.
constexpr std::int8_t ShogiPromoted(std::int8_t AKind)
{
    return AKind >= cShogiPawn && AKind <= cShogiSilver ? static_cast<std::int8_t>(AKind + 8)
         : AKind == cShogiBishop || AKind == cShogiRook ? static_cast<std::int8_t>(AKind + 7)
                                                        : std::int8_t(0);
}
// The kind a captured piece enters the hand as.
constexpr std::int8_t ShogiUnpromoted(std::int8_t AKind)
{
    return AKind >= cShogiPromotedPawn && AKind <= cShogiPromotedSilver ? static_cast<std::int8_t>(AKind - 8)
         : AKind >= cShogiPromotedBishop                                ? static_cast<std::int8_t>(AKind - 7)
                                                                        : AKind;
}

enum TShogiGame : std::uint8_t { sgShogi, sgMiniShogi, sgDobutsu };

struct TShogiRules {
    TShogiGame Game = sgShogi;
    // Ranks at the far side in which pieces may promote.
    std::int64_t ZoneDepth = 3;
    // Per kind: whether it appears on this game's board, and how many of it a hand can hold
    // (0: never in hand).
    std::array<bool, 15>         OnBoard{};
    std::array<std::int64_t, 15> HandCapacity{};

    static TShogiRules ForBoard(std::int64_t AWidth, std::int64_t AHeight)
    {
        TShogiRules rules;
        if (AWidth == 3 && AHeight == 4) {
            rules.Game      = sgDobutsu;
            rules.ZoneDepth = 1;
            for (std::int8_t kind : {cShogiPawn, cShogiBishop, cShogiRook, cShogiKing, cShogiPromotedPawn})
                rules.OnBoard[static_cast<std::size_t>(kind)] = true;
            for (std::int8_t kind : {cShogiPawn, cShogiBishop, cShogiRook})
                rules.HandCapacity[static_cast<std::size_t>(kind)] = 2;
        } else if (AWidth == 5 && AHeight == 5) {
            rules.Game      = sgMiniShogi;
            rules.ZoneDepth = 1;
            for (std::int8_t kind : {cShogiPawn, cShogiSilver, cShogiGold, cShogiBishop, cShogiRook, cShogiKing,
                                     cShogiPromotedPawn, cShogiPromotedSilver, cShogiPromotedBishop,
                                     cShogiPromotedRook})
                rules.OnBoard[static_cast<std::size_t>(kind)] = true;
            for (std::int8_t kind : {cShogiPawn, cShogiSilver, cShogiGold, cShogiBishop, cShogiRook})
                rules.HandCapacity[static_cast<std::size_t>(kind)] = 2;
        } else {
            rules.ZoneDepth = AHeight >= 7 ? 3 : 1;
            rules.OnBoard.fill(true);
            rules.OnBoard[0]   = false;
            rules.HandCapacity = {0, 18, 4, 4, 4, 4, 2, 2, 0, 0, 0, 0, 0, 0, 0};
        }
        return rules;
    }
};
}  // namespace app
