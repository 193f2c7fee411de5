#pragma once

#include <string>

#include "engine/uEngineCommands.h"

namespace app {
class TUCIEngineOutput;

// gameover win|lose|draw: every USI GUI sends it when a game ends, also while the engine is
// still searching (go infinite, or the GUI's clock ran out). The search it ends owes no best
// move any more: the move would belong to a finished game, and a GUI that has moved on to
// the next game would read it as an answer there. So a held best move is dropped unwritten
// and nothing is written at all.
class TGameOverCommand final : public TEngineCommand {
public:
    explicit TGameOverCommand(TUCIEngineOutput& AOutput);
    std::string GetSyntax() const override { return "win | lose | draw"; }
    void        Execute(const std::string& AParameters) override;

private:
    TUCIEngineOutput& FOutput;
};
}  // namespace app
