#pragma once

#include <string>

#include "protocols/uCommonProtocol.h"
#include "protocols/uci/uUCICommands.h"
#include "shell/uArguments.h"

namespace app {
class TNewGameCommand;
class TSetOptionCommand;
class TUCIEngineOutput;

// UCI: registers its commands, adds its two display options and writes the handshake. The
// engine's output must already be a TUCIEngineOutput when Initialize runs.
class TUCIProtocol : public TCommonProtocol {
public:
    using inherited = TCommonProtocol;

    TUCIProtocol();

    void Initialize() override;
    // A best move held back for go infinite or go ponder is written before the run ends.
    void Finish() override;
    // As in Stockfish, go perft counts to its end before the lines after it act, but for stop
    // and quit, which end it, and isready, which is answered at once.
    bool LineWaitsForPerft(const std::string& ACommandName) const override;
    // A held best move is answered as stop would answer it.
    void EndOfInput() override;
    // A UCI GUI reads only its protocol's lines: everything else comes as "info string".
    bool MessagesAsProtocolLines() const override { return true; }

    TComboArgument&    ShowCurrentMoveArgument() { return FShowCurrentMoveArgument; }
    TComboArgument&    ShowSelectiveDepthArgument() { return FShowSelectiveDepthArgument; }
    TNewGameCommand*   NewGameCommand() const { return FNewGameCommand; }
    TSetOptionCommand* SetOptionCommand() const { return FSetOptionCommand; }
    const std::string& InitializationReply() const { return FInitializationReply; }
    void               SetInitializationReply(const std::string& AValue) { FInitializationReply = AValue; }

protected:
    TUCIEngineOutput* UCIOutput() const;
    // The dialect the go command reads.
    virtual TGoDialect GoDialect() const { return gdUCI; }

private:
    TComboArgument   FShowCurrentMoveArgument;
    TComboArgument   FShowSelectiveDepthArgument;
    std::string      FInitializationReply = "uciok";
    TNewGameCommand*   FNewGameCommand      = nullptr;  // the registry's, once handed over
    TSetOptionCommand* FSetOptionCommand    = nullptr;  // likewise
};
}  // namespace app
