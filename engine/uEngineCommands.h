#pragma once

#include <string>

#include "shell/uCommands.h"

namespace app {
class TConsoleEngine;
class TInternalEngine;

// The command bases bound to the engine or to the console engine. None of them owns what it
// refers to; the registering object sets the reference before the command can run.
class TEngineCommand : public TCustomCommand {
public:
    using TCustomCommand::TCustomCommand;

    TInternalEngine* InternalEngine() const { return FInternalEngine; }
    void             SetInternalEngine(TInternalEngine* AValue) { FInternalEngine = AValue; }

private:
    TInternalEngine* FInternalEngine = nullptr;  // not owned
};

class TSimpleEngineCommand : public TSimpleCommand {
public:
    using TSimpleCommand::TSimpleCommand;

    TInternalEngine* InternalEngine() const { return FInternalEngine; }
    void             SetInternalEngine(TInternalEngine* AValue) { FInternalEngine = AValue; }

private:
    TInternalEngine* FInternalEngine = nullptr;  // not owned
};

// The protocol switches (uci, usi, xboard) work on the console engine itself.
class TProtocolCommand : public TSimpleCommand {
public:
    using TSimpleCommand::TSimpleCommand;

    TConsoleEngine* ConsoleEngine() const { return FConsoleEngine; }
    void            SetConsoleEngine(TConsoleEngine* AValue) { FConsoleEngine = AValue; }

private:
    TConsoleEngine* FConsoleEngine = nullptr;  // not owned
};

// Hands the engine to a command of one of the two engine-bound kinds; others are left alone.
void BindEngineCommand(TCustomCommand* ACommand, TInternalEngine* AEngine);
}  // namespace app
