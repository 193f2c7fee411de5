#include "protocols/usi/uUSIProtocol.h"

#include <algorithm>

#include "engine/uInternalEngine.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/usi/uUSICommands.h"
#include "protocols/usi/uUSIEngineOutput.h"

namespace app {
std::string BlankFreeName(const std::string& AName)
{
    std::string name = AName;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

TUSIProtocol::TUSIProtocol(TUSIEngineOutput& AOutput) : TUCIProtocol(AOutput)
{
    SetInitializationReply("usiok");
}

void TUSIProtocol::Initialize()
{
    // The names change for the rest of the run: setoption then knows only these.
    for (TComboArgument* display : {&ShowCurrentMoveArgument(), &ShowSelectiveDepthArgument()})
        display->SetShortcut(BlankFreeName(display->Shortcut()));
    TArguments& options = InternalEngine()->Options();
    for (std::size_t i = 0; i < options.DefinedCount(); ++i)
        options.Get(i)->SetShortcut(BlankFreeName(options.Get(i)->Shortcut()));
    inherited::Initialize();
    NewGameCommand()->SetShortcut("usinewgame");
    // GUIs that speak both dialects (and UCI-minded scripts) name the game as UCI does.
    SetOptionCommand()->AddAlias("UCI_Variant", "USI_Variant");
    // USI GUIs send these two before every game, declared or not: the engine has no search
    // hash, and it answers go ponder whatever USI_Ponder says, so they change nothing.
    SetOptionCommand()->AddIgnored("USI_Hash");
    SetOptionCommand()->AddIgnored("USI_Ponder");
    AddCommand(std::make_unique<TGameOverCommand>(Output()));
}
}  // namespace app
