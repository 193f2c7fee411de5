/*
 * Switches the running console engine to USI. ExecuteNoParam adds the variant option, builds the
 * output and the protocol bound to it, hands both to the console and finally selects the first
 * game. Later changes of the option select another game through its handler.
 */
#include "protocols/usi/uUSICommand.h"

#include "protocols/uConsoleEngine.h"
#include "protocols/usi/uUSIEngineOutput.h"
#include "protocols/usi/uUSIProtocol.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// The games a USI GUI may choose, in the order lishogi's clients and Fairy-Stockfish list them.
const char* const cUSIVariants[] = {"shogi", "minishogi", "dobutsushogi"};
}  // namespace

TMoveNotation USIMoveNotation(const TGameVariant&) { return mnUSI; }

TUSICommand::TUSICommand() : TProtocolCommand("TUSICommand")
{
    SetDescription("Use the USI (universal shogi interface).");
}

void TUSICommand::AddOptions(TInternalEngine& AEngine)
{
    FUSI_Variant.SetShortcut("USI_Variant");
    FUSI_Variant.SetDescription("");
    for (const char* name : cUSIVariants)
        FUSI_Variant.AddCaption(name);
    FUSI_Variant.SetDefaultValue(0);
    FUSI_Variant.SetValue(0);
    // The captions come from the same array, so the value indexes it: 2 selects dobutsushogi.
    FUSI_Variant.SetOnChange([this, &AEngine](TCustomArgument*) {
        const auto index = static_cast<std::size_t>(FUSI_Variant.Value());
        AEngine.SetGameVariant(GameVariants().FindByName(cUSIVariants[index]));
    });
    AEngine.Options().Add(&FUSI_Variant);
}

void TUSICommand::ExecuteNoParam()
{
    TConsoleEngine&  console = *ConsoleEngine();
    TInternalEngine& engine  = *console.InternalEngine();
    AddOptions(engine);
    engine.SetMoveNotationChooser(USIMoveNotation);
    auto output = std::make_unique<TUSIEngineOutput>();
    output->SetAnalysisInfo(engine.AnalysisInfo());
    // The protocol keeps a reference to the output, so it is built before the pointer is moved
    // away; the object itself stays where it is.
    auto protocol = std::make_unique<TUSIProtocol>(*output);
    console.SetEngineOutput(std::move(output));
    console.SetProtocol(std::move(protocol));
    engine.SetGameVariant(GameVariants().FindByName(cUSIVariants[0]));
}
}  // namespace app
