#pragma once

#include <cstdint>

#include "support/uRandomGenerators.h"

namespace app {
// Decides, after the engine's own move in game mode, whether it offers a draw and whether it
// would accept one: a score at or below the contempt value accepts, and offers now and then,
// most often when the engine is 9 to 11 pawns behind. Owned by the engine; reader thread only.
class TDrawManager {
public:
    TDrawManager()                               = default;
    TDrawManager(const TDrawManager&)            = delete;
    TDrawManager& operator=(const TDrawManager&) = delete;

    void Clear();
    // AScore is the engine's score of its move; cNoScore changes nothing.
    void Update(std::int16_t AScore);

    // One offer in this many updates at the given deficit (−score) in centipawns.
    static std::uint32_t OfferDivisor(int ADeficit);

    bool                AcceptDraw() const { return FAcceptDraw; }
    bool                OfferDraw() const { return FOfferDraw; }
    std::int16_t        ContemptValue() const { return FContemptValue; }
    void                SetContemptValue(std::int16_t AValue) { FContemptValue = AValue; }
    TVyRandomGenerator& RandomGenerator() { return FRandomGenerator; }

private:
    TVyRandomGenerator FRandomGenerator;
    bool               FAcceptDraw    = false;
    bool               FOfferDraw     = false;
    std::int16_t       FContemptValue = 0;
};
}  // namespace app
