#include "protocols/uci/uUCIProtocol.h"

#include "engine/uInternalEngine.h"
#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "protocols/uci/uUCIFaults.h"
#include "support/uErrors.h"
#include "support/uFormatting.h"
#include "support/uProjectInfo.h"

namespace app {
namespace {
void PrepareDisplayOption(TComboArgument& AOption, const std::string& AName)
{
    AOption.SetShortcut(AName);
    AOption.SetDescription("");
    for (const char* caption : {"Every second", "On change", "Disabled"})
        AOption.AddCaption(caption);
    AOption.SetDefaultValue(0);
    AOption.SetValue(0);
}
}  // namespace

TUCIProtocol::TUCIProtocol()
{
    PrepareDisplayOption(FShowCurrentMoveArgument, "Show Current Move");
    FShowCurrentMoveArgument.SetOnChange([this](TCustomArgument*) {
        if (TUCIEngineOutput* output = UCIOutput()) {
            output->SetShowCurrentMoveEverySecond(FShowCurrentMoveArgument.Value() == 0);
            output->SetShowCurrentMoveOnChange(FShowCurrentMoveArgument.Value() == 1);
        }
    });
    PrepareDisplayOption(FShowSelectiveDepthArgument, "Show Selective Depth");
    FShowSelectiveDepthArgument.SetOnChange([this](TCustomArgument*) {
        if (TUCIEngineOutput* output = UCIOutput()) {
            output->SetShowSelectiveDepthEverySecond(FShowSelectiveDepthArgument.Value() == 0);
            output->SetShowSelectiveDepthOnChange(FShowSelectiveDepthArgument.Value() == 1);
        }
    });
}

TUCIEngineOutput* TUCIProtocol::UCIOutput() const
{
    return InternalEngine() != nullptr ? dynamic_cast<TUCIEngineOutput*>(InternalEngine()->Output()) : nullptr;
}

void TUCIProtocol::Initialize()
{
    inherited::Initialize();
    TInternalEngine&  engine = *InternalEngine();
    TUCIEngineOutput* output = UCIOutput();
    if (output == nullptr)
        throw EInvalidOperation("The UCI protocol needs the UCI engine output.");
    OfferUCIFaults(engine, GoDialect() == gdUSI);
    engine.Options().Add(&FShowCurrentMoveArgument);
    output->SetShowCurrentMoveEverySecond(true);
    engine.Options().Add(&FShowSelectiveDepthArgument);
    output->SetShowSelectiveDepthEverySecond(true);

    AddCommand(std::make_unique<TIsReadyCommand>());
    FSetOptionCommand = static_cast<TSetOptionCommand*>(AddCommand(std::make_unique<TSetOptionCommand>()));
    auto newGame = std::make_unique<TNewGameCommand>();
    newGame->SetShortcut("UciNewGame");
    FNewGameCommand = static_cast<TNewGameCommand*>(AddCommand(std::move(newGame)));
    AddCommand(std::make_unique<TPositionCommand>());
    AddCommand(std::make_unique<TGoCommand>(GoDialect()));
    AddCommand(std::make_unique<TStopCommand>());
    AddCommand(std::make_unique<TPonderHitCommand>());

    TWriteBracket bracket(*output);
    output->Write("id name ", ccKeyword);
    output->WriteLine(ProductName() + " " + ProductVersion(), ccValue);
    output->Write("id author ", ccKeyword);
    // The version information names no author yet; the company stands for it, as UCI GUIs
    // need a non-empty author.
    const std::string author = VersionFieldValue(piAuthor);
    output->WriteLine(author.empty() ? CompanyName() : author, ccValue);
    for (std::size_t i = 0; i < engine.Options().DefinedCount(); ++i)
        output->WriteOption(engine.Options().Get(i));
    if (const std::optional<std::string> text = TextBeforeHandshake(engine.FaultModes()))
        output->WriteLine(*text, ccInfo);
    DelayReply(engine, true, FInitializationReply);
    output->WriteLine(FInitializationReply, ccKeyword);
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
    TUCIEngineOutput* output = UCIOutput();
    if (output == nullptr || !output->HoldBestMove())
        return;
    InternalEngine()->Stop();
    output->ReleaseBestMove();
}

void TUCIProtocol::Finish()
{
    if (TUCIEngineOutput* output = UCIOutput())
        output->ReleaseBestMove();
}
}  // namespace app
