/*
 * Builds one object of each game variant class and moves it into the caller's registry, so that
 * callers need only the registry type and not the concrete classes.
 */
#include "variants/uAllGameVariants.h"

#include "variants/uCaptureChessGameVariants.h"
#include "variants/uChessGameVariant.h"
#include "variants/uRandomChessGameVariants.h"
#include "variants/uRuleChessGameVariants.h"
#include "variants/uShogiGameVariants.h"

namespace app {
// Each call makes new objects, so two registries filled here share none. Nothing checks for an
// earlier call: a second one on the same registry hands it a second full set, so call it once per
// registry, as the static initializer in TestVariants does.
void RegisterGameVariants(TGameVariants& AGameVariants)
{
    // The statements run in listing order, so moving a line or inserting a variant between two
    // others changes that order.
    AGameVariants.Add(std::make_unique<TStandardChessGameVariant>());
    AGameVariants.Add(std::make_unique<TChess960GameVariant>());
    AGameVariants.Add(std::make_unique<TShuffleChessGameVariant>());
    AGameVariants.Add(std::make_unique<TRandom256ChessGameVariant>());
    AGameVariants.Add(std::make_unique<TNoCastleGameVariant>());
    AGameVariants.Add(std::make_unique<THordeGameVariant>());
    AGameVariants.Add(std::make_unique<TGiveawayChessGameVariant>());
    AGameVariants.Add(std::make_unique<TThreeCheckChessGameVariant>());
    AGameVariants.Add(std::make_unique<TKingOfTheHillChessGameVariant>());
    AGameVariants.Add(std::make_unique<TRacingKingsChessGameVariant>());
    AGameVariants.Add(std::make_unique<TAtomicChessGameVariant>());
    AGameVariants.Add(std::make_unique<TCrazyhouseChessGameVariant>());
    AGameVariants.Add(std::make_unique<TShogiGameVariant>());
    AGameVariants.Add(std::make_unique<TMiniShogiGameVariant>());
    AGameVariants.Add(std::make_unique<TDobutsuShogiGameVariant>());
}
}  // namespace app
