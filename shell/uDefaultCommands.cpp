/*
 * Supplies the built-in commands and registers them in the constructor of their registry. A
 * command either stores its answer as response text or writes straight to the console, and
 * refusals leave as exceptions. Exit and restart work through the global application object, whose
 * finalisation starts the new copy. Once a protocol is chosen, help for a single command answers
 * through its response, while restart and file display refuse to run.
 */
#include "shell/uDefaultCommands.h"

#include <cmath>
#include <memory>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "expressions/uMathExpressionParser.h"
#include "shell/uApplicationStatistics.h"
#include "shell/uCommonApplication.h"
#include "support/uDurationText.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uMainTimer.h"
#include "support/uNumberText.h"
#include "support/uOperatingSystem.h"
#include "support/uProjectInfo.h"
#include "support/uQIniFile.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
// "Label=value" lines joined by line feeds, the last one without.
class TResponseLines {
public:
    // The separator goes in front of every line but the first, so adding A, 1 and then B, 2 gives
    // "A=1", a line feed and "B=2", with nothing to trim at the end.
    void Add(const std::string& ALabel, const std::string& AValue)
    {
        if (!FText.empty())
            FText += '\n';
        FText += ALabel + "=" + AValue;
    }
    const std::string& Text() const { return FText; }

private:
    std::string FText;
};
}  // namespace

TDefaultCommands::TDefaultCommands()
{
    // Help keeps a reference to the registry that owns it, so the reference stays valid for the
    // command's life, and commands added later are found too.
    Add(std::make_unique<THelpCommand>(*this));
    Add(std::make_unique<TExitCommand>());
    Add(std::make_unique<TQuitCommand>());
    Add(std::make_unique<TRestartCommand>());
    Add(std::make_unique<TAboutCommand>());
    Add(std::make_unique<TStateCommand>());
    Add(std::make_unique<TSystemInfoCommand>());
    Add(std::make_unique<TCalcCommand>());
    // The log and INI conditions are tested once, here. Those objects must therefore exist before
    // the registry is built, and a file that appears later gets no command in this registry.
    if (MainLog != nullptr && FileExists(LogFileName()))
        Add(std::make_unique<TShowFileCommand>("ShowLog", "Show log file.", LogFileName()));
    if (MainIni != nullptr && FileExists(MainIni->FileName()))
        Add(std::make_unique<TShowFileCommand>("ShowIni", "Show main configuration file.", MainIni->FileName()));
    if (LocalIni != nullptr && FileExists(LocalIni->FileName()))
        Add(std::make_unique<TShowFileCommand>("ShowLocalIni", "Show local configuration file.",
                                               LocalIni->FileName()));
}

// --- Help --------------------------------------------------------------------------------------

THelpCommand::THelpCommand(TCommands& ACommands) : TCustomCommand("THelpCommand"), FCommands(ACommands)
{
    SetDescription("Displays name, parameters and description of all commands or the specific command. "
                   "Grayed commands are disabled.");
    // Printed on construction, so the hint appears as soon as the registry is built, before any
    // command has run.
    ShowInformation("Enter 'help' for list of all commands.");
}

void THelpCommand::Execute(const std::string& AParameters)
{
    TCustomCommand::Execute(AParameters);
    if (AParameters.empty()) {
        FCommands.WriteToCommonOutput();
        return;
    }
    // The "currently disabled" texts below rely on this lookup returning disabled commands too,
    // whereas FindByStringException raises an error for them.
    TCustomCommand* command = FCommands.FindByString(AParameters);
    if (command == nullptr)
        throw EParseError({"Valid command"}, AParameters);
    // The console branch sets no response of its own, so without this an earlier protocol answer
    // would remain.
    SetResponse("");
    // A GUI reads messages only: the same text comes as the answer, line by line.
    if (CommonApplication != nullptr && CommonApplication->ProtocolChosen()) {
        std::string text;
        if (!command->Syntax().empty())
            text += "Name and parameters: " + command->GetShortcutAndSyntax() + "\n";
        if (!command->Description().empty())
            text += command->Description() + "\n";
        if (command->IsUnsupported())
            text += "Command is not supported.\n";
        if (!command->Enabled())
            text += "Command is currently disabled.\n";
        // Each part above ends in a line feed and the last one is cut here. The test is needed
        // because pop_back on an empty string is undefined.
        if (!text.empty())
            text.pop_back();
        SetResponse(text);
        return;
    }
    if (!command->Syntax().empty()) {
        TConsole::Write("Name and parameters: ", ConsoleTheme().GetColorForMessageLevel(mlInformation));
        TConsole::Write(command->GetShortcutAndSyntax() + "\n");
    }
    if (!command->Description().empty())
        TConsole::Write(command->Description() + "\n");
    if (command->IsUnsupported())
        TConsole::Write("Command is not supported.\n", ccGray);
    if (!command->Enabled())
        TConsole::Write("Command is currently disabled.\n", ccGray);
}

