#pragma once

// Counting one perft subtree on the calling thread, with the shared table of subtree counts.

#include <atomic>
#include <cstdint>
#include <memory>

#include "perft/uEHashTable.h"
#include "support/uRandomGenerators.h"

namespace app {
class TMoveGenerator;
class TPosition;

// Count, minimum, maximum and average of a series of numbers. Belongs to one thread.
class TContinuousStatistics {
public:
    void Add(double ANumber)
    {
        if (FCount == 0) {
            FMinimum = ANumber;
            FMaximum = ANumber;
        } else if (ANumber < FMinimum)
            FMinimum = ANumber;
        else if (ANumber > FMaximum)
            FMaximum = ANumber;
        FSuma += ANumber;
        ++FCount;
    }
    void Reset()
    {
        FSuma    = 0.0;
        FCount   = 0;
        FMinimum = 0.0;
        FMaximum = 0.0;
    }

    std::uint64_t Count() const { return FCount; }
    double        Minimum() const { return FMinimum; }
    double        Maximum() const { return FMaximum; }
    double        Average() const;  // NaN without numbers

private:
    double        FSuma    = 0.0;
    std::uint64_t FCount   = 0;
    double        FMinimum = 0.0;
    double        FMaximum = 0.0;
};

// The counting routine perft takes for a generator and its position: plain chess calls its
// own routines directly, the chess family's variants keep their overrides and count the last
// ply in the generator, any other game lists its moves to count them.
enum TPerftCallKind : std::uint8_t { ckChess, ckChessFamily, ckGeneric };
TPerftCallKind PerftCallKind(const TMoveGenerator& AGenerator, const TPosition* APosition);
// The routine for the pair; a chess-family generator's evaluation, which perft never reads,
// is switched off.
TPerftCallKind PrepareForPerft(TMoveGenerator& AGenerator, const TPosition* APosition);

// Counts the subtree of its own position (a clone the calculator owns together with the move
// generator bound to it). Belongs to the thread that calls CalculateTotal; Terminate may be
// called from any thread. Several calculators may share one hash table.
class TPerftCalculator {
public:
    TPerftCalculator();  // the random generator is seeded from the timer
    TPerftCalculator(const TPerftCalculator&)            = delete;
    TPerftCalculator& operator=(const TPerftCalculator&) = delete;
    ~TPerftCalculator();

    // Takes the generator and its position and binds them; switches the generator's
    // evaluation off (perft only counts).
    void SetMoveGenerator(std::unique_ptr<TMoveGenerator> AMoveGenerator,
                          std::unique_ptr<TPosition>      APosition);

    // Perft of the bound position at AMaximalDepth: 1 for a depth ≤ 0. Raises
    // EArgumentOutOfRangeException above the deepest depth with keys (CheckPerftDepth).
    // REQUIRES: a move generator is set.
    std::uint64_t CalculateTotal(std::int64_t AMaximalDepth);
    // Perft of the bound position at ADepth + 1 (the moves of the last ply are counted, not
    // made); a terminated count returns its partial sum.
    std::uint64_t CalculateSubtree(std::int64_t ADepth);
    void          Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
    bool          Terminated() const { return FTerminated.load(std::memory_order_relaxed); }

    // Properties
    TMoveGenerator*                 MoveGenerator() const { return FMoveGenerator.get(); }
    TPosition*                      Position() const { return FPosition.get(); }
    uEHashTable::THashTable*        HashTable() const { return FHashTable; }
    void                            SetHashTable(uEHashTable::THashTable* AValue) { FHashTable = AValue; }
    // Holds the counts of subtrees of remaining depth 2 and 3, for which the first touch of a
    // page of the big table would cost more than it saves (see Subtree); nullptr: they are
    // recounted.
    uEHashTable::THashTable*        ShallowHashTable() const { return FShallowHashTable; }
    void                            SetShallowHashTable(uEHashTable::THashTable* AValue) { FShallowHashTable = AValue; }
    bool                            RandomStartMove() const { return FRandomStartMove; }
    void                            SetRandomStartMove(bool AValue) { FRandomStartMove = AValue; }
    const TContinuousStatistics&    MoveCountStatistics() const { return FMoveCountStatistics; }
    // This calculator's probe counters of the current count; merged into the table's when
    // CalculateTotal ends.
    const uEHashTable::THashStat&   HashStatistics() const { return FHashStatistics; }

private:
    template <class ACalls>
    std::uint64_t Subtree(typename ACalls::TPositionClass& APosition,
                          typename ACalls::TGeneratorClass& AGenerator, std::int64_t ADepth);

    TVyRandomGenerator              FVyRandomGenerate;
    TContinuousStatistics           FMoveCountStatistics;
    std::unique_ptr<TPosition>      FPosition;       // owned: bound to FMoveGenerator
    std::unique_ptr<TMoveGenerator> FMoveGenerator;  // owned
    uEHashTable::THashTable*        FHashTable = nullptr;  // not owned; shared by the workers
    uEHashTable::THashTable*        FShallowHashTable = nullptr;  // not owned; shared by the workers
    std::atomic<bool>               FTerminated {false};
    bool                            FRandomStartMove = false;
    TPerftCallKind                  FCallKind        = ckGeneric;
    uEHashTable::THashStat          FHashStatistics;
    uEHashTable::THashStat          FShallowHashStatistics;  // not shown anywhere
};
}  // namespace app
