/*
 * Runs scores and bounds through UCIScoreToStr and compares the resulting UCI texts.
 */
#include "engine/analysis/uETypes.h"

#include <gtest/gtest.h>

namespace app {
namespace {
struct TScoreTextCase {
    std::int16_t Score;
    TScoreBound  Bound;
    const char*  Text;
};

// Beyond ±32000 a score is a mate in (32768 - |score|) / 2 moves, rounded down: 32762 gives 3,
// 32001 gives 383. The three outermost values have texts of their own.
constexpr TScoreTextCase cScoreTextCases[] = {
    {35, sbExact, "cp 35"},
    {-120, sbUpper, "cp -120 upperbound"},
    {32766, sbExact, "mate 1"},
    {32762, sbExact, "mate 3"},
    {-32765, sbExact, "mate -1"},
    {-32766, sbExact, "mate -1"},
    {32000, sbExact, "cp 32000"},
    {-32000, sbLower, "cp -32000 lowerbound"},
    {32001, sbExact, "mate 383"},
    {-32001, sbExact, "mate -383"},
    {-32768, sbLower, "none lowerbound"},
    {-32767, sbExact, "\u2013inf"},
    {32767, sbUpper, "+inf upperbound"},
    {0, sbNone, "cp 0"},
};
}  // namespace

TEST(TScoreBound, UCIScoreTexts)
{
    for (const TScoreTextCase& c : cScoreTextCases) {
        SCOPED_TRACE(c.Score);
        EXPECT_EQ(UCIScoreToStr(c.Score, c.Bound), c.Text);
    }
}
}  // namespace app
