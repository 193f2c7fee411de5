#pragma once

// Positions for the game tests: chess boards made the way the chess variant makes them
// (8 × 8, line symmetry), with the run's key table built from such a board.

#include <memory>
#include <string>

#include "game/uChessPosition.h"
#include "game/uChessPositionHash.h"

namespace app {
inline std::unique_ptr<TChessPosition> MakeChessPosition(const std::string& APositionString)
{
    auto position = std::make_unique<TChessPosition>();
    position->Board().SetSymmetryType(stLineSymmetry);
    position->Board().SetSize(8, 8);
    if (!ChessPositionHash().Initialized())
        ChessPositionHash().Initialize(*position);
    position->FromString(APositionString);
    position->InitializeHash();
    return position;
}

constexpr const char* cStartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* cKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
}  // namespace app
