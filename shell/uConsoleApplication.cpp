/*
 * Puts console duties around the base application's life: control events, message output, a
 * version banner and a closing pause. The control handler is installed before the base start, so
 * early events are caught, and it stays until the pause is over. AbortBySystem, run by that
 * handler, leaves a flag that tells the main thread to skip the pause.
 */
#include "shell/uConsoleApplication.h"

#include <iostream>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "console/uOutputInfo.h"
#include "support/uConsoleControl.h"
#include "support/uLog.h"
#include "support/uProjectInfo.h"

namespace app {
TConsoleApplication::TConsoleApplication() = default;

TConsoleApplication::~TConsoleApplication() = default;

void TConsoleApplication::Create()
{
    InstallConsoleControlHandler([this](TConsoleControlEvent AEvent) {
        if (MainLogWarning())
            MainLogAdd(ConsoleControlEventMessage(AEvent), mlWarning);
        AbortBySystem();
    });
    FShowVersionInfo = true;
    TUIApplication::Create();
}

void TConsoleApplication::Destroy()
{
    TUIApplication::Destroy();
    WaitForEnter();
    RemoveConsoleControlHandler();
    CommonOutput = nullptr;
    FOutput.reset();
}

void TConsoleApplication::Initialize()
{
    // Output comes before the base initialisation, because argument parsing there writes its help
    // table only when CommonOutput is set.
    FOutput      = std::make_unique<TConsoleOutputInfo>();
    CommonOutput = FOutput.get();
    if (FShowVersionInfo)
        WriteVersionBanner();
    TUIApplication::Initialize();
    // FMinimizedArgument: there is no console window to minimise.
}

void TConsoleApplication::WriteVersionBanner() const
{
    TConsole::WriteLine(ProductName() + " [Version " + ProductVersion() + "]", ccWhite);
    if (!FileDescription().empty())
        TConsole::WriteLine(FileDescription(), ccLightGray);
    if (!LegalCopyright().empty())
        TConsole::WriteLine(LegalCopyright() + " " + CompanyName(), ccGray);
    TConsole::WriteLine();
}

void TConsoleApplication::AbortBySystem()
{
    // Set before Terminate, so a main thread that stops on the request already finds the flag in
    // WaitForEnter.
    FAbortedBySystem.store(true);
    Terminate();
}

void TConsoleApplication::WaitForEnter()
{
    if (TConsole::IsRedirected() || FAbortedBySystem.load())
        return;
    TConsole::WriteLine();
    TConsole::Write("Press Enter to continue...");
    TConsole::Flush();
    std::string line;
    std::getline(std::cin, line);
}
}  // namespace app
