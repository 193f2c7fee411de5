#pragma once

#include "protocols/search/uProtocolEngineOutput.h"

namespace app {
// The engine's output before a protocol is chosen: messages as bare console lines in their
// colour. It provides no search reports; those raise ENotSupportedException.
class TNoProtocolEngineOutput final : public TProtocolEngineOutput {
public:
    TNoProtocolEngineOutput() { SetNullMoveStr("--"); }

    void        TellGUIInfo(const std::string& AMessage) override;
    void        TellGUIError(const std::string& AMessage) override;
    void        TellGUIDebug(const std::string& AMessage) override;
    std::string ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const override
    {
        return UCIScoreToStr(AScore, AScoreBound);
    }

private:
    void WriteMessage(const std::string& AMessage, TTextType ATextType);
};
}  // namespace app
