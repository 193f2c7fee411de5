/*
 * Checks the way from the program's arguments to typed values. TStartState joins the arguments
 * into one command line, SplitCommandLine cuts that line into name and value pairs, and TArguments
 * hands the pairs in order to the registered argument objects, which convert and check the text.
 * The argument types are also tested alone, by giving them text directly. Most failures are
 * compared by their full message, so a change of wording in the shell code shows up here.
 */
#include "shell/uArguments.h"

#include <gtest/gtest.h>

#include "shell/uStartState.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"

namespace app {
using test::MessageOf;

namespace {

// Writes the pairs as one string so that a case fits on a line: "-a 1 -a 2" becomes "[a=1][a=2]".
// No pairs give an empty string, and an argument without a value leaves nothing after its "=".
std::string Pairs(const std::string& ACommandLine)
{
    std::string result;
    for (const TArgumentPair& pair : SplitCommandLine(ACommandLine))
        result += "[" + pair.Name + "=" + pair.Value + "]";
    return result;
}
}  // namespace

// The first word is the program and gives no pair, quoted or not. After a name, an unquoted word
// that begins with a dash or slash starts a new name, while a quoted one is a value, so "-5" needs
// its quotes. Only the first colon separates: -a:b:c gives the name a and the value b:c. A missing
// closing quote is accepted and the text runs to the end of the line.
TEST(TArguments, SplitsCommandLinesIntoPairs)
{
    const struct {
        const char* CommandLine;
        const char* Pairs;
    } cases[] = {
        {"marrow", ""},
        {"  marrow -startup:x.txt", "[startup=x.txt]"},
        {"marrow -startup x.txt", "[startup=x.txt]"},
        {"marrow /STARTUP x.txt", "[STARTUP=x.txt]"},
        {"marrow startup x.txt", "[startup=x.txt]"},  // the first word is a name even without a dash
        {"marrow -h -minimized", "[h=][minimized=]"},
        {"marrow -x -5", "[x=][5=]"},  // a negative number must be quoted
        {"marrow -x \"-5\"", "[x=-5]"},
        {"\"/opt/my games/marrow\" -startup \"my file.txt\"", "[startup=my file.txt]"},
        {"marrow -s \"say \\\"hi\\\"\"", "[s=say \"hi\"]"},
        {"marrow -s \"unterminated value", "[s=unterminated value]"},
        {"\"unterminated program path", ""},
        {"marrow -a 1 -a 2", "[a=1][a=2]"},
        {"marrow -a:b:c", "[a=b:c]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CommandLine);
        EXPECT_EQ(Pairs(c.CommandLine), c.Pairs);
    }
}

// Names match in any letter case and with either prefix. The list works on the addresses of these
// local objects, so they have to live as long as it is used.
TEST(TArguments, ParseAppliesPairsInOrderAndRefusesUnknownNames)
{
    TArguments       arguments;
    TSwitchArgument  help;
    TStringArgument  name;
    help.SetShortcut("h");
    name.SetShortcut("Name");
    arguments.Add(&help);
    arguments.Add(&name);
    arguments.Parse("marrow -name first -H /NAME second");
    EXPECT_TRUE(help.Value());
    EXPECT_TRUE(help.ExistsNoUsed());
    // The later pair overwrites the earlier one. ExistsCount gives 2 although three pairs were
    // read, since it counts arguments and not their appearances.
    EXPECT_EQ(name.Value(), "second");
    EXPECT_EQ(arguments.ExistsCount(), 2u);

    EXPECT_EQ(MessageOf<EArgumentException>([&] { arguments.Parse("marrow -x"); }),
              "Unknown command line argument 'x'.");
    // A quote inside the name is doubled in the message, so the quoted part stays readable as one
    // token.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { arguments.Parse("marrow \"it's\""); }),
              "Unknown command line argument 'it''s'.");
}

// One flag goes through all the texts, so the order of the cases matters for the count of changes.
// It starts as false: the first five texts each turn it over, and the last sets true on true
// without a notice.
TEST(TSwitchArgument, ReadsSwitchTexts)
{
    TSwitchArgument flag;
    flag.SetShortcut("minimized");
    int changes = 0;
    flag.SetOnChange([&changes](TCustomArgument*) { ++changes; });
    const struct {
        const char* Text;
        bool        Value;
    } cases[] = {{"", true}, {"0", false}, {"TRUE", true}, {"False", false}, {"1", true}, {"true", true}};
    for (const auto& c : cases) {
        flag.SetValueFromString(c.Text);
        EXPECT_EQ(flag.Value(), c.Value) << c.Text;
    }
    EXPECT_EQ(changes, 5);  // only real changes notify
    EXPECT_EQ(MessageOf<EParseError>([&] { flag.SetValueFromString("yes"); }),
              "Argument 'minimized' is switch,  '{no value}', 'false', 'true', '0' or '1' expected but "
              "token 'yes' found.");
    EXPECT_EQ(flag.GetRequired(), "");
    EXPECT_EQ(flag.GetArgumentShortcutAndSyntax(), "-minimized");
}

// The text is converted first, then stored, then checked. That is why "0" is refused but kept,
// while "12x" fails before anything is stored and leaves the 0 in place.
TEST(TNumericalIntervalArgument, StoresThenChecksTheInterval)
{
    TNumericalIntervalArgument threads(1, 512);
    threads.SetShortcut("Threads");
    threads.SetValueFromString("4");
    EXPECT_EQ(threads.Value(), 4);
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { threads.SetValueFromString("0"); }),
              "Invalid argument 'Threads' value '0'. Interval [1..512] expected.");
    EXPECT_EQ(threads.Value(), 0);  // the refused number stays stored
    EXPECT_EQ(MessageOf<EConvertError>([&] { threads.SetValueFromString("12x"); }),
              "'12x' is not a valid integer value");
    EXPECT_EQ(threads.Value(), 0);
    EXPECT_EQ(threads.GetSyntax(), "<Interval [1..512]>");
    EXPECT_EQ(threads.GetValueAsString(), "0");

    // The limit is printed with a thousands separator, 65,536, but the refused value appears
    // without one.
    TNumericalIntervalArgument hash(1, 65536);
    hash.SetShortcut("Hash");
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([&] { hash.SetValueFromString("100000"); }),
              "Invalid argument 'Hash' value '100000'. Interval [1..65,536] expected.");
}

