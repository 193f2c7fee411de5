#pragma once

#include "shell/uCommandConsoleApplication.h"

namespace app {
// The one application object of the program: an interactive command console that hosts the
// engine and, once a protocol switch arrives, that protocol.
class TConsoleEngine : public TCommandConsoleApplication {
protected:
    void Initialize() override;
    // The main thread only waits for termination.
    void Execute() override;
    // "Command <name>: <message>", or the message alone when no command was found.
    void ReportCommandError(TCustomCommand* ACommand, const std::exception& AError) override;
};
}  // namespace app
