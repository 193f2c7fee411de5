#pragma once

#include <chrono>
#include <string>

#include "protocols/search/uFaultModes.h"
#include "protocols/search/uProtocolEngineOutput.h"
#include "support/uMainTimer.h"

namespace app {
class TCustomArgument;

// Renders the engine's reports as UCI lines: messages as "info string", search progress as
// "info", the end as "bestmove"; also the option declaration lines of the handshake.
//
// The throttle state of the current-move and selective-depth lines is shared by the reader
// thread and the one-second timer; it is read and written under the output lock.
//
// go infinite and go ponder: UCI forbids a bestmove before stop (and, while pondering, before
// ponderhit), so while the best move is held the best-move line of a finished search is kept
// back until ReleaseBestMove (stop, a new search, a new position or game, the end of the run)
// or, for a ponder search that is not infinite as well, until PonderHit.
//
// Every message line goes out as "info string": a message of several lines gives one such line
// per line.
//
// A fault (SetBestMoveFault) changes the next best-move line or holds it: until its due time,
// written then by a thread of its own (late move); until ReleaseBestMove (no move); or for good,
// ReleaseBestMove dropping it (no move ever). It may also claim: a mate in the search's report,
// a resignation (the dialect's NoBestMoveStr) or a win (ClaimWinStr).
class TUCIEngineOutput : public TProtocolEngineOutput {
public:
    using inherited = TProtocolEngineOutput;

    TUCIEngineOutput();
    // The late line's thread takes the output lock: it ends before the output goes.
    ~TUCIEngineOutput() override;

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

    // Holding: the best-move line of the next search waits for ReleaseBestMove (AInfinite) or
    // for PonderHit or ReleaseBestMove (APonder).
    // Any thread: the late line's thread changes what is held.
    bool HoldBestMove();
    void SetHoldBestMove(bool AInfinite, bool APonder = false);
    // Writes a held best-move line, if any, and stops holding.
    void ReleaseBestMove();
    // The GUI's move was the one pondered on: the search goes on under its own limits, so the
    // best move is written now unless it is held for an infinite search too.
    void PonderHit();
    // Drops a held best-move line unwritten and stops holding: the GUI has left the game.
    void DiscardBestMove();
    // The best-move line of a search that has no move to give (no legal move, no position),
    // held like any other.
    void ShowNoBestMove();
    // The next best-move line misbehaves as AFault says (consumed by that line).
    void SetBestMoveFault(const TBestMoveFault& AFault);
    // Whether a search has ended whose best-move line the GUI has not been given yet.
    bool BestMoveOwed();
    // USI's answer to a mate search: "checkmate " and AResult ("nomate", "notimplemented").
    void ShowCheckmate(const std::string& AResult);
    // What that line names: "0000" in UCI.
    const std::string& NoBestMoveStr() const { return FNoBestMoveStr; }
    void               SetNoBestMoveStr(const std::string& AValue) { FNoBestMoveStr = AValue; }
    // The best-move text that claims the game won (USI's "win"); none in UCI.
    const std::string& ClaimWinStr() const { return FClaimWinStr; }
    void               SetClaimWinStr(const std::string& AValue) { FClaimWinStr = AValue; }

    bool ShowCurrentMoveOnChange() const { return FShowCurrentMoveOnChange; }
    void SetShowCurrentMoveOnChange(bool AValue) { FShowCurrentMoveOnChange = AValue; }
    bool ShowCurrentMoveEverySecond() const { return FShowCurrentMoveEverySecond; }
    void SetShowCurrentMoveEverySecond(bool AValue) { FShowCurrentMoveEverySecond = AValue; }
    bool ShowSelectiveDepthOnChange() const { return FShowSelectiveDepthOnChange; }
    void SetShowSelectiveDepthOnChange(bool AValue) { FShowSelectiveDepthOnChange = AValue; }
    bool ShowSelectiveDepthEverySecond() const { return FShowSelectiveDepthEverySecond; }
    void SetShowSelectiveDepthEverySecond(bool AValue) { FShowSelectiveDepthEverySecond = AValue; }

private:
    // The move, and the move to ponder on after it when there is one.
    void WriteBestMove(const std::string& AMove, const std::string& APonderMove = "");  // REQUIRES: the output lock held
    void WriteHeldBestMove();  // REQUIRES: the output lock held
    // The late line's due time has come.
    void WriteLateBestMove();
    bool Holding() const { return FHoldInfinite || FHoldPonder || FFaultHold != fhNone; }  // REQUIRES: the output lock held
    // One line per line of AMessage, each after APrefix.
    void WriteMessageLines(const std::string& APrefix, const std::string& AMessage, TTextType ATextType);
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
    bool        FHoldInfinite                  = false;
    bool        FHoldPonder                    = false;
    bool        FBestMoveHeld                  = false;
    std::string FHeldBestMove;
    std::string FNoBestMoveStr = "0000";
    std::string FClaimWinStr;
    // What a fault does to the held line; guarded by the output lock.
    enum TFaultHold : std::uint8_t { fhNone, fhLate, fhUntilStop, fhForever };
    TBestMoveFault FBestMoveFault;
    TFaultHold     FFaultHold = fhNone;
    bool           FTwice     = false;
    TFaultKind     FLineFault = fkNone;  // what the held line's writing does: blanks, no end, an info string after it
    std::int64_t   FLateClockMs = 0;
    TDelayedCall   FLateWrite;  // last: its thread uses the fields above
};

// Rounds a time span to whole milliseconds (halves up).
std::uint64_t RoundedMs(TTimeSpan ATicks);
}  // namespace app
