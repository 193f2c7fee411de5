#pragma once

#include <cstdint>
#include <string>

#include "game/uMoveGenerator.h"

namespace app {
// Score and result types shared by the engine, the search limits and the protocol outputs.

// Scores are centipawns from the side to move's view, with reserved extremes.
// cNoScore (−32768, no score at all) comes with the move generator, whose score it starts as.
constexpr std::int16_t cInfiniteScore  = 32767;   // plus infinity; its negation is minus infinity
constexpr std::int16_t cMateInOneScore = 32766;   // mate in one move; each further move costs 2
constexpr std::int16_t cMaxNormalScore = 32000;   // a magnitude above this is a mate score

enum TScoreBound : std::uint8_t { sbNone, sbExact, sbLower, sbUpper };

// Why a variation ended.
enum TVariationCut : std::uint8_t {
    vcNone,
    vcGameFinished,
    vcSpecific,
    vcAlpha,
    vcBeta,
    vcLimit,
    vcCalm,
    vcDepth,
    vcSelectivity,
    vcFutility,
    vcMaxDepth,
    vcHashAlpha,
    vcHashBeta,
    vcMovesRule,
    vcRepetition
};

// The score text of UCI and of the console: "cp 35", "mate 3", "mate -1", "none", "–inf",
// "+inf", followed by " lowerbound" or " upperbound" unless the bound is exact or none.
std::string UCIScoreToStr(std::int16_t AScore, TScoreBound AScoreBound);
}  // namespace app
