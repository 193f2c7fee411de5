#include "protocols/uConsoleEngine.h"

#include <chrono>
#include <thread>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "engine/uDiagnosticCommands.h"
#include "engine/uEngineCommands.h"
#include "engine/uInternalEngine.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uEngineOutputInfo.h"
#include "protocols/search/uFaultModes.h"
#include "protocols/search/uNoProtocolEngineOutput.h"
#include "protocols/uCommonProtocol.h"
#include "shell/uCommands.h"
#include "support/uErrors.h"
#include "support/uFiles.h"

namespace app {
TConsoleEngine::TConsoleEngine()  = default;
TConsoleEngine::~TConsoleEngine() = default;

void TConsoleEngine::Initialize()
{
    TCommandConsoleApplication::Initialize();
    TConsole::SetAutoFlush(false);
    // "Quit" stays; WinBoard brings an "Exit" of its own.
    Commands()->Delete(Commands()->FindByString("Exit"));
}

void TConsoleEngine::AddArguments()
{
    TCommandConsoleApplication::AddArguments();
    FFaultArgument.SetShortcut("fault");
    FFaultArgument.SetDescription("Misbehave on purpose from the start, as the option Fault.");
    FFaultArgument.SetRequireCheck(rcOptional);
    for (const std::string& name : FaultKindNames())
        FFaultArgument.AddCaption(name);
    FFaultArgument.SetDefaultValue(fkNone);
    FFaultArgument.SetValue(fkNone);
    FArguments->Add(&FFaultArgument);
}

void TConsoleEngine::Finalize()
{
    std::exception_ptr failure;
    try {
        // A held best move (go infinite) is still owed to the GUI.
        if (FProtocol)
            FProtocol->Finish();
    } catch (...) {
        failure = std::current_exception();
    }
    // The engine's background work (a perft run) reports through the output and the log, which
    // the layers below release: it ends here, and no command still running starts it anew.
    try {
        if (FInternalEngine != nullptr)
            FInternalEngine->Finalize();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The reader thread runs commands on the engine and its output: it is stopped first.
    try {
        TCommandConsoleApplication::Finalize();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (FProtocolMessages) {
        CommonOutput = FConsoleMessages;
        FProtocolMessages.reset();
    }
    if (FInternalEngine != nullptr)
        FInternalEngine->SetOutput(nullptr);
    FEngineOutput.reset();
    FProtocol.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void TConsoleEngine::Execute()
{
    while (!Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

void TConsoleEngine::ExecuteText(const std::string& AText)
{
    try {
        TCommandConsoleApplication::ExecuteText(AText);
    } catch (const EError&) {
        throw;
    } catch (...) {
        if (!FProtocol || !FProtocol->UnknownCommand(AText))
            throw;
    }
}

void TConsoleEngine::SetInternalEngine(TInternalEngine* AValue)
{
    FInternalEngine = AValue;
    if (AValue != nullptr && FFaultArgument.Exists()) {
        AValue->FaultModes().Fault().SetValue(FFaultArgument.Value());
        TFaultModes::Log(AValue->FaultModes().Kind(), "on from the command line");
    }
    SetEngineOutput(std::make_unique<TNoProtocolEngineOutput>());
    AddEngineCommands();
}

void TConsoleEngine::SetEngineOutput(std::unique_ptr<TEngineOutput> AValue)
{
    // The engine never points at a released output.
    if (FInternalEngine != nullptr)
        FInternalEngine->SetOutput(AValue.get());
    FEngineOutput = std::move(AValue);
}

void TConsoleEngine::SetProtocol(std::unique_ptr<TCommonProtocol> AValue)
{
    if (AValue == nullptr || AValue.get() == FProtocol.get())
        return;
    for (TCustomCommand* command : FProtocolSwitches)
        Commands()->Disable(command);
    // Standard input now belongs to the GUI: a failed file operation is a plain error, never
    // a question that would take the next protocol line as its answer.
    SetIORetryQuestion(nullptr);
    SetProtocolChosen(true);
    FProtocol = std::move(AValue);
    if (FProtocol->MessagesAsProtocolLines() && FEngineOutput) {
        FProtocolMessages = std::make_unique<TEngineOutputInfo>(*FEngineOutput);
        FConsoleMessages  = CommonOutput;
        CommonOutput      = FProtocolMessages.get();
    }
    FProtocol->SetInternalEngine(FInternalEngine);
    FProtocol->Initialize();
    Commands()->Add(FProtocol->TakeCommands());
}

void TConsoleEngine::AddProtocolSwitch(std::unique_ptr<TProtocolCommand> ACommand)
{
    ACommand->SetConsoleEngine(this);
    FProtocolSwitches.push_back(Commands()->Add(std::move(ACommand)));
}

void TConsoleEngine::AddEngineCommands()
{
    AddCommand(std::make_unique<TEngineStateCommand>());
    AddCommand(std::make_unique<TShowBoardCommand>());
    AddCommand(std::make_unique<TEvalCommand>());
    AddCommand(std::make_unique<TBenchmarkCommand>());
    AddCommand(std::make_unique<TPerftCommand>());
    AddCommand(std::make_unique<TDebugCommand>());
}

bool TConsoleEngine::WorkRunning() { return FInternalEngine != nullptr && FInternalEngine->PerftRunning(); }

bool TConsoleEngine::LineWaits(const std::string& ACommandName)
{
    return FProtocol && FProtocol->LineWaitsForPerft(ACommandName);
}

void TConsoleEngine::EndOfInput()
{
    if (FProtocol)
        FProtocol->EndOfInput();
}

void TConsoleEngine::ReportCommandError(TCustomCommand* ACommand, const std::exception& AError)
{
    if (dynamic_cast<const EAbort*>(&AError) != nullptr)
        return;
    const std::string message
        = ACommand != nullptr ? "Command " + ACommand->Shortcut() + ": " + AError.what() : std::string(AError.what());
    if (FEngineOutput)
        FEngineOutput->TellGUIError(message);
    else
        ShowError(message);
}
}  // namespace app
