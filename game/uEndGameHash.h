#pragma once

// The table of known material balances without pawns: 256 slots keyed by a hash of the
// piece-count vector. Created by the move generator on first use; read-only afterwards.

#include <array>
#include <cstdint>

namespace app {
enum TEndGameResult : std::uint8_t { erUnknown, erLowMaterial, erDraw, erFirstWin, erFirstLose };

// Pieces on the board per signed code −6 … 6 (index code + 6).
using TPieceCounts = std::array<std::uint8_t, 13>;

class TEndGameHash {
public:
    TEndGameHash();

    static std::uint32_t  Key(const TPieceCounts& ACounts);
    TEndGameResult        Find(const TPieceCounts& ACounts) const;

private:
    struct TItem {
        std::uint32_t  Key;
        TEndGameResult Result;
    };
    // White's kinds and Black's kinds (king included); with AMirror also the swapped balance.
    void Insert(const char* AWhite, const char* ABlack, TEndGameResult AResult, bool AMirror);
    void Insert(const TPieceCounts& ACounts, TEndGameResult AResult);

    std::array<TItem, 256> FEndGameHashItems{};
};
}  // namespace app
