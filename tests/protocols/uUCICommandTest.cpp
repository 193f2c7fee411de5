#include "protocols/uci/uUCICommand.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "engine/uSearchLimits.h"
#include "support/uErrors.h"

namespace app {
namespace {
// Every field of a limits record, "-" for what is unset.
std::string Describe(const TSearchLimits& ALimits)
{
    auto optional = [](const auto& AValue) { return AValue ? std::to_string(*AValue) : std::string("-"); };
    std::string text = "time " + std::to_string(ALimits.Time[0]) + "/" + std::to_string(ALimits.Time[1]) + " inc "
                     + std::to_string(ALimits.Increment[0]) + "/" + std::to_string(ALimits.Increment[1]) + " togo "
                     + std::to_string(ALimits.MovesToGo) + " movetime " + optional(ALimits.MoveTime) + " depth "
                     + optional(ALimits.Depth) + " mate " + optional(ALimits.Mate) + " nodes " + optional(ALimits.Nodes)
                     + (ALimits.Infinite ? " infinite" : "") + (ALimits.Ponder ? " ponder" : "")
                     + (ALimits.Byoyomi ? " byoyomi " + std::to_string(*ALimits.Byoyomi) : "")
                     + (ALimits.Period ? " period" : "");
    if (ALimits.SearchMoves) {
        text += " searchmoves";
        for (const std::string& move : *ALimits.SearchMoves)
            text += " " + move;
    }
    return text;
}
}  // namespace

TEST(TGoCommand, ParsesIntoALimitsRecord)
{
    struct TCase {
        const char* Parameters;
        const char* Limits;
        TGoDialect  Dialect = gdUCI;
    };
    const TCase cases[] = {
        {"wtime 1000 btime 5000 winc 10 binc 20 movestogo 7",
         "time 1000/5000 inc 10/20 togo 7 movetime - depth - mate - nodes -"},
        {"wtime 2147483647 btime 2147483647 winc 2147483647", "time 900000/900000 inc 2147483647/0 togo 0 movetime - depth - mate - nodes -"},
        {"wtime -500 btime", "time -500/0 inc 0/0 togo 0 movetime - depth - mate - nodes -"},
        {"depth 5 movetime 1000", "time 0/0 inc 0/0 togo 0 movetime 1000 depth - mate - nodes -"},
        {"movetime 1000 depth 5", "time 0/0 inc 0/0 togo 0 movetime - depth 5 mate - nodes -"},
        {"  mate   3  ", "time 0/0 inc 0/0 togo 0 movetime - depth - mate 3 nodes -"},
        {"nodes 100 infinite ponder wtime 5", "time 5/0 inc 0/0 togo 0 movetime - depth - mate - nodes 100 infinite ponder"},
        {"infinite searchmoves e2e4 D2D4", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite searchmoves e2e4 D2D4"},
        {"searchmoves", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - searchmoves"},
        // Nothing after searchmoves is a keyword.
        {"depth 1 searchmoves a1a2  movetime 3", "time 0/0 inc 0/0 togo 0 movetime - depth 1 mate - nodes - searchmoves a1a2 movetime 3"},
        // USI: Black (sente) moves first, so its clock is the first player's.
        {"btime 1000 wtime 5000 binc 10 winc 20 byoyomi 3000",
         "time 1000/5000 inc 10/20 togo 0 movetime - depth - mate - nodes - byoyomi 3000", gdUSI},
        {"wtime 2147483647 byoyomi -5 infinite",
         "time 0/900000 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite byoyomi -5", gdUSI},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Describe(ParseGo(c.Parameters, c.Dialect)), c.Limits) << c.Parameters;
}

TEST(TGoCommand, RefusesUnknownWordsAndNumbersOutOfRange)
{
    const std::string keywords = "Parse: 'searchmoves', 'infinite', 'depth', 'mate', 'movetime', 'nodes', 'movestogo', "
                                 "'wtime', 'btime', 'winc' or 'binc' expected but token ";
    const std::string usiKeywords = "Parse: 'searchmoves', 'infinite', 'depth', 'mate', 'movetime', 'nodes', 'movestogo', "
                                    "'btime', 'wtime', 'binc', 'winc' or 'byoyomi' expected but token ";
    struct TCase {
        const char* Parameters;
        std::string Message;
        TGoDialect  Dialect = gdUCI;
    };
    const TCase cases[] = {
        {"", keywords + "'' found."},
        {"depth 5 byoyomi 1000", keywords + "'byoyomi' found."},
        {"", usiKeywords + "'' found.", gdUSI},
        {"byoyomi 1000 periods 3", usiKeywords + "'periods' found.", gdUSI},
        {"depth -1 foo", "Depth -1 is out of range."},
        {"depth 2147483648", "Depth 2147483648 is out of range."},
        {"mate 1073741824", "Mate -1 is out of range."},
        {"nodes -3", "Nodes -3 is out of range."},
        {"movetime 99999999999999999999", "Number 99999999999999999999 is out of range."},
    };
    for (const TCase& c : cases) {
        try {
            ParseGo(c.Parameters, c.Dialect);
            ADD_FAILURE() << "no error: " << c.Parameters;
        } catch (const EError& e) {
            EXPECT_EQ(e.what(), c.Message) << c.Parameters;
        }
    }
}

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
                              TCase {"FM -1 HUMAN", "FM", -1, otHuman, ""},
                              // "none": no title, an unknown Elo (polyglot sends both).
                              TCase {"none none computer Fairy-Stockfish 11.1", "", 0, otComputer, "Fairy-Stockfish 11.1"},
                              TCase {"GM NONE human Magnus", "GM", 0, otHuman, "Magnus"}}) {
        const TOpponent opponent = ParseUCIOpponent(test.Value);
        EXPECT_EQ(opponent.Title, test.Title) << test.Value;
        EXPECT_EQ(opponent.Elo, test.Elo) << test.Value;
        EXPECT_EQ(opponent.OpponentType, test.Type) << test.Value;
        EXPECT_EQ(opponent.Name, test.Name) << test.Value;
    }
    try {
        ParseUCIOpponent("GM 2500 robot Magnus");
        FAIL() << "no error";
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "Parse: 'computer' or 'human' expected but token 'robot' found.");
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
        EXPECT_EQ(ReadProtocolNumber(test.Text, index), test.Value) << test.Text;
        EXPECT_EQ(index, test.End) << test.Text;
    }
    std::size_t index = 0;
    EXPECT_THROW(ReadProtocolNumber("9223372036854775808", index), EArgumentOutOfRangeException);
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
