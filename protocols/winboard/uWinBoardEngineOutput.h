#pragma once

#include <string>
#include <vector>

#include "protocols/search/uFaultModes.h"
#include "protocols/search/uProtocolEngineOutput.h"

namespace app {
// Renders the engine's reports as WinBoard/XBoard lines: messages as "# " comments, errors as
// "Error (…)", the engine's move as "move …" (with a result line when it mates), thinking lines
// as plain numbers while posting is on, and the "stat01:" status line of the "." command.
// Installed by the xboard switch; locking and logging as its base.
//
// A fault (SetMoveFault) changes the lines of the engine's next move or holds them: until its
// due time, written then by a thread of its own (late move); until "?" (no move); or for good
// (no move ever). A new game drops held lines.
class TWinBoardEngineOutput : public TProtocolEngineOutput {
public:
    using inherited = TProtocolEngineOutput;

    TWinBoardEngineOutput();
    // The late lines' thread takes the output lock: it ends before the output goes.
    ~TWinBoardEngineOutput() override;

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

    // The engine's next move misbehaves as AFault says (consumed by that move).
    void SetMoveFault(const TBestMoveFault& AFault);
    // Whether the lines of a move are held by a fault, unwritten.
    bool MoveOwed();
    // "?": held lines are written now (no move), or dropped for good (no move ever).
    void MoveNow();
    // A new game: held lines belong to the old one.
    void DropMove();

    // Thinking output (post / nopost).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }

private:
    void WriteHeldLines();  // REQUIRES: the output lock held
    void WriteLateLines();

    bool FEnabled = true;
    // What a fault does to the move's lines; guarded by the output lock.
    enum TFaultHold : std::uint8_t { fhNone, fhLate, fhUntilMoveNow, fhForever };
    TBestMoveFault           FMoveFault;
    TFaultHold               FFaultHold = fhNone;
    TFaultKind               FLineFault = fkNone;  // what writing the move line does: blanks, no end
    std::vector<std::string> FHeldLines;
    std::int64_t             FLateClockMs = 0;
    TDelayedCall             FLateWrite;  // last: its thread uses the fields above
};

// Milliseconds as centiseconds, halves rounded up.
std::uint64_t MsToCentiseconds(std::uint64_t AMilliseconds);
}  // namespace app
