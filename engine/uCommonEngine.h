#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/uArguments.h"
#include "support/uMainTimer.h"

namespace app {
class TAnalysisInfo;
class TCustomPowerRequest;
class TLevelManager;
class TRootMoves;

// The six options every internal engine has. Owns them; the engine's option list only refers
// to those it offers.
class TCommonEngineOptions {
public:
    TCommonEngineOptions();
    TCommonEngineOptions(const TCommonEngineOptions&)            = delete;
    TCommonEngineOptions& operator=(const TCommonEngineOptions&) = delete;

    TSwitchArgument&            OwnBook() { return FOwnBook; }
    TFileNameArgument&          BookFile() { return FBookFile; }
    TNumericalIntervalArgument& ContemptValue() { return FContemptValue; }
    TSwitchArgument&            RandomPlay() { return FRandomPlay; }
    TNumericalIntervalArgument& RandomValue() { return FRandomValue; }
    TSwitchArgument&            ShowCurrLine() { return FShowCurrLine; }

private:
    TSwitchArgument            FOwnBook;
    TFileNameArgument          FBookFile;
    TNumericalIntervalArgument FContemptValue {-32767, 32767};
    TSwitchArgument            FRandomPlay;
    TNumericalIntervalArgument FRandomValue {1, 1000};
    TSwitchArgument            FShowCurrLine;
};

// The root of the engine chain: the interface that protocols and commands call, plus what
// every engine holds (options, analysis, root-move filter, levels, side to move) and the
// bookkeeping of starting and ending a search. Reader thread only; no locks.
class TCommonEngine {
public:
    TCommonEngine();
    TCommonEngine(const TCommonEngine&)            = delete;
    TCommonEngine& operator=(const TCommonEngine&) = delete;
    virtual ~TCommonEngine();

    virtual void DoMove(const std::string& AMove);
    virtual void ReadPosition(const std::string& APosition, std::int64_t& ASideToMove);
    virtual void Initialize();
    virtual void WaitForReady() { }
    virtual void Finalize() { }
    virtual void NewGame();
    virtual void SetStartPos() = 0;
    virtual void GetPerft(std::int64_t ADepth);
    // Whether a perft run started by GetPerft is still counting.
    virtual bool PerftRunning() { return false; }
    virtual void WaitForBestMove() { }
    // Raises "Engine is running." while a search runs, before anything changes.
    virtual void Start();
    virtual void BookMoves() { }
    virtual void Stop() { }
    virtual void Pause() { }
    virtual void Resume() { }
    // The end of a search or perft run: releases its count of the power request.
    virtual void OnStop();

    // A command that sets up the game in several steps (a position and its moves) keeps the
    // game as it was when a step fails: it saves the game first and restores it on failure.
    virtual void SaveGameState() { }
    virtual void RestoreGameState() { }

    // Plays the blank-separated moves; a failing move's error gets its number and place.
    void DoMoves(const std::string& AMoves);
    void SetPositionFromString(const std::string& AString);

    const std::string& Title() const { return FTitle; }
    void               SetTitle(const std::string& AValue) { FTitle = AValue; }
    const std::string& Author() const { return FAuthor; }
    void               SetAuthor(const std::string& AValue) { FAuthor = AValue; }
    TArguments&        Options() { return *FOptions; }
    TAnalysisInfo*     AnalysisInfo() const { return FAnalysisInfo.get(); }
    std::int64_t       SideToMove() const { return FSideToMove; }
    void               SetSideToMove(std::int64_t AValue) { FSideToMove = AValue; }
    TRootMoves&        RootMoves() { return *FRootMoves; }
    bool               IsReady() const { return FIsReady; }
    void               SetIsReady(bool AValue);
    bool               Terminated() const { return FTerminated; }
    void               SetTerminated(bool AValue) { FTerminated = AValue; }
    TLevelManager&     LevelManager() { return *FLevelManager; }
    TTimeSpan          InitializationTime() const { return FInitializationTime; }
    std::uint32_t      PowerRequestCount() const;

protected:
    void IncrementPowerRequest();

private:
    std::string                          FTitle;
    std::string                          FAuthor;
    std::unique_ptr<TArguments>          FOptions;
    std::unique_ptr<TAnalysisInfo>       FAnalysisInfo;
    std::int64_t                         FSideToMove = 0;
    std::unique_ptr<TRootMoves>          FRootMoves;
    bool                                 FIsReady    = false;
    bool                                 FTerminated = false;
    std::unique_ptr<TLevelManager>       FLevelManager;
    std::unique_ptr<TCustomPowerRequest> FPowerRequest;
    TTimeSpan                            FInitializationTime = 0;
    TStopwatch                           FInitializationTimeStopwatch;
};
}  // namespace app
