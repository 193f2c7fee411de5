/*
 * Handles the end-of-game line by checking its result word and then dropping a best move still
 * held back.
 */
#include "protocols/usi/uUSICommands.h"

#include "engine/uInternalEngine.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "support/uErrors.h"
#include "support/uVyParser.h"

namespace app {
TGameOverCommand::TGameOverCommand(TUCIEngineOutput& AOutput)
    : TEngineCommand("TGameOverCommand"), FOutput(AOutput)
{
    SetDescription("Tells the engine that the game has ended and how: win, lose or draw.");
}

void TGameOverCommand::Execute(const std::string& AParameters)
{
    TEngineCommand::Execute(AParameters);
    std::size_t       index  = 0;
    const std::string result = ReadWord(AParameters, index);
    // An empty or differently spelled word, such as Win, throws before the discard, so a held move
    // stays held.
    if (result != "win" && result != "lose" && result != "draw")
        throw EParseError({"win", "lose", "draw"}, result);
    FOutput.DiscardBestMove();
}
}  // namespace app
