/*
 * Builds the per-depth hash keys on first use and rejects perft depths the table cannot serve.
 */
#include "perft/uDepthHashCodes.h"

#include <string>

#include "game/uHashKeySeed.h"
#include "support/uErrors.h"
#include "support/uRandomGenerators.h"

namespace app {
namespace {
TDepthHashCodes CreateDepthHashCodes()
{
    TVyRandomGenerator generator;
    generator.SetSeed(DrawHashKeySeed());
    generator.RandomU4();  // the first draw is discarded
    TDepthHashCodes codes {};
    for (THash& code : codes) {
        // A separate statement fixes the order of the draws: C++ leaves the evaluation order of
        // arguments open, and swapped draws would give different keys.
        const std::uint32_t index = generator.RandomU4();  // drawn before the code
        code                      = THash(index, generator.RandomU8());
    }
    return codes;
}
}  // namespace

const TDepthHashCodes& DepthHashCodes()
{
    // C++ initialises a local static once, even when several threads arrive together.
    static const TDepthHashCodes codes = CreateDepthHashCodes();
    return codes;
}

void CheckPerftDepth(std::int64_t ADepth)
{
    // Depth 101 passes and 102 raises; zero and negative depths pass too.
    if (ADepth > cMaxPerftDepth)
        throw EArgumentOutOfRangeException("Perft depth " + std::to_string(ADepth) +
                                           " is above the maximal depth " + std::to_string(cMaxPerftDepth) + ".");
}
}  // namespace app
