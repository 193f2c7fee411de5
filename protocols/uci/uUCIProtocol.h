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
// switch that creates the protocol hands it the engine's output, which the console engine owns
// for the rest of the run; the commands that answer through it get it from here.
class TUCIProtocol : public TCommonProtocol {
public:
    using inherited = TCommonProtocol;

    explicit TUCIProtocol(TUCIEngineOutput& AOutput);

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
    TUCIEngineOutput&  Output() const { return FOutput; }

protected:
    // The dialect the go command reads.
    virtual TGoDialect GoDialect() const { return gdUCI; }

private:
    TUCIEngineOutput&  FOutput;  // not owned: the console engine's
    TComboArgument     FShowCurrentMoveArgument;
    TComboArgument     FShowSelectiveDepthArgument;
    std::string        FInitializationReply = "uciok";
    TNewGameCommand*   FNewGameCommand      = nullptr;  // the registry's, once handed over
    TSetOptionCommand* FSetOptionCommand    = nullptr;  // likewise
};
}  // namespace app
