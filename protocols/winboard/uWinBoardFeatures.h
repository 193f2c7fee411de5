#pragma once

#include <string>
#include <vector>

namespace app {
class TCustomArgument;
class TEngineOutput;
class TGameVariant;

// The feature list that answers protover: name and value pairs in the order added (duplicates
// allowed, as "done" comes twice), written one "feature name=value" line each.
class TWinBoardFeatures {
public:
    struct TStringPair {
        std::string Name;
        std::string Value;
    };

    void Add(const std::string& AName, bool AValue);
    // The value goes out in double quotes.
    void Add(const std::string& AName, const std::string& AValue);
    // Inside one write bracket.
    void ExportToEngineOutput(TEngineOutput& AOutput) const;

    const std::vector<TStringPair>& Pairs() const { return FPairs; }

private:
    std::vector<TStringPair> FPairs;
};

// The text of an "option" feature: "Name -spin 0 -10 10", "Name -check 1", "Name -combo a ///b c"…
// Raises ENotSupportedException "Argument." for an option of no declarable kind.
std::string WinBoardOptionFeature(const TCustomArgument& AOption);

// The name xboard knows a game by ("normal", "fischerandom"), else the registry's name in lower
// case, as xboard and other engines write engine-defined variants.
std::string WinBoardVariantName(const TGameVariant& AVariant);
// Whether xboard has rules of its own for the game; for the others the engine describes the board
// with a setup command.
bool        XBoardKnowsVariant(const TGameVariant& AVariant);
// The start position of xboard's rules for the game where it differs from ours, else the empty
// text: xboard's giveaway (ICC wild 26) keeps the castling rights that ours starts without.
std::string XBoardStartPosition(const TGameVariant& AVariant);
// "setup (PNBRQKpnbrqk) 8x8+0_fairy <FEN>": the board and start position of a chess game xboard
// has no rules for, so that it plays it as an engine-defined variant.
std::string WinBoardSetupCommand(const std::string& AStartFEN);
// The lines that describe a game xboard has no rules for: the setup command and, for the small
// shogi games, one "piece" line per piece with its moves, as xboard cannot know how a piece of
// an engine-defined shogi moves.
std::vector<std::string> WinBoardSetupLines(TGameVariant& AVariant);
}  // namespace app
