#pragma once

// The console's look into the engine: engine state, board, static evaluation, a fixed speed
// benchmark, perft and the debug switch. Each parses its parameter and calls one engine
// operation; what the engine prints is the engine's. Reader thread only, like every command.

#include <string>

#include "engine/uEngineCommands.h"

namespace app {
class TEngineStateCommand final : public TSimpleEngineCommand {
public:
    TEngineStateCommand();

protected:
    void ExecuteNoParam() override;
};

// Any parameter is ignored.
class TShowBoardCommand final : public TEngineCommand {
public:
    TShowBoardCommand();

    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
};

class TEvalCommand final : public TSimpleEngineCommand {
public:
    TEvalCommand();

protected:
    void ExecuteNoParam() override;
};

// Five fixed positions, each searched for three seconds; the scores are nodes per second.
// Leaves the engine on the last position with the move-time level as its level.
class TBenchmarkCommand final : public TEngineCommand {
public:
    TBenchmarkCommand();

    std::string GetSyntax() const override { return "[basic]"; }
    void        Execute(const std::string& AParameters) override;
};

// Starts a perft run of the current position to the depth AParameters begins with, and returns
// while it runs. The shell's perft and the protocols' "go perft" (Stockfish's form, which match
// runners and move-generator authors type) both come here.
void StartPerft(TInternalEngine& AEngine, const std::string& AParameters);

// Starts a perft run of the current position and returns while it runs.
class TPerftCommand final : public TEngineCommand {
public:
    TPerftCommand();

    std::string GetSyntax() const override { return "[maximal depth]"; }
    void        Execute(const std::string& AParameters) override;
};

// "on" or "off" (the first word, exact case) sets the engine output's debug mode.
class TDebugCommand final : public TEngineCommand {
public:
    TDebugCommand();

    std::string GetSyntax() const override { return "[on | off]"; }
    void        Execute(const std::string& AParameters) override;
};
}  // namespace app
