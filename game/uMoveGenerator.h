#pragma once

// The abstract move generator: opens a list of the legal moves of its position on its own
// move stack. Calling order: SetPosition; Generate; iterate; RemovePrevious. A generator, its
// move stack and its position belong to one thread.

#include <cstdint>

#include "game/uMoveList.h"

namespace app {
class TPosition;
struct TPreciseScores;

constexpr std::int16_t cNoScore = -32768;

// The counting routines perft may bind for a generator and its position: plain chess's own
// (calls bound statically), the chess family's (the variant's overrides kept), or any game's
// (listing the moves to count them).
enum TPerftFamily : std::uint8_t { pfPlainChess, pfChessFamily, pfGeneric };

class TMoveGenerator {
public:
    TMoveGenerator()                                 = default;
    TMoveGenerator(const TMoveGenerator&)            = delete;
    TMoveGenerator& operator=(const TMoveGenerator&) = delete;
    virtual ~TMoveGenerator()                        = default;

    // Not owned; must be set again whenever the caller switches to another position object.
    virtual void SetPosition(TPosition* APosition) { FPosition = APosition; }
    // Opens a new list; Score becomes −32768 here.
    virtual TMoveList* Generate()
    {
        FScore = cNoScore;
        return FMoveStack.GetNewMoveList();
    }
    virtual void UpdateScore() { }
    // Whether a rule of the game other than running out of moves has ended it in the position
    // (a king on the hill, a finished race, a third check): such a position has no legal moves.
    virtual bool Decided() { return false; }
    // The evaluation's terms of the last SetPosition, for games that evaluate; nullptr otherwise.
    virtual const TPreciseScores* EvaluationScores() const { return nullptr; }
    // Which routines perft may bind for this generator and the position of its own game.
    virtual TPerftFamily PerftFamily() const { return pfGeneric; }
    // Closes the list returned by the last Generate.
    void RemovePrevious() { FMoveStack.RemovePrevious(); }

    std::int16_t Score() const { return FScore; }
    TPosition*   Position() const { return FPosition; }
    TMoveStack&  MoveStack() { return FMoveStack; }

protected:
    std::int16_t FScore    = cNoScore;
    TPosition*   FPosition = nullptr;  // not owned
    TMoveStack   FMoveStack;
};

// Pairs Generate with RemovePrevious on every way out of a scope.
class TMoveListScope {
public:
    explicit TMoveListScope(TMoveGenerator& AGenerator)
        : FGenerator(AGenerator), FList(AGenerator.Generate()) { }
    // Takes over a list the caller generated itself (perft binds Generate statically).
    TMoveListScope(TMoveGenerator& AGenerator, TMoveList* AList) : FGenerator(AGenerator), FList(AList) { }
    TMoveListScope(const TMoveListScope&)            = delete;
    TMoveListScope& operator=(const TMoveListScope&) = delete;
    ~TMoveListScope() { FGenerator.RemovePrevious(); }

    TMoveList& List() { return *FList; }

private:
    TMoveGenerator& FGenerator;
    TMoveList*      FList;
};
}  // namespace app
