/*
 * Runs a UCI session from handshake to end. The constructor ties two display options to flags of
 * the output; Initialize then registers options and commands and writes the id lines, the option
 * lines and the closing reply, in that order. A derived dialect supplies GoDialect and the reply
 * text, renames options before calling Initialize and adjusts the kept commands after it.
 * EndOfInput and Finish both flush a best move still held back.
 */
#include "protocols/uci/uUCIProtocol.h"

#include "engine/uInternalEngine.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "protocols/uci/uUCIFaults.h"
#include "support/uErrors.h"
#include "support/uProjectInfo.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
void PrepareDisplayOption(TComboArgument& AOption, const std::string& AName)
{
    AOption.SetShortcut(AName);
    AOption.SetDescription("");
    // The position of a caption is the option's value (0, 1, 2), which the change handlers compare
    // against.
    for (const char* caption : {"Every second", "On change", "Disabled"})
        AOption.AddCaption(caption);
    AOption.SetDefaultValue(0);
    AOption.SetValue(0);
}
}  // namespace

TUCIProtocol::TUCIProtocol(TUCIEngineOutput& AOutput) : FOutput(AOutput)
{
    PrepareDisplayOption(FShowCurrentMoveArgument, "Show Current Move");
    // Value 2 (Disabled) fails both comparisons, so both flags go off.
    FShowCurrentMoveArgument.SetOnChange([this](TCustomArgument*) {
        FOutput.SetShowCurrentMoveEverySecond(FShowCurrentMoveArgument.Value() == 0);
        FOutput.SetShowCurrentMoveOnChange(FShowCurrentMoveArgument.Value() == 1);
    });
    PrepareDisplayOption(FShowSelectiveDepthArgument, "Show Selective Depth");
    FShowSelectiveDepthArgument.SetOnChange([this](TCustomArgument*) {
        FOutput.SetShowSelectiveDepthEverySecond(FShowSelectiveDepthArgument.Value() == 0);
        FOutput.SetShowSelectiveDepthOnChange(FShowSelectiveDepthArgument.Value() == 1);
    });
}

void TUCIProtocol::Initialize()
{
    inherited::Initialize();
    TInternalEngine& engine = *InternalEngine();
    // GoDialect is virtual, so it is asked here and not in the constructor, where a derived
    // override would not be reached yet.
    OfferUCIFaults(engine, GoDialect() == gdUSI);
    engine.Options().Add(&FShowCurrentMoveArgument);
    // Set by hand: value 0 was assigned before the change handler was installed, so the handler
    // never saw it.
    FOutput.SetShowCurrentMoveEverySecond(true);
    engine.Options().Add(&FShowSelectiveDepthArgument);
    FOutput.SetShowSelectiveDepthEverySecond(true);

    AddCommand(std::make_unique<TIsReadyCommand>(FOutput));
    FSetOptionCommand = AddCommand(std::make_unique<TSetOptionCommand>());
    auto newGame = std::make_unique<TNewGameCommand>(FOutput);
    newGame->SetShortcut("UciNewGame");
    FNewGameCommand = AddCommand(std::move(newGame));
    AddCommand(std::make_unique<TPositionCommand>(FOutput));
    AddCommand(std::make_unique<TGoCommand>(FOutput, GoDialect()));
    AddCommand(std::make_unique<TStopCommand>(FOutput));
    AddCommand(std::make_unique<TPonderHitCommand>(FOutput));

    TWriteBracket bracket(FOutput);
    FOutput.Write("id name ", ccKeyword);
    FOutput.WriteLine(ProductName() + " " + ProductVersion(), ccValue);
    FOutput.Write("id author ", ccKeyword);
    // The version information names no author yet; the company stands for it, as UCI GUIs
    // need a non-empty author.
    const std::string author = VersionFieldValue(piAuthor);
    FOutput.WriteLine(author.empty() ? CompanyName() : author, ccValue);
    // Only options registered by now are declared, under the names they have now.
    for (std::size_t i = 0; i < engine.Options().DefinedCount(); ++i)
        FOutput.WriteOption(engine.Options().Get(i));
    if (const std::optional<std::string> text = TextBeforeHandshake(engine.FaultModes()))
        FOutput.WriteLine(*text, ccInfo);
    DelayReply(engine, FOutput, true, FInitializationReply);
    FOutput.WriteLine(FInitializationReply, ccKeyword);
}

bool TUCIProtocol::LineWaitsForPerft(const std::string& ACommandName) const
{
    for (const char* atOnce : {"stop", "quit", "isready"})
        if (SameText(ACommandName, atOnce))
            return false;
    return true;
}

void TUCIProtocol::EndOfInput()
{
    if (!FOutput.HoldBestMove())
        return;
    // Once input has ended no stop can arrive, so the search is ended here before its line is
    // released.
    InternalEngine()->Stop();
    FOutput.ReleaseBestMove();
}

void TUCIProtocol::Finish() { FOutput.ReleaseBestMove(); }
}  // namespace app
