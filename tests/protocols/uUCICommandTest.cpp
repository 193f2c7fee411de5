/*
 * Checks the text side of the protocols: go parameters, opponents and numbers on the way in,
 * option lines on the way out. ParseGo returns a request with the limits, the words it dropped and
 * a mate search flag; the tests turn the limits into one line of text, so that a wrong field shows
 * up at once. Input it cannot use is reported in the dropped list instead of being thrown, and the
 * rest still counts. The opponent and number readers do throw.
 */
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
    // Works for any optional number. A limit of 0 prints as 0 and thus differs from one that is
    // unset.
    auto optional = [](const auto& AValue) { return AValue ? std::to_string(*AValue) : std::string("-"); };
    std::string text = "time " + std::to_string(ALimits.Time[0]) + "/" + std::to_string(ALimits.Time[1]) + " inc "
                     + std::to_string(ALimits.Increment[0]) + "/" + std::to_string(ALimits.Increment[1]) + " togo "
                     + std::to_string(ALimits.MovesToGo) + " movetime " + optional(ALimits.MoveTime) + " depth "
                     + optional(ALimits.Depth) + " mate " + optional(ALimits.Mate) + " nodes " + optional(ALimits.Nodes)
                     + (ALimits.Infinite ? " infinite" : "") + (ALimits.Ponder ? " ponder" : "")
                     + (ALimits.Byoyomi ? " byoyomi " + std::to_string(*ALimits.Byoyomi) : "")
                     + (ALimits.Period ? " period" : "");
    // A list that is present but empty prints the bare word, so it can be told from a missing
    // list.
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
    // Dialect has a default and comes last, so only the USI rows need to name it.
    struct TCase {
        const char* Parameters;
        const char* Limits;
        TGoDialect  Dialect = gdUCI;
    };
    // Clocks are capped at 900000 while increments are not: 2147483647 is cut for wtime but kept
    // for winc. Negative clocks pass unchanged, as SearchLevels raises them to 0 later. Of two
    // fixed limits the later one wins, so "depth 5 movetime 1000" keeps only the move time. Tabs
    // and repeated blanks separate words like a single blank.
    const TCase cases[] = {
        {"wtime 1000 btime 5000 winc 10 binc 20 movestogo 7",
         "time 1000/5000 inc 10/20 togo 7 movetime - depth - mate - nodes -"},
        {"wtime 2147483647 btime 2147483647 winc 2147483647", "time 900000/900000 inc 2147483647/0 togo 0 movetime - depth - mate - nodes -"},
        {"wtime -500 btime 0", "time -500/0 inc 0/0 togo 0 movetime - depth - mate - nodes -"},
        {"depth 5 movetime 1000", "time 0/0 inc 0/0 togo 0 movetime 1000 depth - mate - nodes -"},
        {"movetime 1000 depth 5", "time 0/0 inc 0/0 togo 0 movetime - depth 5 mate - nodes -"},
        {"  mate   3  ", "time 0/0 inc 0/0 togo 0 movetime - depth - mate 3 nodes -"},
        {"nodes 100 infinite ponder wtime 5", "time 5/0 inc 0/0 togo 0 movetime - depth - mate - nodes 100 infinite ponder"},
        {"ponder\twtime 5\t\tbtime 6", "time 5/6 inc 0/0 togo 0 movetime - depth - mate - nodes - ponder"},
        {"infinite searchmoves e2e4 D2D4", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite searchmoves e2e4 D2D4"},
        // Nothing that ends the search: it runs until stop.
        {"", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite"},
        {"searchmoves", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite searchmoves"},
        {"ponder movestogo 3", "time 0/0 inc 0/0 togo 3 movetime - depth - mate - nodes - infinite ponder"},
        // Nothing after searchmoves is a keyword.
        {"depth 1 searchmoves a1a2  movetime 3", "time 0/0 inc 0/0 togo 0 movetime - depth 1 mate - nodes - searchmoves a1a2 movetime 3"},
        // USI: Black (sente) moves first, so its clock is the first player's.
        {"btime 1000 wtime 5000 binc 10 winc 20 byoyomi 3000",
         "time 1000/5000 inc 10/20 togo 0 movetime - depth - mate - nodes - byoyomi 3000", gdUSI},
        {"wtime 2147483647 byoyomi -5 infinite",
         "time 0/900000 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite byoyomi -5", gdUSI},
    };
    for (const TCase& c : cases) {
        const TGoRequest request = ParseGo(c.Parameters, c.Dialect);
        EXPECT_EQ(Describe(request.Limits), c.Limits) << c.Parameters;
        // All rows of this table are fully usable, so nothing may be dropped.
        EXPECT_EQ(request.Dropped, std::vector<std::string>()) << c.Parameters;
        // Holds for "mate 3" as well: in UCI that is a limit in moves, not a mate search.
        EXPECT_FALSE(request.MateSearch) << c.Parameters;
    }
}

TEST(TGoCommand, DropsWhatItCannotUseAndSearchesWithTheRest)
{
    // The start of the message for an unknown word, the same up to the token found. The USI list
    // names Black's clock first and ends with byoyomi, so each dialect needs its own text.
    const std::string keywords = "Parse: 'searchmoves', 'ponder', 'infinite', 'depth', 'mate', 'movetime', 'nodes', "
                                 "'movestogo', 'wtime', 'btime', 'winc' or 'binc' expected but token ";
    const std::string usiKeywords = "Parse: 'searchmoves', 'ponder', 'infinite', 'depth', 'mate', 'movetime', 'nodes', "
                                    "'movestogo', 'btime', 'wtime', 'binc', 'winc' or 'byoyomi' expected but token ";
    // What is left when no word could be used. The search then has no limit, so it counts as
    // infinite.
    const std::string bare = "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite";
    struct TCase {
        const char*              Parameters;
        std::string              Limits;
        std::vector<std::string> Dropped;
        TGoDialect               Dialect = gdUCI;
    };
    // An unknown word is dropped alone and the next one is read afresh, so "perftx 3" gives two
    // entries. A known word with a bad number is dropped together with it, as one entry. Depth
    // 2147483648 is one more than a signed 32-bit number holds; mate 1073741824 reaches that same
    // value once doubled into plies. The 20-digit move time does not even fit 64 bits, so its
    // message comes from the number reader and speaks of "Number". Of a repeated move the first
    // mention stays.
    const TCase cases[] = {
        {"foo", bare, {keywords + "'foo' found. Ignored: foo."}},
        {"perftx 3", bare, {keywords + "'perftx' found. Ignored: perftx.", keywords + "'3' found. Ignored: 3."}},
        {"depth 5 byoyomi 1000", "time 0/0 inc 0/0 togo 0 movetime - depth 5 mate - nodes -",
         {keywords + "'byoyomi' found. Ignored: byoyomi.", keywords + "'1000' found. Ignored: 1000."}},
        {"byoyomi 1000 periods 3", "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - byoyomi 1000",
         {usiKeywords + "'periods' found. Ignored: periods.", usiKeywords + "'3' found. Ignored: 3."}, gdUSI},
        {"depth -1", bare, {"Depth -1 is out of range. Ignored: depth -1."}},
        {"depth 2147483648 movetime 5", "time 0/0 inc 0/0 togo 0 movetime 5 depth - mate - nodes -",
         {"Depth 2147483648 is out of range. Ignored: depth 2147483648."}},
        {"mate 1073741824", bare, {"Mate 1073741824 is out of range. Ignored: mate 1073741824."}},
        {"nodes -3 wtime 7", "time 7/0 inc 0/0 togo 0 movetime - depth - mate - nodes -",
         {"Nodes -3 is out of range. Ignored: nodes -3."}},
        {"movetime 99999999999999999999", bare,
         {"Number 99999999999999999999 is out of range. Ignored: movetime 99999999999999999999."}},
        // A limit without its number: the word after it is read as a word again.
        {"depth infinite", bare, {"Parse: 'number' expected but token 'infinite' found. Ignored: depth."}},
        {"wtime", bare, {"Parse: 'number' expected but token '' found. Ignored: wtime."}},
        {"searchmoves e2e4 d2d4 e2e4",
         "time 0/0 inc 0/0 togo 0 movetime - depth - mate - nodes - infinite searchmoves e2e4 d2d4",
         {"Move 'e2e4' is named twice. Ignored: e2e4."}},
    };
    for (const TCase& c : cases) {
        const TGoRequest request = ParseGo(c.Parameters, c.Dialect);
        EXPECT_EQ(Describe(request.Limits), c.Limits) << c.Parameters;
        // Compares the wording and the order of the dropped entries, not just their count.
        EXPECT_EQ(request.Dropped, c.Dropped) << c.Parameters;
    }
}

TEST(TGoCommand, USIMateIsAMateSearchWithItsTime)
{
    // In USI the word after mate is a time, "infinite" or nothing. None of these may end up in
    // Limits.Mate, where 1000 would mean a mate in 1000 moves.
    for (const char* parameters : {"mate 1000", "mate infinite", "mate", "btime 5 mate infinite"}) {
        const TGoRequest request = ParseGo(parameters, gdUSI);
        EXPECT_TRUE(request.MateSearch) << parameters;
        EXPECT_EQ(request.Dropped, std::vector<std::string>()) << parameters;
        EXPECT_FALSE(request.Limits.Mate) << parameters;
    }
    // The same keyword in UCI gives a number of moves and leaves the flag unset.
    EXPECT_FALSE(ParseGo("mate 3", gdUCI).MateSearch);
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
    // The Elo may be missing, which gives 0, and its signs are combined: the two minuses in
    // "--+2400" cancel out, while -1 stays negative. The type is read in any case, a tab works as
    // a separator, and the name is all the rest with its blanks, or empty.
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
        // The type is the one word that cannot be left out or replaced, so an unknown one is an
        // error.
        ParseUCIOpponent("GM 2500 robot Magnus");
        FAIL() << "no error";
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "Parse: 'computer' or 'human' expected but token 'robot' found.");
    }
}

