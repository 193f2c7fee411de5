#include "game/uHashKeySeed.h"

#include <atomic>
#include <string>

#include "support/uErrors.h"

namespace app {
namespace {
std::atomic<std::uint64_t> GKeySeed{0};
std::atomic<bool>          GKeysDrawn{false};

// A user's seeds are small numbers; a linear congruential generator started from neighbouring
// states gives related keys, so the seed is scattered first (the splitmix64 finaliser).
std::uint64_t ScatteredSeed(std::uint64_t AValue)
{
    if (AValue == 0)
        return 0;
    std::uint64_t z = AValue + 0x9E3779B97F4A7C15ULL;
    z               = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z               = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z == 0 ? 1 : z;
}
}  // namespace

std::uint64_t DrawHashKeySeed()
{
    GKeysDrawn.store(true);
    return ScatteredSeed(GKeySeed.load());
}

void SetHashKeySeed(std::uint64_t AValue)
{
    if (GKeysDrawn.load() && AValue != GKeySeed.load())
        throw EInvalidOperation("Hash keys were already drawn with key seed " + std::to_string(GKeySeed.load()) +
                                "; the key seed is set before the first position is made.");
    GKeySeed.store(AValue);
}
}  // namespace app