// --- Calc --------------------------------------------------------------------------------------

TCalcCommand::TCalcCommand() : TCustomCommand("TCalcCommand")
{
    SetDescription("Evaluates an expression (40*60, Max(3; 5), 7 mod 3) or a clock time (1:30:00, in seconds).");
}

void TCalcCommand::Execute(const std::string& AParameters)
{
    TCustomCommand::Execute(AParameters);
    SetResponse("");  // a failing text leaves no earlier answer behind
    SetResponse(CalculateText(AParameters));
}

// --- Exit, Quit, Restart -----------------------------------------------------------------------

TExitCommand::TExitCommand(const std::string& AClassName, const std::string& ADescription)
    : TSimpleCommand(AClassName)
{
    SetDescription(ADescription);
}

// The base Terminate just sets an atomic flag, so this returns without waiting for the shutdown.
// With no application object the command does nothing.
void TExitCommand::ExecuteNoParam()
{
    if (CommonApplication != nullptr)
        CommonApplication->Terminate();
}

// Both refusals are raised before any state changes, so a refused restart leaves the program
// running as it was. Otherwise this is an exit with a restart flag, which finalisation reads after
// releasing the log and INI files.
void TRestartCommand::ExecuteNoParam()
{
    if (CommonApplication != nullptr) {
        // The new copy would read the GUI's pipes beside the old one.
        if (CommonApplication->ProtocolChosen())
            throw EError("Not available once a protocol is chosen.");
        // The new copy runs the same file again, and restarts again.
        if (CommonApplication->InStartupText())
            throw EError("Not available in a startup file.");
        // Must precede the exit request: the main thread may go on to finalisation once it sees
        // termination, and the release store in the base Terminate also publishes this plain bool
        // to it.
        CommonApplication->SetRestartAfterClose(true);
    }
    TExitCommand::ExecuteNoParam();
}

// --- About, State, SystemInfo ------------------------------------------------------------------

TAboutCommand::TAboutCommand() : TSimpleCommand("TAboutCommand") { SetDescription("Display about information."); }

void TAboutCommand::ExecuteNoParam()
{
    std::string response;
    for (int index = 0; index < cVersionFieldCount; ++index) {
        // The cast needs the TVersionField values to run from 0 to cVersionFieldCount - 1 without
        // gaps.
        const auto        field = static_cast<TVersionField>(index);
        const std::string value = VersionFieldValue(field);
        if (!value.empty())
            response += IdentifierToWords(VersionFieldName(field)) + "=" + value + "\n";
    }
    SetResponse(response);
}

TStateCommand::TStateCommand() : TSimpleCommand("TStateCommand") { SetDescription("Display application state."); }

