#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/uEngineCommands.h"

namespace app {
class TInternalEngine;

// The base of the three protocols: the commands a protocol brings and the engine it drives.
// The protocol builds its commands in Initialize; the console engine then takes them into its
// registry, which owns them from then on. Reader thread only.
class TCommonProtocol {
public:
    TCommonProtocol()                                  = default;
    TCommonProtocol(const TCommonProtocol&)            = delete;
    TCommonProtocol& operator=(const TCommonProtocol&) = delete;
    virtual ~TCommonProtocol()                         = default;

    bool         AnalyzeMode() const { return FAnalyzeMode; }
    virtual void SetAnalyzeMode(bool AValue) { FAnalyzeMode = AValue; }
    virtual void Initialize() { FCommands.clear(); }
    // Whether every message of the program (command answers, tables, warnings) goes out as
    // the protocol's own message line rather than as console text.
    virtual bool MessagesAsProtocolLines() const { return false; }
    // Input that no command could handle; true when the protocol consumed it.
    virtual bool UnknownCommand(const std::string&) { return false; }
    // The run ends: anything the protocol still owes the GUI is written.
    virtual void Finish() { }
    // Whether a line naming ACommandName waits for a running perft to end before it acts.
    virtual bool LineWaitsForPerft(const std::string& ACommandName) const
    {
        (void)ACommandName;
        return false;
    }
    // Standard input has ended and the perft and the lines it held up are done: what the GUI
    // would have been answered had it sent stop before it went.
    virtual void EndOfInput() { }

    // Binds engine commands to the protocol's engine, then keeps the command for the registry.
    template <class TCommand> TCommand* AddCommand(std::unique_ptr<TCommand> ACommand)
    {
        BindEngineCommand(*ACommand, FInternalEngine);
        TCommand* added = ACommand.get();
        FCommands.push_back(std::move(ACommand));
        return added;
    }
    // The commands not yet handed to the registry, in registration order.
    std::vector<std::unique_ptr<TCustomCommand>> TakeCommands() { return std::move(FCommands); }
    const std::vector<std::unique_ptr<TCustomCommand>>& Commands() const { return FCommands; }

    TInternalEngine* InternalEngine() const { return FInternalEngine; }
    void             SetInternalEngine(TInternalEngine* AValue) { FInternalEngine = AValue; }

private:
    std::vector<std::unique_ptr<TCustomCommand>> FCommands;
    TInternalEngine*                             FInternalEngine = nullptr;  // not owned
    bool                                         FAnalyzeMode    = false;
};

// setoption of UCI and option of WinBoard: finds the engine option by name (letter case
// ignored) and lets it take the value.
class TCommonSetOptionCommand : public TEngineCommand {
public:
    using TEngineCommand::TEngineCommand;

protected:
    // Raises EConvertError "Option '<name>' not found." unless the name is a Nalimov option.
    void SetOption(const std::string& AName, const std::string& AValue);
};

// An integer as GUIs send one after blanks and tabs: signs, then decimal digits. No digit: 0, and
// AIndex stays; beyond 64 bits: EArgumentOutOfRangeException naming the digits as sent.
std::int64_t ReadProtocolNumber(const std::string& AText, std::size_t& AIndex);
}  // namespace app
