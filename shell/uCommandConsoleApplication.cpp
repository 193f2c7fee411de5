#include "shell/uCommandConsoleApplication.h"

#include <chrono>
#include <thread>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "shell/uCommands.h"
#include "shell/uConsoleReader.h"
#include "shell/uDefaultCommands.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
TCommandConsoleApplication::TCommandConsoleApplication() = default;

TCommandConsoleApplication::~TCommandConsoleApplication() = default;

void TCommandConsoleApplication::AddArguments()
{
    TConsoleApplication::AddArguments();
    FStartupArgument.SetShortcut("startup");
    FStartupArgument.SetDescription("File with startup commands.");
    FStartupArgument.SetRequireCheck(rcOptional);
    FArguments->Add(&FStartupArgument);
}

void TCommandConsoleApplication::Initialize()
{
    TConsole::SetAutoFlush(true);
    TConsoleApplication::Initialize();
    FConsoleReader = std::make_unique<TConsoleReader>();
    if (!FStartupArgument.Value().empty())
        FConsoleReader->SetStartupText(ReadTextFile(FStartupArgument.Value()));
    FConsoleReader->SetOnReadInputText([this](const std::string& AText) { ExecuteInput(AText); });
    FConsoleReader->SetOnInputError(
        [this](const std::string& AMessage) { ReportCommandError(nullptr, EError(AMessage)); });
    // The end of standard input ends the program as quit does, once the work it asked for is done.
    FConsoleReader->SetOnEndOfInput([this] { FinishInput(); });
    FConsoleReader->SetOnIdle([this] {
        bool waiting = false;
        Guarded([&] { waiting = RunWaitingLines() || WorkRunning(); });
        return waiting;
    });
    FCommands = std::make_unique<TDefaultCommands>();
}

void TCommandConsoleApplication::Finalize()
{
    // The lower layers release the log and the INI files even when this layer fails.
    std::exception_ptr failure;
    try {
        // Not under the lock: the reader's own thread may be terminating the program meanwhile.
        if (FConsoleReader)
            FConsoleReader->TerminateAndWaitFor();
        std::unique_ptr<TConsoleReader> reader;
        {
            const std::lock_guard<std::mutex> lock(FConsoleReaderLock);
            reader = std::move(FConsoleReader);
        }
        reader.reset();
        FCommands.reset();
    } catch (...) {
        failure = std::current_exception();
    }
    TConsoleApplication::Finalize();
    if (failure)
        std::rethrow_exception(failure);
}

void TCommandConsoleApplication::Run()
{
    if (Initialized())
        FConsoleReader->Start();
    TConsoleApplication::Run();
}

void TCommandConsoleApplication::Terminate()
{
    TConsoleApplication::Terminate();
    const std::lock_guard<std::mutex> lock(FConsoleReaderLock);
    if (FConsoleReader)
        FConsoleReader->Terminate();
}

bool TCommandConsoleApplication::InStartupText() const
{
    return FConsoleReader && FConsoleReader->InStartupText();
}

void TCommandConsoleApplication::FinishInput()
{
    constexpr auto cStep  = std::chrono::milliseconds(2);
    // The program ends here whatever fails.
    auto           attempt = [this](const std::function<void()>& AAction) {
        try {
            Guarded(AAction);
        } catch (const std::exception& e) {
            ShowException(e);
        }
    };
    while (!Terminated()) {
        bool waiting = false;
        attempt([&] { waiting = RunWaitingLines() || WorkRunning(); });
        if (!waiting)
            break;
        std::this_thread::sleep_for(cStep);
    }
    if (!Terminated())
        attempt([this] { EndOfInput(); });
    Terminate();
}

bool TCommandConsoleApplication::RunWaitingLines()
{
    while (!FWaitingLines.empty() && !Terminated() && !WorkRunning()) {
        const std::string line = std::move(FWaitingLines.front());
        FWaitingLines.pop_front();
        ExecuteSplitLine(line);
    }
    return !FWaitingLines.empty();
}

void TCommandConsoleApplication::ExecuteInput(const std::string& AText)
{
    Guarded([&] { ExecuteText(AText); });
}

void TCommandConsoleApplication::Guarded(const std::function<void()>& AAction)
{
    // Whatever a command throws (out of memory, a library's own exception) fails that command
    // only: the reader goes on with the next line. ExecuteText's overrides see it first.
    FFailedCommand = nullptr;
    try {
        AAction();
    } catch (const EError&) {
        throw;
    } catch (const std::exception& e) {
        ReportCommandError(FFailedCommand, e);
    } catch (...) {
        ReportCommandError(FFailedCommand, std::runtime_error("Unknown exception"));
    }
}

void TCommandConsoleApplication::ExecuteText(const std::string& AText)
{
    std::size_t start = 0;
    while (start < AText.size()) {
        std::size_t end = AText.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = AText.size();
        ExecuteLine(AText.substr(start, end - start));
        if (end < AText.size() && AText[end] == '\r' && end + 1 < AText.size() && AText[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

void TCommandConsoleApplication::ExecuteLine(const std::string& ALine)
{
    if (MainLogDebug())
        MainLogAdd(cInputLogPrefix + ALine, mlDebug);
    if (ALine.empty() || ALine[0] == '#' || ALine[0] == ';')
        return;
    // Lines kept for the end of the work go first; a line that waits queues behind them.
    const bool waiting = RunWaitingLines() || WorkRunning();
    if (waiting && LineWaits(ALine.substr(0, ALine.find_first_of(" \t")))) {
        FWaitingLines.push_back(ALine);
        return;
    }
    ExecuteSplitLine(ALine);
}

void TCommandConsoleApplication::ExecuteSplitLine(const std::string& ALine)
{
    // GUIs separate words by blanks or tabs alike.
    const std::size_t blank = ALine.find_first_of(" \t");
    if (blank == std::string::npos) {
        ExecuteCommand(ALine, "");
        return;
    }
    std::size_t parameters = blank;
    SkipBlanks(ALine, parameters);
    ExecuteCommand(ALine.substr(0, blank), ALine.substr(parameters));
}

void TCommandConsoleApplication::ExecuteCommand(const std::string& ACommandName, const std::string& AParameters)
{
    TCustomCommand* command = nullptr;
    try {
        command = FCommands->FindByStringException(ACommandName);
        command->Execute(AParameters);
        // The command may have changed the registry (a protocol switch), so look it up again.
        command = FCommands->FindByString(ACommandName);
        if (command != nullptr && !command->Response().empty())
            ShowInformation(command->Response());
    } catch (const EError& e) {
        ReportCommandError(command, e);
    } catch (...) {
        FFailedCommand = command;
        throw;
    }
}

void TCommandConsoleApplication::ReportCommandError(TCustomCommand*, const std::exception& AError)
{
    ShowException(AError);
}
}  // namespace app
