/*
 * Adapts the UCI output to USI by replacing two best-move texts and writing mate scores in plies.
 */
#include "protocols/usi/uUSIEngineOutput.h"

#include "engine/analysis/uETypes.h"

namespace app {
TUSIEngineOutput::TUSIEngineOutput()
{
    SetNoBestMoveStr("resign");
    SetClaimWinStr("win");
}

std::string TUSIEngineOutput::ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const
{
    return USIScoreToStr(AScore, AScoreBound);
}

std::string USIScoreToStr(std::int16_t AScore, TScoreBound AScoreBound)
{
    const int score = AScore;
    // Only the mate distances differ from UCI; every other text is UCI's.
    const bool mate = score > -cInfiniteScore && score < cInfiniteScore
                   && (score < -cMaxNormalScore || score > cMaxNormalScore);
    // Normal scores and exactly plus or minus cInfiniteScore end here.
    if (!mate)
        return UCIScoreToStr(AScore, AScoreBound);
    // The gap to cInfiniteScore is the distance: cInfiniteScore - 5 gives "mate 5", and
    // -cInfiniteScore + 4 gives "mate -4".
    std::string text = score < 0 ? "mate -" + std::to_string(score + cInfiniteScore)
                                 : "mate " + std::to_string(cInfiniteScore - score);
    if (AScoreBound == sbLower)
        text += " lowerbound";
    else if (AScoreBound == sbUpper)
        text += " upperbound";
    return text;
}
}  // namespace app
