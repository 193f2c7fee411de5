#include "perft/uPerftUnits.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "perft/uPerftUnitMerge.h"

namespace app {
namespace {
// The result file that gives every unit of the unit file the same count.
std::string ResultsOfEveryUnit(const std::string& AUnits, const std::string& ACount)
{
    std::istringstream units(AUnits);
    std::string        line;
    std::string        results;
    while (std::getline(units, line))
        if (!line.empty() && line[0] != '#')
            results += line.substr(0, line.find(' ')) + " " + ACount + "\n";
    return results;
}

struct TMerged {
    int         ExitCode = 0;
    std::string Output;
};

TMerged Merge(const std::string& AUnits, const std::string& AResults)
{
    std::istringstream units(AUnits);
    std::istringstream results(AResults);
    std::ostringstream output;
    std::ostringstream errors;
    TPerftProgress     quiet(false);
    TMerged            merged;
    merged.ExitCode = MergePerftUnits({"units", &units, -1}, {{"results", &results, -1}}, output, errors, quiet);
    merged.Output   = output.str();
    return merged;
}

std::string ChessUnits(int ADepth, int AAt)
{
    TPerftSplit split;
    split.Depth = ADepth;
    split.At    = AAt;
    std::ostringstream units;
    TPerftProgress     quiet(false);
    SplitPerft(split, units, quiet);
    return units.str();
}
}  // namespace

TEST(TPerftUnits, WritesAndReadsTotalsOverAll128Bits)
{
    const std::vector<std::string> exact = {"0", "18446744073709551615", "18446744073709551616",
                                            "340282366920938463463374607431768211455"};
    for (const std::string& text : exact) {
        TPerftTotal value = 0;
        ASSERT_TRUE(ParsePerftTotal(text, value)) << text;
        EXPECT_EQ(PerftTotalToString(value), text);
    }
    const std::vector<std::string> refused = {"340282366920938463463374607431768211456", "", "12a", "-1", " 1"};
    for (const std::string& text : refused) {
        TPerftTotal value = 7;
        EXPECT_FALSE(ParsePerftTotal(text, value)) << text;
    }
}

// Depth 3 split at ply 3: 8,902 paths to 5,362 units, so units reached on several paths carry
// products past 2^64 when each counts 2^64 − 1.
TEST(TPerftUnits, SumsProductsPast64BitsExactly)
{
    const std::string units  = ChessUnits(3, 3);
    const TMerged     merged = Merge(units, ResultsOfEveryUnit(units, "18446744073709551615"));
    ASSERT_EQ(merged.ExitCode, 0);
    EXPECT_NE(merged.Output.find("\ng1f3: 8116567392432202710600\n"), std::string::npos) << merged.Output;
    EXPECT_NE(merged.Output.find("\nTotal: 164212915744162428476730\n"), std::string::npos) << merged.Output;
}

TEST(TPerftUnits, RefusesATotalPast128Bits)
{
    const std::string units = ChessUnits(2, 2);
    try {
        Merge(units, ResultsOfEveryUnit(units, "170141183460469231731687303715884105728"));  // 2^127
        FAIL() << "no error";
    } catch (const EPerftUnitsInput& error) {
        EXPECT_STREQ(error.what(), "The total passes what 128 bits can hold; no total.");
    }
}

// The ids do not depend on the order of the units: the same split gives the same unit file, a
// split of other depths another fingerprint.
TEST(TPerftUnits, GivesStableIdsWithTheSplitsFingerprint)
{
    const std::string first = ChessUnits(4, 3);
    EXPECT_EQ(ChessUnits(4, 3), first);
    const std::string other = ChessUnits(5, 3);
    const auto        id    = [](const std::string& AUnits) { return AUnits.substr(AUnits.find("\n", AUnits.find("# roots")) + 1, 33); };
    EXPECT_EQ(id(first).substr(16), id(other).substr(16));  // the same position
    EXPECT_NE(id(first).substr(0, 16), id(other).substr(0, 16));
}
}  // namespace app
