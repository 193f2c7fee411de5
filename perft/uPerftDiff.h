#pragma once

// marrow-perft --diff: walks the perft tree of a position against another program's divide
// counts and names the first position whose move list differs. At each step both sides count
// every move's subtree; the walk descends into the first move whose counts differ, one ply
// shallower, until a move list differs (or a count at depth 1 does). Move texts are matched in
// the game's notation with every accepted form (e1g1 / e1h1 / O-O, P@e4 / P*5e), so the other
// program's own forms are no difference; a text that is no move text of the game at all is a
// notation mismatch and stops the walk. Belongs to one thread.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {
struct TPerftDiffOptions {
    std::string   Command;
    std::string   Protocol;  // "uci", "usi", "perftree" or empty: detected
    std::string   Variant = "chess";
    std::string   VariantAs;  // the other side's name of the game, when the rules differ
    int           Depth   = 5;
    std::string   Moves;      // played from Position before the walk starts
    double        TimeoutSeconds = 60;
    std::uint64_t MaxNodes       = 0;  // 0: no limit
    bool          Reverse        = false;  // the other program is the reference
    std::string   Position       = "startpos";
};

// The exit codes of the walk.
enum TPerftDiffResult { pdSame = 0, pdDifferent = 1, pdFailed = 2 };

// Reads the arguments after "--diff" (COMMAND, options, POSITION last); raises
// EArgumentException with the reason.
TPerftDiffOptions ParsePerftDiffArguments(const std::vector<std::string>& AArguments);

constexpr const char* cPerftDiffUsage =
    "usage: marrow-perft --diff COMMAND [--protocol uci|usi|perftree] [--variant NAME] [--variant-as NAME]\n"
    "                    [--depth N] [--moves \"M1 M2 ...\"] [--timeout S] [--max-nodes N] [--reverse] POSITION\n"
    "  COMMAND   the other program's command line, one argument (split as a shell would, run without one)\n"
    "  POSITION  a position string as the suites write it, or startpos; --depth defaults to 5, --timeout to 60 s\n"
    "  exit 0: the counts agree; 1: a difference was found and named; 2: the comparison could not run";

// marrow-perft --diff: AArguments are those after "--diff". Returns the exit code.
int PerftDiffMain(const std::vector<std::string>& AArguments, std::ostream& AOutput, std::ostream& AErrors);

// Runs the walk: the report goes to AOutput, the reason it could not run to AErrors.
TPerftDiffResult RunPerftDiff(const TPerftDiffOptions& AOptions, std::ostream& AOutput, std::ostream& AErrors);
}  // namespace app
