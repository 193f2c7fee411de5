#pragma once

// Legal moves of the shogi family. A pass over the opponent's pieces gathers the squares they
// attack around the side to move's king, its checks and the pieces pinned to it; then come the
// board moves in order of their squares (each with its promotion when the piece
// may promote, only the promotion when it must), the king's moves onto squares no opposing
// piece attacks, and the drops from the hand: kinds from rook down to pawn, each over the empty
// squares, in check only onto squares between the king and a checking slider.
//
// Shogi and minishogi forbid a pawn on a file holding an own unpromoted pawn, a pawn drop that
// mates, and a drop where the piece could never move. Dobutsu shogi drops anywhere, promotes a
// chick only on reaching the far rank (optionally), and ends when the side that has just moved
// has its lion on its far rank unattacked: the side to move then has no move. Perft counts the
// last ply with CountMoves, the same pass counting square sets instead of listing (the pawns
// all at once). Square sets cover the bordered board's 128 cells in one 128-bit word. Belongs
// to one thread, as every generator.

#include <array>
#include <cstdint>

#include "game/uChessGeometry.h"
#include "game/uChessMoveGenerator.h"
#include "variants/uShogiTypes.h"

namespace app {
class TShogiPosition;

class TShogiMoveGenerator : public TChessMoveGenerator {
public:
    using inherited = TChessMoveGenerator;

    TShogiMoveGenerator() { FPlainChess = false; }

    // REQUIRES: APosition is a TShogiPosition.
    void          SetPosition(TPosition* APosition) override;
    TMoveList*    Generate() override;
    std::uint64_t CountMoves() override;
    // Material of the board and the hands, Black's minus White's.
    void          UpdateScore() override;

    // Material values of the kinds on the board of the current game.
    std::int64_t PieceValue(std::int8_t AKind) const;

private:
    static constexpr std::size_t cCells = 160;

    // What the opponent's pieces do: the squares they attack, the checks of the side to move's
    // king, the squares that answer a single one (the checker and the line to it), and the
    // pieces pinned to the king with the line each may still move on.
    struct TKingInfo {
        int             Checks = 0;
        TShogiSquareSet Attacked;  // by the opponent: complete on the king's square and next to it
        TShogiSquareSet Evasion;
        TShogiSquareSet Pinned;
        int             PinCount = 0;
        // Filled up to PinCount only: a position rarely has a pin.
        std::array<std::int64_t, 8> PinSquare;
        std::array<TShogiBits, 8>   PinLine;
        // The line of the pinned piece on ASquare. Out of line: the generator's loop would
        // otherwise carry the whole table in its registers for the rare pinned piece.
        [[gnu::noinline]] TShogiBits PinLineOf(std::int64_t ASquare) const
        {
            int n = 0;
            while (PinSquare[static_cast<std::size_t>(n)] != ASquare)
                ++n;
            return PinLine[static_cast<std::size_t>(n)];
        }
    };

