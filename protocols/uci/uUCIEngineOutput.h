#pragma once

#include <string>

#include "protocols/uProtocolEngineOutput.h"
#include "support/uMainTimer.h"

namespace app {
class TCustomArgument;

// Renders the engine's reports as UCI lines: messages as "info string", search progress as
// "info", the end as "bestmove"; also the option declaration lines of the handshake.
//
// The throttle state of the current-move and selective-depth lines is shared by the reader
// thread and the one-second timer; it is read and written under the output lock.
//
// go infinite: UCI forbids a bestmove before stop, so while HoldBestMove is set the best-move
// line of a finished search is kept back until ReleaseBestMove (stop, a new position, a new
// game, the end of the run).
class TUCIEngineOutput : public TProtocolEngineOutput {
public:
    using inherited = TProtocolEngineOutput;

    TUCIEngineOutput();

    void        TellGUIInfo(const std::string& AMessage) override;
    void        TellGUIError(const std::string& AMessage) override;
    void        TellGUIDebug(const std::string& AMessage) override;
    void        AcceptDraw() override;
    void        OfferDraw() override;
    void        Resign() override { }
    void        Start() override;
    void        DrawDepth() override;
    void        DrawSelDepth() override;
    void        DrawNodes() override;
    void        OneSecond() override;
    void        ShowBestMove() override;
    void        DoImportMove() override;
    void        DrawMove1() override;
    void        DrawRefutation() override { }
    void        DrawAMoves() override;
    void        DrawCurrLine(const std::string& ALine) override;
    std::string ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const override;

    // "option name … type …" for one engine option; raises ENotSupportedException
    // "Argument." for a missing option or one of no declarable kind.
    void WriteOption(const TCustomArgument* AOption);

    // Holding: the best-move line waits for ReleaseBestMove.
    bool HoldBestMove() const { return FHoldBestMove; }
    void SetHoldBestMove(bool AValue);
    // Writes a held best-move line, if any, and stops holding.
    void ReleaseBestMove();
    // Drops a held best-move line unwritten and stops holding: the GUI has left the game.
    void DiscardBestMove();
    // The best-move line of a search that has no move to give (no legal move, no position),
    // held like any other.
    void ShowNoBestMove();
    // What that line names: "0000" in UCI.
    const std::string& NoBestMoveStr() const { return FNoBestMoveStr; }
    void               SetNoBestMoveStr(const std::string& AValue) { FNoBestMoveStr = AValue; }

    bool ShowCurrentMoveOnChange() const { return FShowCurrentMoveOnChange; }
    void SetShowCurrentMoveOnChange(bool AValue) { FShowCurrentMoveOnChange = AValue; }
    bool ShowCurrentMoveEverySecond() const { return FShowCurrentMoveEverySecond; }
    void SetShowCurrentMoveEverySecond(bool AValue) { FShowCurrentMoveEverySecond = AValue; }
    bool ShowSelectiveDepthOnChange() const { return FShowSelectiveDepthOnChange; }
    void SetShowSelectiveDepthOnChange(bool AValue) { FShowSelectiveDepthOnChange = AValue; }
    bool ShowSelectiveDepthEverySecond() const { return FShowSelectiveDepthEverySecond; }
    void SetShowSelectiveDepthEverySecond(bool AValue) { FShowSelectiveDepthEverySecond = AValue; }

private:
    void WriteBestMove(const std::string& AMove);  // REQUIRES: the output lock held
    void WriteStatusTail();
    void WriteCurrentMoveLine();
    void WriteSelDepthLine();
    // Rounded whole seconds since the stored search time.
    std::uint64_t SecondsSince(TTimeSpan ATime) const;

    bool        FShowCurrentMoveOnChange    = false;
    bool        FShowCurrentMoveEverySecond = false;
    TTimeSpan   FLastDrawSelDepthTime       = 0;
    int         FLastDrawSelDepth           = 0;
    TTimeSpan   FLastDrawMove1Time          = 0;
    int         FLastCurrentMoveIndex       = 0;
    std::string FLastCurrentMove;
    bool        FShowSelectiveDepthOnChange    = false;
    bool        FShowSelectiveDepthEverySecond = false;
    bool        FHoldBestMove                  = false;
    bool        FBestMoveHeld                  = false;
    std::string FHeldBestMove;
    std::string FNoBestMoveStr = "0000";
};

// Rounds a time span to whole milliseconds (halves up).
std::uint64_t RoundedMs(TTimeSpan ATicks);
}  // namespace app
