#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/analysis/uETypes.h"
#include "protocols/search/uTextType.h"

namespace app {
// Everything the engine tells the GUI or the person at the console goes through exactly one
// engine output; the protocol switch replaces it. Engine code says what happened, the output
// decides how that reads.
//
// Callers write every message inside one StartWrite … StopWrite bracket (TWriteBracket); a
// line is any number of Write calls and one WriteLine. The TellGUI operations open their own
// bracket and may be called inside another. An operation that a concrete output does not
// provide raises ENotSupportedException and writes nothing. Thread safety is the concrete
// output's (TProtocolEngineOutput serialises its brackets).
class TEngineOutput {
public:
    TEngineOutput()                                = default;
    TEngineOutput(const TEngineOutput&)            = delete;
    TEngineOutput& operator=(const TEngineOutput&) = delete;
    virtual ~TEngineOutput()                       = default;

    virtual void        StartWrite();
    virtual void        StopWrite();
    virtual void        Write(const std::string& AText, TTextType ATextType);
    virtual void        WriteLine(const std::string& AText, TTextType ATextType);
    virtual void        TellGUIInfo(const std::string& AMessage);
    virtual void        TellGUIError(const std::string& AMessage);
    virtual void        TellGUIDebug(const std::string& AMessage);
    virtual void        AcceptDraw();
    virtual void        OfferDraw();
    virtual void        Resign();
    virtual void        Start();         // a search is starting
    virtual void        DrawDepth();     // the nominal depth changed
    virtual void        DrawSelDepth();  // the selective depth changed
    virtual void        DrawNodes();     // status: time, nodes, speed
    virtual void        OneSecond();     // the once-a-second tick of a search
    virtual void        ShowBestMove();  // the search has ended
    virtual void        DoImportMove();  // game mode: the move the engine plays
    virtual void        DrawMove1();     // the root move under search changed
    virtual void        DrawRefutation();
    virtual void        DrawAMoves();  // a new line was recorded in the analysis
    virtual void        DrawCurrLine(const std::string& ALine);
    virtual std::string ScoreToStr(std::int16_t AScore, TScoreBound AScoreBound) const;

    // Callers test it before they call TellGUIDebug; the output does not filter. Any thread
    // may read it (a perft run asks from its own thread).
    bool               DebugMode() const { return FDebugMode.load(std::memory_order_relaxed); }
    void               SetDebugMode(bool AValue) { FDebugMode.store(AValue, std::memory_order_relaxed); }
    // The protocol's text for a missing move.
    const std::string& NullMoveStr() const { return FNullMoveStr; }

protected:
    void SetNullMoveStr(const std::string& AValue) { FNullMoveStr = AValue; }

private:
    std::atomic<bool> FDebugMode {false};
    std::string       FNullMoveStr;
};

// One write bracket: StartWrite now, StopWrite when the scope ends, also by an exception.
class TWriteBracket {
public:
    explicit TWriteBracket(TEngineOutput& AOutput) : FOutput(AOutput) { FOutput.StartWrite(); }
    TWriteBracket(const TWriteBracket&)            = delete;
    TWriteBracket& operator=(const TWriteBracket&) = delete;
    ~TWriteBracket() { FOutput.StopWrite(); }

private:
    TEngineOutput& FOutput;
};
}  // namespace app
