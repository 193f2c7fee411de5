#pragma once

// The seed of the run's hash keys: the position keys of every game and perft's depth keys are
// drawn once, on first use, from a generator seeded with it. The default seed gives the keys
// every run has always had; another seed gives an unrelated set, so that a count repeated with
// other keys cannot repeat a wrong count that a key collision caused in the first.

#include <cstdint>

namespace app {
// The generator seed of a key table (0 for the default keys); marks the keys as drawn. Key
// tables call it while they are built.
std::uint64_t DrawHashKeySeed();
// 0 = the default keys. Raises EInvalidOperation when keys were already drawn with another
// seed: the tables would then mix two sets. Set it before the first position is made.
void SetHashKeySeed(std::uint64_t AValue);
}  // namespace app
