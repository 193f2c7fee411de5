#pragma once

// Counting one perft subtree on the calling thread, with the shared table of subtree counts.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/uMove.h"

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
// REQUIRES: APosition, when given, is a position of the generator's own game.
TPerftCallKind PerftCallKind(const TMoveGenerator& AGenerator, const TPosition* APosition);
// The routine for the pair; a chess-family generator's evaluation, which perft never reads,
// is switched off.
TPerftCallKind PrepareForPerft(TMoveGenerator& AGenerator, const TPosition* APosition);

// The work of one root move when several workers count it: the positions a few plies below
// it, each a path of moves from it, whose perft counts add up to the root move's. Each worker
// takes the next open item through one shared index, then adds up all items' counts, counting
// itself those another worker is still on (each in its own random order, the two then share
// that item's subtree through the table). So every worker ends with the whole count on its
// own, whatever the others did, and the workers' counts can still be compared. Written by the coordinator before the workers start.
class TPerftWork {
public:
    // The items: the paths of APathLength moves from the root move's position (AMoves holds
    // them one after another), each to be counted to perft depth AItemDepth ≥ 1.
    void Reset(std::vector<TMove> AMoves, std::size_t APathLength, std::int64_t AItemDepth);

    std::size_t  ItemCount() const { return FItemCount; }
    std::size_t  PathLength() const { return FPathLength; }
    std::int64_t ItemDepth() const { return FItemDepth; }
    const TMove* Path(std::size_t AItem) const { return FMoves.data() + AItem * FPathLength; }
    // The next item nobody has taken; ItemCount() when all are taken.
    std::size_t  Take() { return FNext.fetch_add(1, std::memory_order_relaxed); }
    // Count of an item plus one once a worker has counted it, 0 before.
    std::atomic<std::uint64_t>& Result(std::size_t AItem) { return FResults[AItem]; }

private:
    std::vector<TMove>                            FMoves;
    std::size_t                                   FPathLength = 0;
    std::size_t                                   FItemCount  = 0;
    std::int64_t                                  FItemDepth  = 0;
    alignas(64) std::atomic<std::size_t>          FNext {0};
    std::unique_ptr<std::atomic<std::uint64_t>[]> FResults;
};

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

    // Makes the bound position a copy of ASource (of the same game) and starts the move
    // statistics anew; the generator stays, with its stack and tables.
    void SetPositionFrom(const TPosition& ASource);

    // Perft of the bound position at AMaximalDepth: 1 for a depth ≤ 0. Raises
    // EArgumentOutOfRangeException above the deepest depth with keys (CheckPerftDepth).
    // REQUIRES: a move generator is set.
    std::uint64_t CalculateTotal(std::int64_t AMaximalDepth);
    // Perft of the bound position at ADepth + 1 (the moves of the last ply are counted, not
    // made); a terminated count returns its partial sum.
    std::uint64_t CalculateSubtree(std::int64_t ADepth);
    // The sum of the work's items, each counted from the bound position (see TPerftWork); a
    // terminated count returns a partial sum.
    std::uint64_t CalculateWork(TPerftWork& AWork);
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
    // The least perft depths whose counts go to the shallow and to the big table: a subtree
    // that costs less to recount than a probe that misses the cache is recounted, one whose
    // pages of the big table would be touched for it alone goes to the shallow table. The
    // same for all workers of a run (2 and 4 after creation).
    void                            SetTableDepths(std::int64_t AFirstShallow, std::int64_t AFirstBig)
    {
        FFirstShallowDepth = AFirstShallow;
        FFirstBigDepth     = AFirstBig;
    }
    bool                            RandomStartMove() const { return FRandomStartMove; }
    void                            SetRandomStartMove(bool AValue) { FRandomStartMove = AValue; }
    const TContinuousStatistics&    MoveCountStatistics() const { return FMoveCountStatistics; }
    // This calculator's probe counters of the current count; merged into the table's when
    // CalculateTotal ends.
    const uEHashTable::THashStat&   HashStatistics() const { return FHashStatistics; }

private:
    // Perft of the bound position at APerftDepth ≥ 1, taken from the table or counted and stored.
    std::uint64_t CountPosition(std::int64_t APerftDepth);
    std::uint64_t CountItem(TPerftWork& AWork, std::size_t AItem);
    template <class ACalls>
    std::uint64_t Child(typename ACalls::TPositionClass& APosition, typename ACalls::TGeneratorClass& AGenerator,
                        std::int64_t APerftDepth);
    template <class ACalls>
    std::uint64_t Subtree(typename ACalls::TPositionClass& APosition,
                          typename ACalls::TGeneratorClass& AGenerator, std::int64_t ADepth);
    // AFunction (calls, position, generator) with the call set of FCallKind and the bound
    // position and generator as its classes: the one place that turns the kind into types.
    template <class AFunction>
    std::uint64_t WithCalls(AFunction&& AFunctionValue);

    TVyRandomGenerator              FVyRandomGenerate;
    TContinuousStatistics           FMoveCountStatistics;
    std::unique_ptr<TPosition>      FPosition;       // owned: bound to FMoveGenerator
    std::unique_ptr<TMoveGenerator> FMoveGenerator;  // owned
    uEHashTable::THashTable*        FHashTable = nullptr;  // not owned; shared by the workers
    uEHashTable::THashTable*        FShallowHashTable = nullptr;  // not owned; shared by the workers
    std::atomic<bool>               FTerminated {false};
    bool                            FRandomStartMove = false;
    std::int64_t                    FFirstShallowDepth = 2;
    std::int64_t                    FFirstBigDepth     = 4;
    TPerftCallKind                  FCallKind        = ckGeneric;
    uEHashTable::THashStat          FHashStatistics;
    uEHashTable::THashStat          FShallowHashStatistics;  // not shown anywhere
};
}  // namespace app
