#pragma once

#include <string>

#include "shell/uCommands.h"

namespace app {
// The registry every command console starts with: help, exit, quit, restart, about, state,
// system information, and a command for each of the log and INI files that exists.
class TDefaultCommands : public TCommands {
public:
    TDefaultCommands();
};

class THelpCommand final : public TCustomCommand {
public:
    explicit THelpCommand(TCommands& ACommands);

    std::string GetSyntax() const override { return "[{empty} or a valid command]"; }
    void        Execute(const std::string& AParameters) override;

private:
    TCommands& FCommands;  // the registry described; not owned
};

class TExitCommand : public TSimpleCommand {
public:
    TExitCommand() : TExitCommand("TExitCommand", "Terminate application.") { }

protected:
    TExitCommand(const std::string& AClassName, const std::string& ADescription);
    void ExecuteNoParam() override;
};

class TQuitCommand final : public TExitCommand {
public:
    TQuitCommand() : TExitCommand("TQuitCommand", "Terminate application.") { }
};

// Refused once a protocol is chosen and from the startup file.
class TRestartCommand final : public TExitCommand {
public:
    TRestartCommand() : TExitCommand("TRestartCommand", "Restart application.") { }

protected:
    void ExecuteNoParam() override;
};

class TAboutCommand final : public TSimpleCommand {
public:
    TAboutCommand();

protected:
    void ExecuteNoParam() override;
};

class TStateCommand final : public TSimpleCommand {
public:
    TStateCommand();

protected:
    void ExecuteNoParam() override;
};

class TSystemInfoCommand final : public TSimpleCommand {
public:
    TSystemInfoCommand();

protected:
    void ExecuteNoParam() override;
};

// Evaluates an expression or a clock time as the protocols would read it ("40*60", "1:30:00"),
// so that a user can check a value before a GUI sends it.
class TCalcCommand final : public TCustomCommand {
public:
    TCalcCommand();

    std::string GetSyntax() const override { return "expression"; }
    void        Execute(const std::string& AParameters) override;
};

// Opens a file with the program the system associates with it, without waiting, or writes it to
// the console where no desktop can open it. Refused once a protocol is chosen.
class TShowFileCommand final : public TSimpleCommand {
public:
    TShowFileCommand(const std::string& AShortcut, const std::string& ADescription, const std::string& AFileName);

protected:
    void ExecuteNoParam() override;

private:
    std::string FFileName;
};
}  // namespace app
