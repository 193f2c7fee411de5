#pragma once

#include "engine/uInternalEngine.h"
#include "protocols/uConsoleEngine.h"
#include "shell/uArguments.h"

namespace app {
// The line usi: makes the program a USI engine for the rest of the run. It adds the option
// USI_Variant (which of the shogi games is played; the option belongs to this command), makes
// moves read and written as USI writes them, gives the engine the USI output, installs the USI
// protocol, which answers with the handshake, and then selects shogi.
class TUSICommand final : public TProtocolCommand {
public:
    TUSICommand();

    TComboArgument& USIVariant() { return FUSI_Variant; }

protected:
    void ExecuteNoParam() override;

private:
    void AddOptions(TInternalEngine& AEngine);

    TComboArgument FUSI_Variant;
};

// USI's rule for move texts: "7g7f", "7g7f+", "P*5e" in every game it plays.
TMoveNotation USIMoveNotation(const TGameVariant& AVariant);
}  // namespace app
