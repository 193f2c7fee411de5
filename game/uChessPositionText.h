#pragma once

// The position string of chess and its variants, X-FEN with what the variants add: a pocket in
// brackets after the placement, crazyhouse's promotion markers, three-check's counters.
// TChessPosition's reader (ReadString and the field readers, defined in
// uChessPositionText.cpp with the writer) fills this record without touching the position;
// Adopt takes it over. Belongs to the thread that reads.

#include <array>
#include <cstdint>

#include "game/uChessCapturedPieces.h"
#include "game/uChessTypes.h"
#include "game/uPosition.h"

namespace app {
struct TChessPositionRecord : TPositionRecord {
    TCastles                    Castles{};
    std::int8_t                 EnPassant = 0;  // 0 = none
    std::array<std::uint8_t, 2> ChecksGiven{};  // per player
    TChessCapturedPieces        CapturedPieces;
    std::array<bool, 128>       Promoted{};     // per square: the piece there was a pawn (crazyhouse)
};
}  // namespace app
