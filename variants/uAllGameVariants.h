#pragma once

// Creates every game of the program and registers it in the order the protocols list them:
// chess, chess960, shuffle, random256, nocastle, horde, giveaway, 3Check, kingOfTheHill,
// racingKings, atomic, crazyhouse, shogi, minishogi, dobutsushogi. The engine fills the
// process-wide registry with them, marrow-perft (and each test or fuzz target) a registry of its
// own.

namespace app {
class TGameVariants;

void RegisterGameVariants(TGameVariants& AGameVariants);
}  // namespace app
