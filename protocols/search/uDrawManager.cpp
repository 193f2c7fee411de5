/*
 * Turns each score into the two draw flags, with a random draw deciding the offer.
 */
#include "protocols/search/uDrawManager.h"

#include "engine/analysis/uETypes.h"

namespace app {
void TDrawManager::Clear()
{
    FAcceptDraw = false;
    FOfferDraw  = false;
}

std::uint32_t TDrawManager::OfferDivisor(int ADeficit)
{
    if (ADeficit < 500)
        return 5000;
    if (ADeficit < 750)
        return 300;
    if (ADeficit < 900)
        return 50;
    if (ADeficit < 1100)
        return 7;
    if (ADeficit < 1250)
        return 13;
    if (ADeficit < 1750)
        return 20;
    if (ADeficit < 2500)
        return 50;
    if (ADeficit < 5000)
        return 250;
    return 1000;
}

void TDrawManager::Update(std::int16_t AScore)
{
    // Both flags keep their values from the update before.
    if (AScore == cNoScore)
        return;
    if (AScore > FContemptValue) {
        FAcceptDraw = false;
        FOfferDraw  = false;
        return;
    }
    FAcceptDraw = true;
    // At a score of -1000 the divisor is 7, so the number drawn lies between 0 and 6 and one
    // update in seven offers.
    FOfferDraw  = FRandomGenerator.RangeU4(OfferDivisor(-AScore) - 1) == 0;
}
}  // namespace app
