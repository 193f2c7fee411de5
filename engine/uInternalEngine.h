#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/uCommonEngine.h"
#include "game/uMoveNotation.h"

namespace app {
class TDrawManager;
class TEngineOutput;
class TFaultModes;
class TGameVariant;
class TOneSecondTimer;
class TStopManager;
struct TSearchLimits;

enum TOpponentType : std::uint8_t { otComputer, otHuman };

struct TOpponent {
    TOpponentType OpponentType = otComputer;
    std::string   Title;
    std::string   Name;
    std::int64_t  Elo = 0;
};

// A protocol's rule for the dialect of moves under a variant.
using TMoveNotationChooser = std::function<TMoveNotation(const TGameVariant&)>;
// UCI's rule, which the console follows too until a protocol is chosen: coordinates, castling
// as king takes rook for a variant that castles the Chess960 way.
TMoveNotation UCIMoveNotation(const TGameVariant& AVariant);

// The engine as the protocols see it: common options, stop and draw managers, the one-second
// timer, an exchangeable output, the current game variant and the opponent, and the frame of a
// search (what happens when it starts and when it ends). Reader thread only, apart from the
// one-second timer, which reads the output and the analysis.
class TInternalEngine : public TCommonEngine {
public:
    using inherited = TCommonEngine;

    TInternalEngine();
    ~TInternalEngine() override;

    void Start() override;
    void Stop() override;
    void WaitForBestMove() override;

    virtual std::int64_t GetRemainMoveCount() = 0;
    virtual void         SetGameVariant(TGameVariant* AValue);
    // The end of a search: clock stopped, best move shown and, in game mode, played.
    virtual void         DoBestMove();
    virtual void         Undo();
    virtual void         EngineStateToConsole();
    virtual void         EvalToConsole()        = 0;
    virtual void         WriteBoardToConsole()  = 0;
    virtual std::string  GetCurrentLine()       = 0;
    // Whether the side to move has a move to play: a legal move, in a game its own rule has not
    // decided. The one answer for every protocol (no best move, nomate, resigning).
    virtual bool         HasMoveToPlay()        = 0;
    // The moves played since the position was set: those Undo can take back.
    virtual std::size_t  MoveStackCount() const = 0;
    // The current position as its position string (FEN, SFEN); empty for an engine without a
    // game.
    virtual std::string  PositionString() const { return ""; }

    void OpponentRequireDraw();

    // The root filter and infinite analysis of the previous search no longer hold; the levels
    // stay until replaced.
    void ClearSearchLimits();
    // Turns a protocol's record into the next search's limits: the root filter, the levels of
    // both sides (the previous ones freed), the remaining clocks of a time control and infinite
    // analysis. Reports the side to move in debug mode for a time control. A record that
    // cannot be used (a searchmoves list naming a move twice, a limit no level stands for)
    // raises; the filter may then be half set, the levels are unchanged.
    // The caller starts the search (Start) once it has done its own preparation.
    void SetSearchLimits(const TSearchLimits& ALimits);

    TGameVariant*         GameVariant() const { return FGameVariant; }
    // The protocol's last position (or move) was refused: the game kept is not the one the GUI
    // means, so no search may answer from it. The protocol clears it on the next position it
    // accepts; another variant clears it too.
    bool                  PositionRefused() const { return FPositionRefused; }
    void                  SetPositionRefused(bool AValue) { FPositionRefused = AValue; }
    bool                  DoMoveAfterStop() const { return FDoMoveAfterStop; }
    void                  SetDoMoveAfterStop(bool AValue) { FDoMoveAfterStop = AValue; }
    TCommonEngineOptions& CommonOptions() { return *FCommonOptions; }
    TStopManager&         StopManager() { return *FStopManager; }
    // The misbehaviour a GUI author asked for; its options are the engine's to offer.
    TFaultModes&          FaultModes() { return *FFaultModes; }
    TDrawManager&         DrawManager() { return *FDrawManager; }
    TEngineOutput*        Output() const { return FOutput; }
    // The previous output is not released here; its owner may release it once this returns.
    virtual void          SetOutput(TEngineOutput* AValue);
    const TOpponent&      Opponent() const { return FOpponent; }
    void                  SetOpponent(const TOpponent& AValue) { FOpponent = AValue; }
    TOneSecondTimer&      OneSecondTimer() { return *FOneSecondTimer; }
    // The dialect moves are read and written in under AVariant, by the protocol's rule.
    TMoveNotation         MoveNotationFor(const TGameVariant& AVariant) const { return FMoveNotationChooser(AVariant); }
    void                  SetMoveNotationChooser(TMoveNotationChooser AValue) { FMoveNotationChooser = std::move(AValue); }

protected:
    TGameVariant* FGameVariant = nullptr;  // not owned: the registry's

private:
    class TTimerView;

    bool                                  FDoMoveAfterStop = false;
    bool                                  FPositionRefused = false;
    std::unique_ptr<TCommonEngineOptions> FCommonOptions;
    std::unique_ptr<TStopManager>         FStopManager;
    std::unique_ptr<TDrawManager>         FDrawManager;
    std::unique_ptr<TFaultModes>          FFaultModes;
    TEngineOutput*                        FOutput = nullptr;  // not owned: the console engine's
    TOpponent                             FOpponent;
    TMoveNotationChooser                  FMoveNotationChooser = UCIMoveNotation;
    std::unique_ptr<TTimerView>           FTimerView;
    std::unique_ptr<TOneSecondTimer>      FOneSecondTimer;  // last: its thread reads the rest
};
}  // namespace app
