#pragma once

#include "protocols/uci/uUCIProtocol.h"

namespace app {
class TUSIEngineOutput;

// USI is UCI with a few differences: option names without blanks (a USI GUI reads the name up
// to the first blank), "usiok", usinewgame in place of ucinewgame, go with the shogi clocks and
// byoyomi, gameover, and mate distances in plies (the output's, which the switch hands over).
class TUSIProtocol final : public TUCIProtocol {
public:
    using inherited = TUCIProtocol;

    explicit TUSIProtocol(TUSIEngineOutput& AOutput);

    void Initialize() override;

protected:
    TGoDialect GoDialect() const override { return gdUSI; }
};

// AName without its blanks.
std::string BlankFreeName(const std::string& AName);
}  // namespace app
