#pragma once

#include <string>

#include "engine/uCommonProtocol.h"
#include "shell/uArguments.h"

namespace app {
class TNewGameCommand;
class TUCIEngineOutput;

// UCI: registers its commands, adds its two display options and writes the handshake. The
// engine's output must already be a TUCIEngineOutput when Initialize runs.
class TUCIProtocol : public TCommonProtocol {
public:
    using inherited = TCommonProtocol;

    TUCIProtocol();

    void Initialize() override;
    // A best move held back for go infinite is written before the run ends.
    void Finish() override;

    TComboArgument&    ShowCurrentMoveArgument() { return FShowCurrentMoveArgument; }
    TComboArgument&    ShowSelectiveDepthArgument() { return FShowSelectiveDepthArgument; }
    TNewGameCommand*   NewGameCommand() const { return FNewGameCommand; }
    const std::string& InitializationReply() const { return FInitializationReply; }
    void               SetInitializationReply(const std::string& AValue) { FInitializationReply = AValue; }

protected:
    TUCIEngineOutput* UCIOutput() const;

private:
    TComboArgument   FShowCurrentMoveArgument;
    TComboArgument   FShowSelectiveDepthArgument;
    std::string      FInitializationReply = "uciok";
    TNewGameCommand* FNewGameCommand      = nullptr;  // the registry's, once handed over
};
}  // namespace app
