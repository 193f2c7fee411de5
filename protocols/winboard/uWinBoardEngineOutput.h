#pragma once

#include <string>

#include "protocols/search/uProtocolEngineOutput.h"

namespace app {
// Renders the engine's reports as WinBoard/XBoard lines: messages as "# " comments, errors as
// "Error (…)", the engine's move as "move …" (with a result line when it mates), thinking lines
// as plain numbers while posting is on, and the "stat01:" status line of the "." command.
// Installed by the xboard switch; locking and logging as its base.
class TWinBoardEngineOutput : public TProtocolEngineOutput {
public:
    using inherited = TProtocolEngineOutput;

    TWinBoardEngineOutput();

    void        TellGUIInfo(const std::string& AMessage) override;
    void        TellGUIError(const std::string& AMessage) override;
    void        TellGUIDebug(const std::string& AMessage) override;
    void        AcceptDraw() override;
    void        OfferDraw() override;
    void        Resign() override;
    void        Start() override { }
    void        DrawDepth() override { }
    void        DrawSelDepth() override { }
    void        DrawNodes() override;
    void        OneSecond() override { }
    void        ShowBestMove() override { }
    void        DoImportMove() override;
    void        DrawMove1() override { }
    void        DrawRefutation() override { }
    void        DrawAMoves() override;
    void        DrawCurrLine(const std::string& ALine) override;
    std::string ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const override;

    // "Illegal move (reason): move", the answer to a move the engine cannot play.
    void IllegalMove(const std::string& AMove, const std::string& AReason);
    // A line the GUI reads as a command (setup, tellusererror, …).
    void Command(const std::string& AText);

    // Thinking output (post / nopost).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }

private:
    bool FEnabled = true;
};

// Milliseconds as centiseconds, halves rounded up.
std::uint64_t MsToCentiseconds(std::uint64_t AMilliseconds);
}  // namespace app
