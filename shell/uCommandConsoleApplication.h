#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    // Whether the line being executed comes from the startup file (reader thread only).
    bool         InStartupText() const override;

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

    // Work in the background that input waits for (reader thread only). While it runs, a line
    // whose command LineWaits names is kept, in order with the lines kept before it, and
    // executed once the work has ended; other lines act at once. The end of standard input
    // lets the work and the kept lines finish, then EndOfInput runs and the program ends.
    virtual bool WorkRunning() { return false; }
    virtual bool LineWaits(const std::string& ACommandName)
    {
        (void)ACommandName;
        return false;
    }
    virtual void EndOfInput() { }

private:
    // Executes kept lines while no work runs; true while lines are still kept.
    bool RunWaitingLines();
    void ExecuteSplitLine(const std::string& ALine);
    // AAction with ExecuteInput's reporting of failures.
    void Guarded(const std::function<void()>& AAction);
    void FinishInput();

    // The signal watcher's thread terminates the reader (AbortBySystem) while the main thread may
    // be releasing it at the end of the run: the lock keeps the two apart.
    std::mutex                      FConsoleReaderLock;
    std::unique_ptr<TConsoleReader> FConsoleReader;  // set in Initialize, released under the lock
    std::unique_ptr<TCommands>      FCommands;
    TFileNameArgument               FStartupArgument;
    TCustomCommand*                 FFailedCommand = nullptr;  // the command whose failure ExecuteInput reports
    std::deque<std::string>         FWaitingLines;             // lines kept until the work ends
};
}  // namespace app
