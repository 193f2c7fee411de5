#include "protocols/winboard/uXBoardCommand.h"

#include "engine/uConsoleEngine.h"
#include "engine/uInternalEngine.h"
#include "protocols/winboard/uWinBoardEngineOutput.h"
#include "protocols/winboard/uWinBoardProtocol.h"
#include "variants/uGameVariant.h"

namespace app {
TMoveNotation WinBoardMoveNotation(const TGameVariant& AVariant)
{
    return AVariant.Chess960Castling() ? mnUCIChess960 : mnWinBoard;
}

TXBoardCommand::TXBoardCommand() : TProtocolCommand("TXBoardCommand") { SetDescription("Use the WinBoard interface."); }

void TXBoardCommand::ExecuteNoParam()
{
    TConsoleEngine&  console = *ConsoleEngine();
    TInternalEngine& engine  = *console.InternalEngine();
    engine.SetMoveNotationChooser(WinBoardMoveNotation);
    auto output = std::make_unique<TWinBoardEngineOutput>();
    output->SetAnalysisInfo(engine.AnalysisInfo());
    console.SetEngineOutput(std::move(output));
    console.SetProtocol(std::make_unique<TWinBoardProtocol>());
}
}  // namespace app
