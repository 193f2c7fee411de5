/*
 * Keeps the main thread idle in 40 ms naps until termination, while start-up adjusts what the base
 * application set up and failed commands are turned into one line of error text.
 */
#include "engine/uConsoleEngine.h"

#include <chrono>
#include <thread>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "shell/uCommands.h"
#include "support/uErrors.h"

namespace app {
void TConsoleEngine::Initialize()
{
    TCommandConsoleApplication::Initialize();
    TConsole::SetAutoFlush(false);
    // "Quit" stays; WinBoard brings an "Exit" of its own.
    Commands()->Delete(Commands()->FindByString("Exit"));
}

void TConsoleEngine::Execute()
{
    while (!Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

void TConsoleEngine::ReportCommandError(TCustomCommand* ACommand, const std::exception& AError)
{
    // EAbort ends a command silently, so it is dropped before a message is built.
    if (dynamic_cast<const EAbort*>(&AError) != nullptr)
        return;
    const std::string message
        = ACommand != nullptr ? "Command " + ACommand->Shortcut() + ": " + AError.what() : std::string(AError.what());
    ShowError(message);
}
}  // namespace app
