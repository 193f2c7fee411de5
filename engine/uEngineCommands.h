#pragma once

#include <string>

#include "shell/uCommands.h"

namespace app {
class TInternalEngine;

// The command bases bound to the engine. None of them owns the engine; the registering object
// sets the reference before the command can run.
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

// Hands the engine to a command of one of the two engine-bound kinds; others are left alone.
// The overload is chosen from the command's own type where it is registered, so nothing has to
// ask a command which kind it is.
inline void BindEngineCommand(TEngineCommand& ACommand, TInternalEngine* AEngine) { ACommand.SetInternalEngine(AEngine); }
inline void BindEngineCommand(TSimpleEngineCommand& ACommand, TInternalEngine* AEngine)
{
    ACommand.SetInternalEngine(AEngine);
}
inline void BindEngineCommand(TCustomCommand&, TInternalEngine*) { }
}  // namespace app
