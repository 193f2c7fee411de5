#include "engine/uConsoleEngine.h"
#include "shell/uStartState.h"

int main(int argc, char* argv[])
{
    app::TStartState::SetArguments(argc, argv);
    {
        app::TApplicationScope<app::TConsoleEngine> application;
        if (application->Initialized())
            application->Run();
    }
    return app::TCommonApplication::ExitCode();
}
