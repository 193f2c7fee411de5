/*
 * Keeps a registry of console commands, finds them by typed name without regard to case, and
 * prints them as a table. The registry owns its commands in registration order and searches a
 * separate sorted index of lower-case keys. Adding or deleting only marks that index stale; the
 * next lookup rebuilds it. Command classes share a base that counts executions, and their
 * overrides call it before they refuse or act.
 */
#include "shell/uCommands.h"

#include <algorithm>
#include <numeric>

#include "console/uOutputInfo.h"
#include "console/uTextTable.h"
#include "support/uErrors.h"
#include "support/uNumberText.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
// Registry keys and typed names compare in lower case; only ASCII letters change.
std::string CommandKey(const std::string& AShortcut)
{
    // Blanks are dropped because a typed name ends at its first blank: a shortcut "Show Log" is
    // reached by typing "showlog".
    std::string key;
    key.reserve(AShortcut.size());
    for (char c : AShortcut)
        if (c != ' ')
            key += c;
    return LowerCase(key);
}
}  // namespace

// Turns "TQuitCommand" into "Quit"; a name without the prefix or suffix keeps that part, and
// "TCommand" gives an empty shortcut.
std::string TCustomCommand::ShortcutFromClassName(const std::string& AClassName)
{
    std::string name = AClassName;
    if (!name.empty() && name.front() == 'T')
        name.erase(0, 1);
    constexpr std::string_view suffix = "Command";
    // The size test comes first so that the unsigned subtraction cannot wrap for names shorter
    // than the suffix.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

TCustomCommand::TCustomCommand(const std::string& AClassName)
    : FShortcut(ShortcutFromClassName(AClassName))
{
}

void TCustomCommand::Execute(const std::string&) { ++FExecuteCount; }

std::string TCustomCommand::Syntax() const
{
    try {
        return GetSyntax();
    } catch (const std::exception&) {
        return "???";
    }
}

std::string TCustomCommand::GetShortcutAndSyntax() const
{
    const std::string syntax = Syntax();
    return syntax.empty() ? FShortcut : FShortcut + " " + syntax;
}

void TSimpleCommand::Execute(const std::string& AParameters)
{
    // Counted before the parameter check, so refused calls also show up in the table's "Used"
    // column.
    TCustomCommand::Execute(AParameters);
    if (!AParameters.empty())
        throw EArgumentException("No parameters required.");
    ExecuteNoParam();
}

void TUnsupportedCommand::Execute(const std::string& AParameters)
{
    TCustomCommand::Execute(AParameters);
    throw ENotSupportedException(Shortcut() + " command is not supported.");
}

TCommands::~TCommands() { Clear(); }

// ACommand must not be null, since Rebuild dereferences every entry. The returned pointer is not
// owned and survives growth of the list, but not Delete or Clear.
TCustomCommand* TCommands::Add(std::unique_ptr<TCustomCommand> ACommand)
{
    FCommands.push_back(std::move(ACommand));
    FChanged = true;
    return FCommands.back().get();
}

void TCommands::Add(std::vector<std::unique_ptr<TCustomCommand>> ACommands)
{
    for (auto& command : ACommands)
        FCommands.push_back(std::move(command));
    FChanged = true;
}

void TCommands::Clear()
{
    FChanged = false;
    FCommandIndexes.clear();
    FCommandNamesSorted.clear();
    FCommands.clear();
}

void TCommands::Rebuild()
{
    FChanged = false;
    std::vector<std::string> keys;
    keys.reserve(FCommands.size());
    for (const auto& command : FCommands)
        keys.push_back(CommandKey(command->Shortcut()));
    // Shortcuts Quit, Help, Go give indexes 2, 1, 0 beside the sorted names go, help, quit. Both
    // lists stay parallel, so a position in one is valid in the other.
    FCommandIndexes.resize(FCommands.size());
    std::iota(FCommandIndexes.begin(), FCommandIndexes.end(), std::size_t {0});
    // Stable: among equal keys the command registered first stays first and is the one found.
    std::stable_sort(FCommandIndexes.begin(), FCommandIndexes.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    FCommandNamesSorted.clear();
    for (std::size_t index : FCommandIndexes)
        FCommandNamesSorted.push_back(keys[index]);
}

// Returns disabled commands too, and null for an unknown name.
TCustomCommand* TCommands::FindByString(const std::string& AName)
{
    if (FChanged)
        Rebuild();
    const std::string name = LowerCase(AName);
    auto found = std::lower_bound(FCommandNamesSorted.begin(), FCommandNamesSorted.end(), name);
    // lower_bound stops at the first key not less than the name, which may be a different key.
    if (found == FCommandNamesSorted.end() || *found != name)
        return nullptr;
    return FCommands[FCommandIndexes[static_cast<std::size_t>(found - FCommandNamesSorted.begin())]].get();
}

TCustomCommand* TCommands::FindByStringException(const std::string& AName)
{
    TCustomCommand* command = FindByString(AName);
    if (command != nullptr && command->Enabled())
        return command;
    throw EParseError({command != nullptr ? "Enabled command" : "Valid command"}, AName);
}

std::vector<std::unique_ptr<TCustomCommand>>::iterator TCommands::Locate(const TCustomCommand* ACommand)
{
    return std::find_if(FCommands.begin(), FCommands.end(),
                        [ACommand](const auto& command) { return command.get() == ACommand; });
}

// Destroys the command, so ACommand dangles afterwards. Matching is by address, which leaves
// another command with the same shortcut alone.
void TCommands::Delete(TCustomCommand* ACommand)
{
    auto found = Locate(ACommand);
    if (found == FCommands.end())
        throw EArgumentException("Can not delete command \"" + ACommand->Shortcut()
                                 + "\" because not found in command list.");
    FChanged = true;
    FCommands.erase(found);
}

void TCommands::Disable(TCustomCommand* ACommand)
{
    if (Locate(ACommand) == FCommands.end())
        throw EArgumentException("Can not disable command \"" + ACommand->Shortcut()
                                 + "\" because not found in command list.");
    // Keys and positions stay the same, so the index needs no rebuild; FindByStringException now
    // refuses the command.
    ACommand->SetEnabled(false);
}

void TCommands::WriteToCommonOutput() const
{
    if (CommonOutput == nullptr)
        return;
    TTable table;
    table.AddRow({"Command name and parameters", "Description", "Used"}).Cell(0).SetHorizontalAlignment(haCenter);
    for (const auto& command : FCommands) {
        TRow& row = table.AddRow({command->GetShortcutAndSyntax(), command->Description(),
                                  FormatDisplayNumber(command->ExecuteCount())});
        if (!command->Enabled() || command->IsUnsupported())
            row.SetFormat(haLeft, ccGray);
    }
    CommonOutput->AddTable(table);
}
}  // namespace app
