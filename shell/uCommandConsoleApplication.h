#pragma once

#include <memory>
#include <string>

#include "shell/uArguments.h"
#include "shell/uConsoleApplication.h"

namespace app {
class TCommands;
class TConsoleReader;
class TCustomCommand;

// Adds the reader thread, the command registry and the startup command file: every line of
// the startup file and of standard input is executed as a command on the reader thread.
class TCommandConsoleApplication : public TConsoleApplication {
public:
    TCommandConsoleApplication();
    ~TCommandConsoleApplication() override;

    void Run() override;
    void Terminate() override;
    // A command console never pauses at the end.
    void WaitForEnter() override { }

    // Executes every line of the text as a command; reader thread only.
    virtual void ExecuteText(const std::string& AText);

    TCommands* Commands() const { return FCommands.get(); }

protected:
    void         AddArguments() override;
    void         Initialize() override;
    void         Finalize() override;
    virtual void ReportCommandError(TCustomCommand* ACommand, const std::exception& AError);

    // The reader's entry: ExecuteText, with any failure that is not an EError reported through
    // ReportCommandError against the command that raised it.
    void ExecuteInput(const std::string& AText);
    void ExecuteLine(const std::string& ALine);
    void ExecuteCommand(const std::string& ACommandName, const std::string& AParameters);

private:
    std::unique_ptr<TConsoleReader> FConsoleReader;
    std::unique_ptr<TCommands>      FCommands;
    TFileNameArgument               FStartupArgument;
    TCustomCommand*                 FFailedCommand = nullptr;  // the command whose failure ExecuteInput reports
};
}  // namespace app
