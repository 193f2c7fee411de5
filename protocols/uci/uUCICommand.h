#pragma once

#include <string>

#include "engine/uInternalEngine.h"
#include "protocols/uConsoleEngine.h"
#include "shell/uArguments.h"

namespace app {
// UCI_Variant: the registry's names in lower case, as GUIs and other engines write them (pychess
// compares them exactly); a value is read as any name the registry knows, letter case ignored.
class TUCIVariantArgument final : public TComboArgument {
public:
    void SetValueFromString(const std::string& AValue) override;
};

// The line uci: makes the program a UCI engine for the rest of the run. It adds the UCI
// options (variant, Chess960, analyse mode, opponent, ponder) to the engine, gives the engine the UCI
// output and installs the UCI protocol, which answers with the handshake. The five options
// belong to this command; the engine's option list only refers to them.
class TUCICommand final : public TProtocolCommand {
public:
    TUCICommand();

    int              FindChess960() const { return FFindChess960; }
    TComboArgument&  UCIVariant() { return FUCI_Variant; }
    TSwitchArgument& UCIChess960() { return FUCI_Chess960; }
    TSwitchArgument& UCIAnalyseMode() { return FUCI_AnalyseMode; }
    TStringArgument& UCIOpponent() { return FUCI_Opponent; }
    TSwitchArgument& Ponder() { return FPonder; }

protected:
    void ExecuteNoParam() override;

private:
    void AddOptions(TInternalEngine& AEngine);

    int             FFindChess960 = -1;
    TUCIVariantArgument FUCI_Variant;
    TSwitchArgument FUCI_Chess960;
    TSwitchArgument FUCI_AnalyseMode;
    TStringArgument FUCI_Opponent;
    TSwitchArgument FPonder;
    bool            FSettingVariant = false;  // the variant sets the Chess960 switch silently
};

// "title elo type name": the title up to the first blank ("none": no title), a signed Elo (0
// without digits or for "none", an unknown rating), the type word ("computer" or "human",
// letter case ignored; anything else raises the parse error) and the rest as the name.
TOpponent ParseUCIOpponent(const std::string& AValue);
}  // namespace app
