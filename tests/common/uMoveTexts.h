#pragma once

// The moves a generator lists for its position, written by that position, in list order: the
// form in which tests compare move lists with the texts a GUI would see.

#include <string>
#include <vector>

#include "game/uMoveGenerator.h"
#include "game/uMoveList.h"
#include "game/uPosition.h"

namespace app::test {
inline std::vector<std::string> MoveTextList(TMoveGenerator& AGenerator)
{
    TMoveListScope           scope(AGenerator);
    std::vector<std::string> texts;
    for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
        texts.push_back(AGenerator.Position()->MoveToString(*move));
    return texts;
}

// The same texts separated by blanks.
inline std::string MoveTexts(TMoveGenerator& AGenerator)
{
    std::string result;
    for (const std::string& text : MoveTextList(AGenerator))
        result += (result.empty() ? "" : " ") + text;
    return result;
}
}  // namespace app::test