// The value is the position of the caption in the order of adding, counted from 0, so CHESS960
// gives 1. Before any choice the text is N/A, and a refused text leaves the earlier choice as it
// was.
TEST(TComboArgument, ChoosesCaptionsIgnoringCase)
{
    TComboArgument variant;
    variant.SetShortcut("UCI_Variant");
    for (const char* caption : {"chess", "Chess960", "atomic"})
        variant.AddCaption(caption);
    EXPECT_EQ(variant.GetSyntax(), "[chess|Chess960|atomic|]");
    EXPECT_EQ(variant.GetValueAsString(), "N/A");
    variant.SetValueFromString("CHESS960");
    EXPECT_EQ(variant.Value(), 1);
    EXPECT_EQ(variant.GetValueAsString(), "Chess960");
    EXPECT_EQ(MessageOf<EParseError>([&] { variant.SetValueFromString("horde"); }),
              "Invalid argument 'UCI_Variant' value,  'chess', 'Chess960' or 'atomic' expected but token "
              "'horde' found.");
    EXPECT_EQ(variant.Value(), 1);
}

// Text arguments are required unless SetRequireCheck says otherwise, so first and second are
// listed and opt is not; the switch is not listed either.
TEST(TArguments, ReportsMissingRequiredAndUnusedArguments)
{
    TArguments      arguments;
    TStringArgument first, second, optional;
    TSwitchArgument lonely;
    first.SetShortcut("first");
    second.SetShortcut("second");
    optional.SetShortcut("opt");
    optional.SetRequireCheck(rcOptional);
    lonely.SetShortcut("lonely");
    lonely.Require(&optional);
    lonely.Require(&second);
    // The list type is spelled out because the pointers have two different types, from which the
    // compiler could not deduce one for a braced list.
    for (TCustomArgument* argument : std::initializer_list<TCustomArgument*> {&first, &second, &optional, &lonely})
        arguments.Add(argument);

    EXPECT_EQ(arguments.ShowRequired(), "\n  Argument \"first\" required\n  Argument \"second\" required");
    EXPECT_EQ(arguments.RequiredArgumentCount(), 2u);
    arguments.Parse("marrow -first a -lonely");
    EXPECT_EQ(arguments.ShowRequired(), "\n  Argument \"second\" required");
    // lonely was given but the two arguments it depends on were not. They are reported in the
    // order of the Require calls, one line each.
    EXPECT_EQ(arguments.Check(),
              "Argument \"lonely\" requires argument \"opt\"\nArgument \"lonely\" requires argument \"second\"\n");
    EXPECT_EQ(lonely.GetRequireList(), "\n  requires: \"opt\";\"second\";");
    EXPECT_EQ(lonely.Preview(), "-lonely ???\n  Requires: \"opt\";\"second\";\r\n");
    EXPECT_EQ(optional.Preview(), "-opt <text> ??? (optional)\n");

    // Values that were never read are reported; Value() and Exists() mark them as read.
    arguments.Clear();
    EXPECT_EQ(arguments.ShowUnused(),
              "\n  Argument 'first' from command line is not used in program"
              "\n  Argument 'second' from command line is not used in program");
    (void)first.Value();
    (void)second.Exists();
    EXPECT_EQ(arguments.ShowUnused(), "");
}

// Joining has to quote whatever the parser would otherwise misread. The path /tmp/a.txt would pass
// for a name and -5 for a new argument, so both get quotes; in -n:-5 only the part after the colon
// does.
TEST(TStartState, JoinsArgumentsSoTheParserReadsThemBack)
{
    const char* argv[] = {"/opt/my games/marrow", "-startup", "my file.txt", "-name:two words", "-h", "say \"x\"",
                          "/DIR", "/tmp/a.txt", "-startup:/tmp/b.txt", "-n:-5"};
    // The count has to equal the number of entries in argv, ten here including the program. The
    // state belongs to the class and not to an object, so it stays set after this test.
    TStartState::SetArguments(10, argv);
    EXPECT_EQ(TStartState::CommandLine(), "\"/opt/my games/marrow\" -startup \"my file.txt\" -name:\"two words\" -h "
                                          "\"say \\\"x\\\"\" /DIR \"/tmp/a.txt\" -startup:\"/tmp/b.txt\" -n:\"-5\"");
    EXPECT_EQ(Pairs(TStartState::CommandLine()),
              "[startup=my file.txt][name=two words][h=say \"x\"][DIR=/tmp/a.txt][startup=/tmp/b.txt][n=-5]");
    EXPECT_EQ(TStartState::ProgramFile(), "/opt/my games/marrow");
}
}  // namespace app
