#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {
// Everything the program can be told on standard input is a command object. Commands run on
// the reader thread only; they take no locks.
class TCustomCommand {
public:
    // AClassName is the concrete class's name: the command is named after it ("TQuitCommand"
    // gives "Quit") unless the creator sets Shortcut afterwards.
    explicit TCustomCommand(const std::string& AClassName);
    TCustomCommand(const TCustomCommand&)            = delete;
    TCustomCommand& operator=(const TCustomCommand&) = delete;
    virtual ~TCustomCommand()                        = default;

    virtual std::string GetSyntax() const = 0;
    // Counts the call; derived commands call it first, so failing executions count too.
    virtual void Execute(const std::string& AParameters);

    // Shortcut, and the syntax after a blank when there is one.
    std::string GetShortcutAndSyntax() const;
    // GetSyntax, or "???" when it fails.
    std::string Syntax() const;
    // Unsupported commands are listed in grey by help.
    virtual bool IsUnsupported() const { return false; }

    const std::string& Description() const { return FDescription; }
    void               SetDescription(const std::string& AValue) { FDescription = AValue; }
    const std::string& Shortcut() const { return FShortcut; }
    void               SetShortcut(const std::string& AValue) { FShortcut = AValue; }
    const std::string& Response() const { return FResponse; }
    void               SetResponse(const std::string& AValue) { FResponse = AValue; }
    bool               Enabled() const { return FEnabled; }
    void               SetEnabled(bool AValue) { FEnabled = AValue; }
    std::uint64_t      ExecuteCount() const { return FExecuteCount; }
    void               SetExecuteCount(std::uint64_t AValue) { FExecuteCount = AValue; }

    // "TQuitCommand" -> "Quit": a leading "T" and a trailing "Command" (exact case) removed.
    static std::string ShortcutFromClassName(const std::string& AClassName);

private:
    std::string   FDescription = "???";
    std::string   FShortcut;
    std::string   FResponse;
    bool          FEnabled      = true;
    std::uint64_t FExecuteCount = 0;
};

// A command without parameters: any parameter text is refused.
class TSimpleCommand : public TCustomCommand {
public:
    using TCustomCommand::TCustomCommand;

    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;

protected:
    virtual void ExecuteNoParam() = 0;
};

// A command that is recognised but refused.
class TUnsupportedCommand : public TCustomCommand {
public:
    using TCustomCommand::TCustomCommand;

    std::string GetSyntax() const override { return ""; }
    void        Execute(const std::string& AParameters) override;
    bool        IsUnsupported() const override { return true; }
};

// The registry that input lines are looked up in: case-insensitive whole names, first
// registered wins among equal keys. Owns its commands. Reader thread only.
class TCommands {
public:
    TCommands()                            = default;
    TCommands(const TCommands&)            = delete;
    TCommands& operator=(const TCommands&) = delete;
    virtual ~TCommands();

    // Takes ownership and returns the command for further set-up.
    TCustomCommand* Add(std::unique_ptr<TCustomCommand> ACommand);
    void            Add(std::vector<std::unique_ptr<TCustomCommand>> ACommands);
    void            Clear();

    TCustomCommand* FindByString(const std::string& AName);
    // Raises the "Valid command" or "Enabled command" parse error instead of answering none.
    TCustomCommand* FindByStringException(const std::string& AName);
    void            Delete(TCustomCommand* ACommand);
    void            Disable(TCustomCommand* ACommand);
    void            WriteToCommonOutput() const;

    const std::vector<std::unique_ptr<TCustomCommand>>& List() const { return FCommands; }

private:
    void Rebuild();
    std::vector<std::unique_ptr<TCustomCommand>>::iterator Locate(const TCustomCommand* ACommand);

    bool                                         FChanged = false;
    std::vector<std::size_t>                     FCommandIndexes;
    std::vector<std::string>                     FCommandNamesSorted;
    std::vector<std::unique_ptr<TCustomCommand>> FCommands;
};
}  // namespace app
