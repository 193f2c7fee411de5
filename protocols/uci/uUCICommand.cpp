/*
 * Switches the console engine to UCI when the command runs: it adds the UCI options to the engine,
 * sets the move notation, then installs the UCI output and protocol. The options act through
 * change handlers, which pass a new value on to the engine, the protocol or a related option.
 * Variant and Chess960 options mirror each other, with FSettingVariant marking the updates that
 * come from the variant side. Opponent text is parsed into its parts before it reaches the engine.
 */
#include "protocols/uci/uUCICommand.h"

#include "protocols/uci/uUCICommands.h"
#include "protocols/uci/uUCIEngineOutput.h"
#include "protocols/uci/uUCIProtocol.h"
#include "protocols/uCommonProtocol.h"
#include "protocols/uConsoleEngine.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"
#include "variants/uGameVariant.h"

namespace app {
// Splits title, rating, type and name in that order: "GM 2800 human Some Name" gives title GM, Elo
// 2800, a human and the name "Some Name", blanks included. A title or rating of "none" leaves that
// field unset. The type is mandatory, so an empty text throws as well.
TOpponent ParseUCIOpponent(const std::string& AValue)
{
    TOpponent   opponent;
    std::size_t index = AValue.find(' ');
    opponent.Title    = AValue.substr(0, index);
    if (SameText(opponent.Title, "none"))
        opponent.Title.clear();
    if (index == std::string::npos)
        index = AValue.size();
    // The rating word is read through a copy of the index, because a word other than "none" must
    // be read again from the same place as a number.
    std::size_t       after = index;
    const std::string elo   = ReadWord(AValue, after);
    if (SameText(elo, "none"))
        index = after;
    else
        opponent.Elo = ReadProtocolNumber(AValue, index);
    SkipBlanks(AValue, index);
    const std::size_t end  = std::min(AValue.find(' ', index), AValue.size());
    const std::string type = AValue.substr(index, end - index);
    if (SameText(type, "computer"))
        opponent.OpponentType = otComputer;
    else if (SameText(type, "human"))
        opponent.OpponentType = otHuman;
    else
        throw EParseError({"computer", "human"}, type);
    opponent.Name = end < AValue.size() ? AValue.substr(end + 1) : std::string();
    return opponent;
}

// A name known to the variant registry is translated to its position there, which is also its
// caption's position since AddOptions adds the captions in registry order. Other text is left to
// the combo argument's own reading.
void TUCIVariantArgument::SetValueFromString(const std::string& AValue)
{
    if (const TGameVariant* variant = GameVariants().FindByName(AValue))
        for (std::size_t i = 0; i < GameVariants().Count(); ++i)
            if (GameVariants().Items(i) == variant) {
                SetValue(static_cast<std::ptrdiff_t>(i));
                return;
            }
    TComboArgument::SetValueFromString(AValue);
}

TUCICommand::TUCICommand() : TProtocolCommand("TUCICommand")
{
    SetDescription("Use the UCI (universal chess interface).");
}

// The handlers capture this command and the engine by reference, so both must live for as long as
// the options can change.
void TUCICommand::AddOptions(TInternalEngine& AEngine)
{
    TGameVariants& variants = GameVariants();
    if (variants.Count() == 0)
        return;
    FUCI_Variant.SetShortcut("UCI_Variant");
    FUCI_Variant.SetDescription("");
    // Index 0 remains the default if no variant is named "chess".
    std::ptrdiff_t chess = 0;
    for (std::size_t i = 0; i < variants.Count(); ++i) {
        FUCI_Variant.AddCaption(LowerCase(variants.Items(i)->Name()));
        if (variants.Items(i)->Name() == "chess")
            chess = static_cast<std::ptrdiff_t>(i);
        if (variants.Items(i)->Name() == "chess960")
            FFindChess960 = static_cast<int>(i);
    }
    FUCI_Variant.SetDefaultValue(chess);
    FUCI_Variant.SetValue(chess);
    FUCI_Variant.SetOnChange([this, &AEngine, &variants](TCustomArgument*) {
        const auto index = static_cast<std::size_t>(FUCI_Variant.Value());
        // The flag keeps the Chess960 handler from writing a variant back while this one is being
        // applied; otherwise, choosing a third variant could clear Chess960 and thereby replace
        // the choice just made.
        FSettingVariant  = true;
        FUCI_Chess960.SetValue(static_cast<int>(index) == FFindChess960);
        FSettingVariant = false;
        AEngine.SetGameVariant(variants.Items(index));
    });
    AEngine.Options().Add(&FUCI_Variant);

    if (FFindChess960 >= 0) {
        FUCI_Chess960.SetShortcut("UCI_Chess960");
        FUCI_Chess960.SetDescription("");
        FUCI_Chess960.SetOnChange([this](TCustomArgument*) {
            if (!FSettingVariant)
                FUCI_Variant.SetValue(FUCI_Chess960.Value() ? FFindChess960 : 0);
        });
        AEngine.Options().Add(&FUCI_Chess960);
    }

    FUCI_AnalyseMode.SetShortcut("UCI_AnalyseMode");
    FUCI_AnalyseMode.SetDescription("");
    FUCI_AnalyseMode.SetOnChange([this](TCustomArgument*) {
        // The protocol is looked up at each change because none is installed yet when
        // ExecuteNoParam adds the options; without one, the change has no further effect.
        if (TCommonProtocol* protocol = ConsoleEngine()->Protocol())
            protocol->SetAnalyzeMode(FUCI_AnalyseMode.Value());
    });
    AEngine.Options().Add(&FUCI_AnalyseMode);

    FUCI_Opponent.SetShortcut("UCI_Opponent");
    FUCI_Opponent.SetDescription("");
    FUCI_Opponent.SetOnChange([this, &AEngine](TCustomArgument*) {
        AEngine.SetOpponent(ParseUCIOpponent(FUCI_Opponent.Value()));
    });
    AEngine.Options().Add(&FUCI_Opponent);

    // GUIs send go ponder only to an engine that declares Ponder; the search is the same either
    // way, so the value changes nothing.
    FPonder.SetShortcut("Ponder");
    FPonder.SetDescription("");
    FPonder.SetDefaultValue(false);
    FPonder.SetValue(false);
    AEngine.Options().Add(&FPonder);
}

void TUCICommand::ExecuteNoParam()
{
    TConsoleEngine&  console = *ConsoleEngine();
    TInternalEngine& engine  = *console.InternalEngine();
    AddOptions(engine);
    engine.SetMoveNotationChooser(UCIMoveNotation);
    auto output = std::make_unique<TUCIEngineOutput>();
    output->SetAnalysisInfo(engine.AnalysisInfo());
    auto protocol = std::make_unique<TUCIProtocol>(*output);
    // The protocol refers to the output, and moving the pointer leaves the object at the same
    // address. The output goes in first because SetProtocol may route the program's messages
    // through the engine output current at that moment.
    console.SetEngineOutput(std::move(output));
    console.SetProtocol(std::move(protocol));
}
}  // namespace app
