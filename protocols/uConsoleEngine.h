#pragma once

#include <memory>
#include <vector>

#include "engine/uEngineCommands.h"
#include "shell/uArguments.h"
#include "shell/uCommandConsoleApplication.h"
#include "shell/uCommands.h"

namespace app {
class IOutputInfo;
class TCommonProtocol;
class TConsoleEngine;
class TCustomCommand;
class TEngineOutput;
class TInternalEngine;

// The protocol switches (uci, usi, xboard) work on the console engine itself.
class TProtocolCommand : public TSimpleCommand {
public:
    using TSimpleCommand::TSimpleCommand;

    TConsoleEngine* ConsoleEngine() const { return FConsoleEngine; }
    void            SetConsoleEngine(TConsoleEngine* AValue) { FConsoleEngine = AValue; }

private:
    TConsoleEngine* FConsoleEngine = nullptr;  // not owned
};

// The one application object of the program: an interactive command console that hosts the
// engine and, once a protocol switch arrives, that protocol for the rest of the run.
//
// The console engine owns the engine's current output (the engine only refers to it), so the
// output outlives the engine, which the entry releases first, and is released exactly once.
class TConsoleEngine : public TCommandConsoleApplication {
public:
    TConsoleEngine();
    ~TConsoleEngine() override;

    // Reader thread only: a failure that is no EError is offered to the protocol.
    void ExecuteText(const std::string& AText) override;

    TInternalEngine* InternalEngine() const { return FInternalEngine; }
    // By the entry, one per protocol the program speaks: registers the switch command (uci,
    // usi, xboard) bound to this console engine. The help table lists the commands in
    // registration order, so the switches come before SetInternalEngine's commands.
    void             AddProtocolSwitch(std::unique_ptr<TProtocolCommand> ACommand);
    // Once, by the entry: a console output for the engine and the engine's commands; the
    // fault given on the command line (-fault KIND) becomes the engine's.
    void             SetInternalEngine(TInternalEngine* AValue);
    TCommonProtocol* Protocol() const { return FProtocol.get(); }
    // Installs the protocol for the rest of the run (every switch disabled, its commands added).
    void             SetProtocol(std::unique_ptr<TCommonProtocol> AValue);
    // Replaces the engine's output; the previous one is released.
    void             SetEngineOutput(std::unique_ptr<TEngineOutput> AValue);
    TEngineOutput*   EngineOutput() const { return FEngineOutput.get(); }
    // Binds engine commands to the engine, then registers the command.
    template <class TCommand> TCommand* AddCommand(std::unique_ptr<TCommand> ACommand)
    {
        BindEngineCommand(*ACommand, FInternalEngine);
        TCommand* added = ACommand.get();
        Commands()->Add(std::move(ACommand));
        return added;
    }

protected:
    void AddArguments() override;
    void Initialize() override;
    void Finalize() override;
    // The main thread only waits for termination.
    void Execute() override;
    // "Command <name>: <message>", or the message alone when no command was found.
    void ReportCommandError(TCustomCommand* ACommand, const std::exception& AError) override;
    // The engine's perft run is the work input waits for; the protocol says which lines wait.
    bool WorkRunning() override;
    bool LineWaits(const std::string& ACommandName) override;
    void EndOfInput() override;

private:
    void AddEngineCommands();

    TInternalEngine*                 FInternalEngine = nullptr;  // not owned: the entry's
    std::unique_ptr<TCommonProtocol> FProtocol;
    std::unique_ptr<TEngineOutput>   FEngineOutput;
    std::vector<TCustomCommand*>     FProtocolSwitches;  // the registry's
    // The message output over the engine's output once the protocol wants it, and the one it
    // stands in for (not owned), put back before the engine's output goes.
    std::unique_ptr<IOutputInfo>     FProtocolMessages;
    IOutputInfo*                     FConsoleMessages = nullptr;
    // -fault KIND: the only way to have the handshake misbehave, which comes before any option.
    TComboArgument                   FFaultArgument;
};
}  // namespace app
