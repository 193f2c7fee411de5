/*
 * Hands the engine to a command by its runtime type; null and commands of other kinds are ignored.
 */
#include "engine/uEngineCommands.h"

namespace app {
void BindEngineCommand(TCustomCommand* ACommand, TInternalEngine* AEngine)
{
    if (auto* command = dynamic_cast<TEngineCommand*>(ACommand))
        command->SetInternalEngine(AEngine);
    else if (auto* simple = dynamic_cast<TSimpleEngineCommand*>(ACommand))
        simple->SetInternalEngine(AEngine);
}
}  // namespace app
