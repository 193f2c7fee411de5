/*
 * Turns the running console engine into a WinBoard engine: it sets how moves are written, then
 * builds the output and the protocol and hands both to the console engine.
 */
#include "protocols/winboard/uXBoardCommand.h"

#include "engine/uInternalEngine.h"
#include "protocols/uConsoleEngine.h"
#include "protocols/winboard/uWinBoardEngineOutput.h"
#include "protocols/winboard/uWinBoardProtocol.h"
#include "variants/uGameVariant.h"

namespace app {
TMoveNotation WinBoardMoveNotation(const TGameVariant& AVariant)
{
    // xboard writes castling from shuffled back ranks "O-O" / "O-O-O".
    return AVariant.ShuffledCastling() ? mnWinBoardCastleTexts : mnWinBoard;
}

TXBoardCommand::TXBoardCommand() : TProtocolCommand("TXBoardCommand") { SetDescription("Use the WinBoard interface."); }

void TXBoardCommand::ExecuteNoParam()
{
    TConsoleEngine&  console = *ConsoleEngine();
    TInternalEngine& engine  = *console.InternalEngine();
    engine.SetMoveNotationChooser(WinBoardMoveNotation);
    auto output = std::make_unique<TWinBoardEngineOutput>();
    output->SetAnalysisInfo(engine.AnalysisInfo());
    // The protocol keeps a reference to the output, so the output must exist first. Moving the
    // unique_ptr below passes on ownership but leaves the object where it is, so the reference
    // stays valid.
    auto protocol = std::make_unique<TWinBoardProtocol>(*output);
    console.SetEngineOutput(std::move(output));
    console.SetProtocol(std::move(protocol));
}
}  // namespace app