void TStateCommand::ExecuteNoParam()
{
    TResponseLines          lines;
    // Statistics are absent without an application object and after finalisation has released
    // them. The affected lines then show "?", so the set and order of labels stay the same.
    TApplicationStatistics* statistics = CommonApplication != nullptr ? CommonApplication->Statistics() : nullptr;
    // Copied once, so the read and write lines below come from a single call.
    const TFileStatistics   files      = FileStatistics();
    lines.Add("Run Count", statistics != nullptr ? FormatDisplayNumber(statistics->RunCount()) : "?");
    lines.Add("Now Run Time",
              statistics != nullptr ? FormatDuration(TicksToMs(statistics->ElapsedTime()), true) : "?");
    lines.Add("Total Run Time",
              statistics != nullptr ? FormatDuration(TicksToMs(statistics->TotalElapsedTime()), true) : "?");
    lines.Add("I/O Read Count", FormatDisplayNumber(files.ReadCount));
    lines.Add("I/O Read Bytes", FormatByteSize(files.ReadBytes));
    lines.Add("I/O Write Count", FormatDisplayNumber(files.WriteCount));
    lines.Add("I/O Write Bytes", FormatByteSize(files.WriteBytes));
    lines.Add("Process memory", FormatByteSize(ProcessAllocatedVirtualMemory()));
    SetResponse(lines.Text());
}

TSystemInfoCommand::TSystemInfoCommand() : TSimpleCommand("TSystemInfoCommand")
{
    SetDescription("Display system informations.");
}

void TSystemInfoCommand::ExecuteNoParam()
{
    TCPU& cpu = CPU();
    // Refreshes the shared CPU object before its figures are read below.
    cpu.Update();
    // One reading serves all the memory lines, so used, free and total belong together.
    const TMemoryFigures memory = ReadSystemMemory();
    TResponseLines      lines;
    lines.Add("Computer Name", OperatingSystem().ComputerName());
    lines.Add("OS Id", OperatingSystem().NameAndVersion());
    lines.Add("OS Uptime", FormatDuration(OperatingSystem().UptimeInMs(), false));
    lines.Add("CPU Id", cpu.Name());
    lines.Add("CPU Threads", FormatDisplayNumber(static_cast<std::uint64_t>(cpu.LogicalProcessorCount())));
    // Turns a fraction into a percentage with two decimals: 0.12346 becomes 1234.6, rounds to 1235
    // and gives 12.35.
    lines.Add("CPU Usage", FormatDisplayNumber(std::round(cpu.Usage() * 10000.0) / 100.0, 2) + "%");
    // Rounded before the unsigned cast, which would otherwise cut the fraction off: 2999999999.6
    // gives 3000000000, not 2999999999.
    lines.Add("CPU Frequency", FormatDisplayNumber(static_cast<std::uint64_t>(std::llround(cpu.Frequency()))) + " Hz");
    lines.Add("Event Timer Frequency", FormatDisplayNumber(MainTimer().Frequency()) + " Hz");
    lines.Add("Physical Memory Used", FormatByteSize(memory.PhysicalUsed));
    lines.Add("Physical Memory Free", FormatByteSize(memory.PhysicalFree));
    lines.Add("Physical Memory Total", FormatByteSize(memory.PhysicalTotal));
    lines.Add("Commit Charge Used", FormatByteSize(memory.CommitUsed));
    lines.Add("Commit Charge Free", FormatByteSize(memory.CommitFree));
    lines.Add("Commit Charge Total", FormatByteSize(memory.CommitTotal));
    SetResponse(lines.Text());
}

// --- Show file ---------------------------------------------------------------------------------

TShowFileCommand::TShowFileCommand(const std::string& AShortcut, const std::string& ADescription,
                                   const std::string& AFileName)
    : TSimpleCommand("TShowFileCommand"), FFileName(AFileName)
{
    // Every instance passes the same class name, which would name them all "ShowFile". Without its
    // own shortcut, only the first one registered could be found.
    SetShortcut(AShortcut);
    SetDescription(ADescription);
}

void TShowFileCommand::ExecuteNoParam()
{
    // Standard output is the GUI's, and a window opening beside it is no answer it can read.
    if (CommonApplication != nullptr && CommonApplication->ProtocolChosen())
        throw EError("Not available once a protocol is chosen.");
    if (AssociatedApplicationAvailable()) {
        OpenWithAssociatedApplication(FFileName);
        return;
    }
    // No desktop to open it in: the file comes to the console.
    std::string text = ReadTextFile(FFileName);
    // Ends the text with a line feed so that later console output starts on a fresh line. An empty
    // file stays empty, and testing that first keeps back() off an empty string.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    TConsole::Write(text);
}
}  // namespace app
