#pragma once

// Keys that make a position's hash depend on the remaining perft depth, so that one table
// holds the counts of a position at every depth. Filled once on first use from a generator
// seeded with the run's key seed (0 by default): the same keys in every run and on every thread. Read-only afterwards, so any
// thread may read them.

#include <array>
#include <cstdint>

#include "game/uHash.h"

namespace app {
constexpr int cDepthHashCodeCount = 99;  // remaining depths 1 … 99
// The deepest perft whose subtrees all have a depth key (two plies need none: the root move
// is made by the coordinator and the last ply is counted without hashing).
constexpr int cMaxPerftDepth = cDepthHashCodeCount + 2;

using TDepthHashCodes = std::array<THash, cDepthHashCodeCount>;
// Pair k belongs to remaining depth k + 1.
const TDepthHashCodes& DepthHashCodes();

// Raises EArgumentOutOfRangeException "Perft depth N is above the maximal depth 101." for a
// depth that has no keys.
void CheckPerftDepth(std::int64_t ADepth);
}  // namespace app
