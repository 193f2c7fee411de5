#pragma once

// Creates the twelve chess variants and registers them in the order the protocols list them:
// chess, chess960, shuffle, random256, nocastle, horde, giveaway, 3Check, kingOfTheHill,
// racingKings, atomic, crazyhouse.

namespace app {
class TGameVariants;

void RegisterChessGameVariants(TGameVariants& AGameVariants);
}  // namespace app
