#pragma once

#include <cstdint>
#include <string>

#include "protocols/uci/uUCIEngineOutput.h"

namespace app {
// The UCI lines with USI's differences: a mate distance counts plies, not moves; a search with
// no move to give answers "bestmove resign", the only such answer USI GUIs read; and a win is
// claimed with "bestmove win" (a fault's false claim only).
class TUSIEngineOutput final : public TUCIEngineOutput {
public:
    using inherited = TUCIEngineOutput;

    TUSIEngineOutput();

    std::string ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const override;
};

// "cp N", "none", "–inf" / "+inf", or "mate N" / "mate -N" with N in plies, then the bound.
std::string USIScoreToStr(std::int16_t AScore, TScoreBound AScoreBound);
}  // namespace app
