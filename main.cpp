#include <memory>

#include "engine/uRandomEngine.h"
#include "protocols/uConsoleEngine.h"
#include "protocols/uci/uUCICommand.h"
#include "protocols/usi/uUSICommand.h"
#include "protocols/winboard/uXBoardCommand.h"
#include "shell/uStartState.h"

int main(int argc, char* argv[])
{
    app::TStartState::SetArguments(argc, argv);
    // The engine outlives the application object: the reader thread, which the application's
    // finalisation stops, runs commands on it.
    std::unique_ptr<app::TRandomEngine> engine;
    {
        app::TApplicationScope<app::TConsoleEngine> application;
        if (application->Initialized()) {
            engine = std::make_unique<app::TRandomEngine>();
            // The protocols the program speaks; the first switch given decides the dialect.
            application->AddProtocolSwitch(std::make_unique<app::TUCICommand>());
            application->AddProtocolSwitch(std::make_unique<app::TUSICommand>());
            application->AddProtocolSwitch(std::make_unique<app::TXBoardCommand>());
            application->SetInternalEngine(engine.get());
            application->Run();
        }
    }
    return app::TCommonApplication::ExitCode();
}
