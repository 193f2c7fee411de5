#pragma once

#include <string>
#include <vector>

namespace app {
class TCustomArgument;
class TEngineOutput;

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
}  // namespace app
