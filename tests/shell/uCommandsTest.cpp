/*
 * Tests commands and their list without the program around them. A command takes its name from its
 * class name, TCommands owns the commands and finds them by that name, and Execute counts the call
 * before it runs or refuses the action. Two small commands stand in for real ones, one that counts
 * its runs and one that is unsupported. Refusals are exceptions, compared by type and full
 * message.
 */
#include "shell/uCommands.h"

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"

namespace app {
using test::MessageOf;

namespace {
class TProbeCommand final : public TSimpleCommand {
public:
    explicit TProbeCommand(const std::string& AClassName) : TSimpleCommand(AClassName) { }
    // Counts only calls that reached the action, in contrast to ExecuteCount, which also includes
    // refused ones.
    int Runs = 0;

protected:
    void ExecuteNoParam() override { ++Runs; }
};

class TRefusedCommand final : public TUnsupportedCommand {
public:
    TRefusedCommand() : TUnsupportedCommand("TRefusedCommand") { }
};

}  // namespace

// A leading T and a trailing "Command" are cut off, the ending only in exactly this spelling:
// TQuitcommand keeps it. A class name made of nothing else leaves an empty name.
TEST(TCustomCommand, NameFollowsClassName)
{
    const struct {
        const char* ClassName;
        const char* Shortcut;
    } cases[] = {{"TQuitCommand", "Quit"}, {"TUCICommand", "UCI"}, {"TXBoardCommand", "XBoard"},
                 {"TIsReadyCommand", "IsReady"}, {"QuitCommand", "Quit"}, {"TQuitcommand", "Quitcommand"},
                 {"TCommand", ""}, {"Command", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ClassName);
        EXPECT_EQ(TProbeCommand(c.ClassName).Shortcut(), c.Shortcut);
    }
}

// Three commands, two of which differ only in letter case, so quit in any case has two candidates
// and the one added first answers. Beginnings of names and names with extra characters do not
// match.
TEST(TCommands, LooksUpWholeNamesIgnoringCaseFirstRegisteredWins)
{
    TCommands commands;
    auto*     quit   = commands.Add(std::make_unique<TProbeCommand>("TQuitCommand"));
    auto*     isReady = commands.Add(std::make_unique<TProbeCommand>("TIsReadyCommand"));
    auto*     later  = commands.Add(std::make_unique<TProbeCommand>("TQUITCommand"));
    // The key becomes "isready". Text to be found is not changed in this way, so "is ready" misses
    // the very command whose name is written like that.
    isReady->SetShortcut("Is Ready");  // keys drop blanks
    for (const char* name : {"quit", "QUIT", "qUiT"})
        EXPECT_EQ(commands.FindByString(name), quit) << name;
    EXPECT_EQ(commands.FindByString("isready"), isReady);
    EXPECT_EQ(commands.FindByString("is ready"), nullptr);  // typed names keep their blanks
    for (const char* name : {"qui", "quitx", "", " quit"})
        EXPECT_EQ(commands.FindByString(name), nullptr) << name;
    EXPECT_NE(later, quit);

    // A command added after the lookup arrays were built is found too.
    auto* help = commands.Add(std::make_unique<TProbeCommand>("THelpCommand"));
    EXPECT_EQ(commands.FindByString("HELP"), help);
}

// Differs from FindByString in refusing instead of returning null, and in refusing disabled
// commands. The second Quit stays enabled but is not used as a substitute: the first match alone
// decides.
TEST(TCommands, FindByStringExceptionNamesWhatWasExpected)
{
    TCommands commands;
    auto*     quit = commands.Add(std::make_unique<TProbeCommand>("TQuitCommand"));
    commands.Add(std::make_unique<TProbeCommand>("TQuitCommand"));
    EXPECT_EQ(commands.FindByStringException("Quit"), quit);
    EXPECT_EQ(MessageOf<EParseError>([&] { commands.FindByStringException("qu"); }),
              "Parse: 'Valid command' expected but token 'qu' found.");
    EXPECT_EQ(MessageOf<EParseError>([&] { commands.FindByStringException(""); }),
              "Parse: 'Valid command' expected but token '' found.");
    // The first one answers even though an enabled twin was registered after it.
    commands.Disable(quit);
    EXPECT_FALSE(quit->Enabled());
    EXPECT_EQ(commands.FindByString("quit"), quit);
    EXPECT_EQ(MessageOf<EParseError>([&] { commands.FindByStringException("QUIT"); }),
              "Parse: 'Enabled command' expected but token 'QUIT' found.");
}

// stranger has the right type but was never added, and both methods say so by its name instead of
// ignoring the call.
TEST(TCommands, DeleteAndDisableRefuseForeignCommands)
{
    TCommands     commands;
    TProbeCommand stranger("TStrangerCommand");
    EXPECT_EQ(MessageOf<EArgumentException>([&] { commands.Delete(&stranger); }),
              "Can not delete command \"Stranger\" because not found in command list.");
    EXPECT_EQ(MessageOf<EArgumentException>([&] { commands.Disable(&stranger); }),
              "Can not disable command \"Stranger\" because not found in command list.");
    auto* quit = commands.Add(std::make_unique<TProbeCommand>("TQuitCommand"));
    // This lookup comes before the deletion on purpose: the list has then already prepared its
    // search data, and Delete must clear the command from there too. The pointer is not used again
    // afterwards, as the list was its owner.
    EXPECT_EQ(commands.FindByString("quit"), quit);
    commands.Delete(quit);
    EXPECT_EQ(commands.FindByString("quit"), nullptr);
    EXPECT_TRUE(commands.List().empty());
}

TEST(TSimpleCommand, RefusesParametersAndCountsEveryCall)
{
    TProbeCommand command("TProbeCommand");
    command.Execute("");
    EXPECT_EQ(MessageOf<EArgumentException>([&] { command.Execute("x"); }), "No parameters required.");
    EXPECT_EQ(command.Runs, 1);
    EXPECT_EQ(command.ExecuteCount(), 2u);
    EXPECT_EQ(command.GetShortcutAndSyntax(), "Probe");
    EXPECT_EQ(command.Description(), "???");
}

// The parameters do not matter here: "a b" gets the answer about support, not the one about
// parameters that TSimpleCommand gives.
TEST(TUnsupportedCommand, RefusesWithItsName)
{
    TRefusedCommand command;
    EXPECT_EQ(MessageOf<ENotSupportedException>([&] { command.Execute("a b"); }),
              "Refused command is not supported.");
    EXPECT_EQ(command.ExecuteCount(), 1u);
    EXPECT_TRUE(command.IsUnsupported());
}
}  // namespace app
