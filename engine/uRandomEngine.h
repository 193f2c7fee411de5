#pragma once

#include "engine/uMyInternalEngine.h"
#include "support/uRandomGenerators.h"

namespace app {
// The engine the program runs: a search picks one legal root move that the root-move filter
// admits, uniformly at random, records it as a one-move line with the generator's static
// score and ends at once with it as the best move (and a drawn reply as the move to ponder on). Runs wholly on the calling thread.
class TRandomEngine final : public TMyInternalEngine {
public:
    using inherited = TMyInternalEngine;

    TRandomEngine();

    void        Start() override;
    std::string GetCurrentLine() override { return ""; }

    TVyRandomGenerator& RandomGenerator() { return FRandomGenerator; }

private:
    // Draws the move and records its line; the caller ends the search.
    void ChooseMove();
    // A legal reply to AMove, drawn like the move itself, for the GUI to ponder on; empty when
    // the position after AMove has none or its game is decided.
    std::string ChooseReply(const TMove& AMove);

    TVyRandomGenerator FRandomGenerator;
};
}  // namespace app
