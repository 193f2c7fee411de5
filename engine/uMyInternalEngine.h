#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/uInternalEngine.h"
#include "game/uMove.h"
#include "shell/uArguments.h"

namespace app {
class TMoveGenerator;
class TPosition;

// Gives the engine a game: the registered variants, the current variant's position and move
// generator, moves played and taken back, positions read from text and the diagnostic
// reports. Moves are read and written in the protocols' coordinate form (see MoveToString).
// Reader thread only.
class TMyInternalEngine : public TInternalEngine {
public:
    using inherited = TInternalEngine;

    TMyInternalEngine();
    ~TMyInternalEngine() override;

    // Plays a legal move of the current position; any other text raises and changes nothing.
    void         DoMove(const std::string& AMove) override;
    // Reads into a copy, so a broken text leaves the position as it was.
    void         ReadPosition(const std::string& APosition, std::int64_t& ASideToMove) override;
    void         SetStartPos() override;
    void         Start() override { inherited::Start(); }
    void         Stop() override { inherited::Stop(); }
    std::int64_t GetRemainMoveCount() override;
    void         SetGameVariant(TGameVariant* AValue) override;
    void         Undo() override;
    void         EngineStateToConsole() override;
    void         EvalToConsole() override;
    void         WriteBoardToConsole() override;

    // A generated move as the protocols write it: castling as the king's move to its
    // destination ("e1g1"), or onto its own rook ("e1h1") when KingTakesRook; never "O-O".
    std::string MoveToString(const TMove& AMove) const;
    // Chess960 GUIs (UCI_Chess960) expect castling as king takes rook.
    bool        KingTakesRook() const;
    // The legal move the text names, in any of the accepted castling forms; false if none.
    bool        FindLegalMove(const std::string& AMove, TMove& AFound);

    void SaveGameState() override;
    void RestoreGameState() override;

    TMoveGenerator&             MoveGenerator() { return *FMoveGenerator; }
    TPosition&                  Position() { return *FPosition; }
    std::size_t                 MoveStackCount() const { return FStack.size(); }
    TNumericalIntervalArgument& Threads() { return FThreads; }
    TNumericalIntervalArgument& PerftHash() { return FPerftHash; }
    TSwitchArgument&            UCILimitStrength() { return FUCILimitStrength; }
    TNumericalIntervalArgument& UCIElo() { return FUCIElo; }

private:
    void ApplyStrengthLimit();
    // Every new position empties the stack: its moves belong to the old one.
    void ReplacePosition(std::unique_ptr<TPosition> APosition);

    TNumericalIntervalArgument      FThreads {1, 512};
    TNumericalIntervalArgument      FPerftHash;
    TSwitchArgument                 FUCILimitStrength;
    TNumericalIntervalArgument      FUCIElo {750, 3000};
    std::unique_ptr<TMoveGenerator> FMoveGenerator;
    std::unique_ptr<TPosition>      FPosition;
    std::vector<TMove>              FStack;  // moves played by DoMove, newest last
    std::unique_ptr<TPosition>      FSavedPosition;  // SaveGameState's copy, until restored
    std::vector<TMove>              FSavedStack;
    TGameVariant*                   FPositionVariant = nullptr;  // the variant of FPosition
};
}  // namespace app
