#pragma once

// The position string of the shogi family: SFEN.
// TShogiPosition's reader (ReadString and the field readers, defined in uShogiPositionText.cpp
// with the writer) fills this record without touching the position; Adopt takes it over.
// Belongs to the thread that reads.

#include "game/uChessPositionText.h"
#include "variants/uShogiCapturedPieces.h"

namespace app {
struct TShogiPositionRecord : TChessPositionRecord {
    TShogiCapturedPieces Hands;
};
}  // namespace app
