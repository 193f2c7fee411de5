#include "protocols/uci/uUCICommand.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"

namespace app {
TEST(TUCICommand, OpponentIsReadAsTitleEloTypeAndName)
{
    struct TCase {
        std::string   Value;
        std::string   Title;
        std::int64_t  Elo;
        TOpponentType Type;
        std::string   Name;
    };
    for (const TCase& test : {TCase {"GM 2800 human Magnus Carlsen", "GM", 2800, otHuman, "Magnus Carlsen"},
                              TCase {"CM computer Shredder", "CM", 0, otComputer, "Shredder"},
                              TCase {"IM --+2400\tComputer x", "IM", 2400, otComputer, "x"},
                              TCase {"FM -1 HUMAN", "FM", -1, otHuman, ""}}) {
        const TOpponent opponent = ParseUCIOpponent(test.Value);
        EXPECT_EQ(opponent.Title, test.Title) << test.Value;
        EXPECT_EQ(opponent.Elo, test.Elo) << test.Value;
        EXPECT_EQ(opponent.OpponentType, test.Type) << test.Value;
        EXPECT_EQ(opponent.Name, test.Name) << test.Value;
    }
    try {
        ParseUCIOpponent("GM none human Magnus");
        FAIL() << "no error";
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "Parse: 'computer' or 'human' expected but token 'none' found.");
    }
}

TEST(TUCICommand, NumbersAreReadWithTheirSigns)
{
    struct TCase {
        std::string  Text;
        std::int64_t Value;
        std::size_t  End;
    };
    for (const TCase& test : {TCase {" 42 x", 42, 3}, TCase {"-+-7", 7, 4}, TCase {"--1", 1, 3}, TCase {"x1", 0, 0},
                              TCase {"  -", 0, 0}, TCase {"9223372036854775807", INT64_MAX, 19}}) {
        std::size_t index = 0;
        EXPECT_EQ(ReadUCINumber(test.Text, index), test.Value) << test.Text;
        EXPECT_EQ(index, test.End) << test.Text;
    }
    std::size_t index = 0;
    EXPECT_THROW(ReadUCINumber("9223372036854775808", index), EArgumentOutOfRangeException);
}

TEST(TUCIEngineOutput, OptionLinesByKind)
{
    TConsoleCapture  capture(true);
    TUCIEngineOutput output;
    TComboArgument   combo;
    combo.SetShortcut("Style");
    combo.AddCaption("A");
    combo.AddCaption("B");
    combo.SetDefaultValue(1);
    TStringArgument text;
    text.SetShortcut("Name");
    TSwitchArgument check;
    check.SetShortcut("Ponder");
    check.SetDefaultValue(true);
    check.SetValue(false);  // the default is declared, not the value
    TButtonArgument button;
    button.SetShortcut("Clear");
    TNumericalIntervalArgument spin(-5, 5);
    spin.SetShortcut("Level");
    spin.SetDefaultValue(2);
    for (const TCustomArgument* option : {static_cast<const TCustomArgument*>(&combo), static_cast<const TCustomArgument*>(&text),
                                          static_cast<const TCustomArgument*>(&check), static_cast<const TCustomArgument*>(&button),
                                          static_cast<const TCustomArgument*>(&spin)})
        output.WriteOption(option);
    EXPECT_EQ(capture.Output(), "option name Style type combo default B var A var B \n"
                                "option name Name type string default \n"
                                "option name Ponder type check default true\n"
                                "option name Clear type button\n"
                                "option name Level type spin default 2 min -5 max 5\n");
    TNumericArgument plain;
    try {
        output.WriteOption(&plain);
        FAIL() << "no error";
    } catch (const ENotSupportedException& e) {
        EXPECT_STREQ(e.what(), "Argument.");
    }
    EXPECT_THROW(output.WriteOption(nullptr), ENotSupportedException);
}
}  // namespace app