TEST(TUCICommand, NumbersAreReadWithTheirSigns)
{
    // End is the index after the call: just behind the last digit, or unchanged if there was no
    // number.
    struct TCase {
        std::string  Text;
        std::int64_t Value;
        std::size_t  End;
    };
    // Each minus turns the sign and a plus does nothing, so "-+-7" is 7. Without a digit the
    // result is 0 and the index stays at the start, even if blanks and a sign came first as in "
    // -". The index is therefore what tells a missing number from a real 0.
    for (const TCase& test : {TCase {" 42 x", 42, 3}, TCase {"-+-7", 7, 4}, TCase {"--1", 1, 3}, TCase {"x1", 0, 0},
                              TCase {"  -", 0, 0}, TCase {"9223372036854775807", INT64_MAX, 19}}) {
        std::size_t index = 0;
        EXPECT_EQ(ReadProtocolNumber(test.Text, index), test.Value) << test.Text;
        EXPECT_EQ(index, test.End) << test.Text;
    }
    std::size_t index = 0;
    // One more than the largest 64-bit value. It must throw rather than wrap around to a negative
    // number.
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
    // The default is an index counted from 0, so 1 selects the second caption, B.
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
    // The casts give all entries one type; a braced list of different pointer types would not
    // compile here.
    for (const TCustomArgument* option : {static_cast<const TCustomArgument*>(&combo), static_cast<const TCustomArgument*>(&text),
                                          static_cast<const TCustomArgument*>(&check), static_cast<const TCustomArgument*>(&button),
                                          static_cast<const TCustomArgument*>(&spin)})
        output.WriteOption(option);
    // The lines come in the order of the loop. A text without a default ends after the word
    // "default", and a button has no default at all.
    EXPECT_EQ(capture.Output(), "option name Style type combo default B var A var B\n"
                                "option name Name type string default\n"
                                "option name Ponder type check default true\n"
                                "option name Clear type button\n"
                                "option name Level type spin default 2 min -5 max 5\n");
    // A plain number has no matching UCI option type, so writing it is refused.
    TNumericArgument plain;
    try {
        output.WriteOption(&plain);
        FAIL() << "no error";
    } catch (const ENotSupportedException& e) {
        EXPECT_STREQ(e.what(), "Argument.");
    }
    // A null pointer is answered with the same kind of error instead of being followed.
    EXPECT_THROW(output.WriteOption(nullptr), ENotSupportedException);
}
}  // namespace app
