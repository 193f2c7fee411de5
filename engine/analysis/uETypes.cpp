/*
 * Formats a score by sorting it into the normal range, a reserved extreme or a mate distance, then
 * appends the bound.
 */
#include "engine/analysis/uETypes.h"

namespace app {
std::string UCIScoreToStr(std::int16_t AScore, TScoreBound AScoreBound)
{
    const int   score = AScore;
    std::string text;
    // The reserved values must be caught before the mate formulas. There, 32762 gives (32766 −
    // 32762) div 2 + 1, "mate 3".
    if (score >= -cMaxNormalScore && score <= cMaxNormalScore)
        text = "cp " + std::to_string(score);
    else if (score == cNoScore)
        text = "none";
    else if (score == -cInfiniteScore)
        text = "\u2013inf";
    else if (score == cInfiniteScore)
        text = "+inf";
    else if (score < 0)
        text = "mate -" + std::to_string((score + cMateInOneScore) / 2 + 1);
    else
        text = "mate " + std::to_string((cMateInOneScore - score) / 2 + 1);
    switch (AScoreBound) {
    case sbLower:
        text += " lowerbound";
        break;
    case sbUpper:
        text += " upperbound";
        break;
    case sbNone:
    case sbExact:
        break;
    }
    return text;
}
}  // namespace app
