// The readers of marrow-perft --diff: other programs' divide lines and the command line. The
// walk itself runs end to end against test programs (tests/perft/PerftDiffTests.cmake).
#include "perft/uPerftDiff.h"

#include <gtest/gtest.h>

#include "perft/uPerftOtherProgram.h"
#include "support/uErrors.h"

namespace app {
// Runs one table of accepted and refused lines through the parser, then checks the reader of the
// total line, which must also refuse what does not fit.
TEST(ParseDivideLine, ReadsEveryEnginesFormAndNothingElse)
{
    struct TCase {
        const char* Line;
        const char* Move;  // nullptr: no divide line
        std::uint64_t Count;
    };
    // The colon is optional and blanks around the parts are skipped, but one word must stand
    // before the count and nothing after it: "20x" is refused, not read as 20, and "-1" does not
    // wrap to a huge unsigned count.
    const TCase cases[] = {
        {"e2e4: 20", "e2e4", 20},           // Stockfish, Fairy-Stockfish
        {"7g7f : 30", "7g7f", 30},          // YaneuraOu
        {"P@e4 1", "P@e4", 1},              // perftree
        {"  O-O:\t7  ", "O-O", 7},
        {"e2e4: 20x", nullptr, 0},
        {"e2e4: -1", nullptr, 0},
        {"Nodes searched: 20", nullptr, 0},  // two words before the colon
        {"info depth 1", nullptr, 0},
        {"e2e4:", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const auto line = ParseDivideLine(c.Line);
        // Must be an ASSERT: past it, a parsed line implies a non-null Move, so the comparisons
        // below never get the nullptr of a refused row.
        ASSERT_EQ(line.has_value(), c.Move != nullptr);
        if (line) {
            EXPECT_EQ(line->Move, c.Move);
            EXPECT_EQ(line->Count, c.Count);
        }
    }
    // The result is compared as an optional, so an empty one simply differs from the number and
    // fails the check without being dereferenced.
    EXPECT_EQ(ParseNodesSearched("Nodes searched: 197281"), 197281u);
    EXPECT_EQ(ParseNodesSearched("Nodes searched : 30"), 30u);
    EXPECT_EQ(ParseNodesSearched("Nodes searched: many"), std::nullopt);
    EXPECT_EQ(ParseNodesSearched("Nodes/second: 5"), std::nullopt);
}

TEST(ParsePerftDiffArguments, ReadsOptionsAndRefusesWhatItCannotUse)
{
    // The command with its own switches is one argument, so its "--x" is not taken for an option
    // here. --reverse takes no value, which leaves the "startpos" after it as the position.
    const TPerftDiffOptions options = ParsePerftDiffArguments(
        {"sf --x", "--protocol", "usi", "--variant", "shogi", "--variant-as", "x", "--depth", "6", "--moves", "7g7f 3c3d",
         "--timeout", "9", "--max-nodes", "1000", "--reverse", "startpos"});
    EXPECT_EQ(options.Command, "sf --x");
    EXPECT_EQ(options.Protocol, "usi");
    EXPECT_EQ(options.Variant, "shogi");
    EXPECT_EQ(options.VariantAs, "x");
    EXPECT_EQ(options.Depth, 6);
    EXPECT_EQ(options.Moves, "7g7f 3c3d");
    EXPECT_EQ(options.TimeoutSeconds, 9);
    EXPECT_EQ(options.MaxNodes, 1000u);
    EXPECT_TRUE(options.Reverse);
    EXPECT_EQ(options.Position, "startpos");

    struct TCase {
        std::vector<std::string> Arguments;
        const char*              Message;
    };
    // Two rows also fix which complaint wins: a trailing --depth reports its missing value, and
    // --fast is reported as unknown although "1" would also be one argument too many.
    const TCase cases[] = {
        {{"sf"}, "--diff takes a command and a position (or startpos), the position last."},
        {{"sf", "startpos", "extra"}, "--diff takes a command and a position (or startpos), the position last."},
        {{"sf", "--depth", "0", "startpos"}, "Option --depth: 0 is outside 1..64."},
        {{"sf", "--timeout", "soon", "startpos"}, "Option --timeout: 'soon' is not a number."},
        {{"sf", "--protocol", "xboard", "startpos"}, "Option --protocol: 'xboard' is none of uci, usi, perftree."},
        {{"sf", "startpos", "--depth"}, "Option --depth needs a value."},
        {{"sf", "--fast", "1", "startpos"}, "Unknown option --fast."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            ParsePerftDiffArguments(c.Arguments);
            // Non-fatal, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const EArgumentException& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}
}  // namespace app
