#pragma once

// The tables of one perft run: the user's big table, its active part sized to the run's tree,
// and the run's own small table for subtrees of a small remaining depth, with the perft depths
// from which each keeps counts; and the thread that brings their pages in beside the workers.
//
// Thread safety: belongs to the run's coordinator thread. The tables themselves are shared
// with the workers, who only probe them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace app {
class TMoveGenerator;
struct TMoveList;
class TPosition;
namespace uEHashTable {
class THashTable;
}

class TPerftRunTables {
public:
    TPerftRunTables();
    TPerftRunTables(const TPerftRunTables&)            = delete;
    TPerftRunTables& operator=(const TPerftRunTables&) = delete;
    // Stops bringing pages in first: that thread uses the tables.
    ~TPerftRunTables();

    // Whether a run of that depth uses the big table: a smaller tree is counted without one
    // (recounting its small subtrees costs less than probing).
    static bool UsedAt(std::int64_t AMaximalDepth);

    // Chooses the tables' depths and sizes from the tree of APosition to perft depth
    // AMaximalDepth, whose root moves ARootMoves are, and starts bringing their pages in.
    // Without a big table that has a block, or for a run that uses none, the run keeps no
    // counts: no small table, the default depths. Makes and reverts moves on APosition;
    // AGenerator is set to it.
    void Prepare(uEHashTable::THashTable* ABig, TPosition& APosition, TMoveGenerator& AGenerator,
                 TMoveList& ARootMoves, std::int64_t AMaximalDepth);
    // Stops bringing pages in and waits for that thread: the pages are worth bringing in only
    // while they can still save the workers a first touch.
    void StopPrefault();

    // The run's small table; nullptr when it keeps none.
    uEHashTable::THashTable* Shallow() const { return FShallow.get(); }
    std::int64_t             FirstShallowDepth() const { return FFirstShallowDepth; }
    std::int64_t             FirstBigDepth() const { return FFirstBigDepth; }

private:
    std::unique_ptr<uEHashTable::THashTable> FShallow;
    std::int64_t                             FFirstShallowDepth = 2;
    std::int64_t                             FFirstBigDepth     = 4;
    std::thread                              FPrefaulter;
    std::atomic<bool>                        FPrefaultStop {false};
};
}  // namespace app