    void PrepareShogiTables();
    // Templated on the game: dobutsu has no sliders, knights or drop rules, and the two small
    // boards keep every square in the low word of a set.
    template <bool ACount, bool APopCount, TShogiGame AGame> std::uint64_t Run(TMove* AOut);
    template <bool ACount, bool APopCount> std::uint64_t RunGame(TMove* AOut);
    template <bool APopCount, TShogiGame AGame> static int Count(const TShogiSquareSet& ASet)
    {
        return BitCount<APopCount>(ASet.Lo()) + (AGame == sgShogi ? BitCount<APopCount>(ASet.Hi()) : 0);
    }
    // Calls AAction with each square of ASet, lowest first.
    template <TShogiGame AGame, class TAction> static void ForEachSquare(const TShogiSquareSet& ASet, TAction AAction)
    {
        if (AGame == sgShogi)
            ASet.ForEach(AAction);
        else
            for (std::uint64_t bits = ASet.Lo(); bits != 0; bits &= bits - 1)
                AAction(static_cast<std::int64_t>(__builtin_ctzll(bits)));
    }
    // The set of ASquare alone, from a table: cheaper than shifting a 128-bit word.
    const TShogiSquareSet& Bit(std::int64_t ASquare) const { return FBit[static_cast<std::size_t>(ASquare)]; }
    bool Holds(const TShogiSquareSet& ASet, std::int64_t ASquare) const { return !(ASet & Bit(ASquare)).Empty(); }
    bool IsSide(std::int8_t ACell, int ASide) const
    {
        return ASide == 0 ? (ACell > 0 && ACell != cOffBoardSquare) : ACell < 0;
    }
    // The squares a slider on ASquare reaches along direction ADir over AOccupied, the first
    // piece in its way included; ABlocker gets that piece's square (0: none). On the small
    // boards, whose squares fit one word, a table and a bit scan; on the 9 × 9 board walking the
    // cells costs less than scanning two words.
    template <TShogiGame AGame>
    TShogiSquareSet Slide(std::int64_t ASquare, std::size_t ADir, const TShogiSquareSet& AOccupied,
                          std::int64_t& ABlocker) const
    {
        if (AGame == sgShogi) {
            const std::int64_t dir = FDir[ADir];
            TShogiSquareSet    ray;
            std::int64_t       t = ASquare + dir;
            for (; FCells[t] == cEmptySquare; t += dir)
                ray = ray | Bit(t);
            ABlocker = FCells[t] == cOffBoardSquare ? 0 : t;
            return ABlocker == 0 ? ray : ray | Bit(t);
        }
        const TShogiSquareSet& ray = FRay[ADir][static_cast<std::size_t>(ASquare)];
        const std::uint64_t    hit = ray.Lo() & AOccupied.Lo();
        if (hit == 0) {
            ABlocker = 0;
            return ray;
        }
        // Along a rising direction the nearest piece has the lowest index, else the highest.
        ABlocker = FDir[ADir] > 0 ? __builtin_ctzll(hit) : 63 - __builtin_clzll(hit);
        return {ray.Bits & ~FRay[ADir][static_cast<std::size_t>(ABlocker)].Bits};
    }
    // The opponent's pass: the squares AThem attacks (through the king AKing, which must not
    // step back along a slider's line), its checks and the pieces pinned to the king.
    template <TShogiGame AGame> void ScanOpponent(int AThem, std::int64_t AKing, TKingInfo& AInfo) const;
    // Whether a piece of ABy attacks ATarget on the board as it stands.
    bool Attacked(std::int64_t ATarget, int ABy) const;
    // Whether AUs's pawn dropped on ATo mates the king on AKing (which it checks).
    bool PawnDropMates(std::int64_t ATo, std::int64_t AKing, int AUs);

    TShogiPosition* FShogiPosition = nullptr;
    std::int8_t*    FCells         = nullptr;
    TShogiRules     FRules;
    std::int64_t    FStride = -1, FWidth = -1, FHeight = -1;
    // The eight directions: north (towards White), north-east, east, … clockwise.
    std::array<std::int64_t, 8>                  FDir{};
    std::array<std::array<std::int64_t, 2>, 2>   FKnight{};     // per side: its knight's jumps
    std::array<std::array<std::uint8_t, 16>, 2>  FStepMask{};   // per side and kind: step directions
    std::array<std::array<std::uint8_t, 16>, 2>  FSlideMask{};  // per side and kind: slide directions
    std::array<std::array<std::uint16_t, 8>, 2>  FStepKinds{};  // per side and direction: kinds stepping so
    std::array<std::array<std::uint16_t, 8>, 2>  FSlideKinds{}; // per side and direction: kinds sliding so
    std::array<std::array<std::uint8_t, cCells>, 2> FFarDistance{};  // per side: ranks to its far rank
    std::array<std::uint8_t, cCells>             FColumn{};
    TShogiSquareSet                              FPlayable;
    std::array<std::array<TShogiSquareSet, 3>, 2> FFarAtLeast{};  // per side and n: ranks ≥ n from its far one
    std::array<TShogiSquareSet, 16>              FFile{};         // per column
    std::array<TShogiSquareSet, 2>               FZone{};         // per side: where it promotes
    std::array<TShogiSquareSet, 2>               FLastRank{};     // per side: its far rank
    std::array<TShogiSquareSet, cCells>          FBit{};  // per index below 128: the set of it alone
    // Per direction and square: the squares beyond it in that direction, to the board's edge.
    std::array<std::array<TShogiSquareSet, cCells>, 8> FRay{};
    // Per side and kind: the squares where the piece could never move again.
    std::array<std::array<TShogiSquareSet, 16>, 2> FDead{};
    // Per side, kind and square: the squares one step (or a knight's jump) reaches.
    std::array<std::array<std::array<TShogiSquareSet, cCells>, 16>, 2> FStepTargets{};
};
}  // namespace app
