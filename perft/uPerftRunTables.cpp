#include "perft/uPerftRunTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uEHashTable.h"

namespace app {
namespace {
// The run's table of small subtrees: every page of it is touched soon, so it is kept as small
// as its counts allow (measured on chess with one thread: 2 to 4 MiB best at depth 6; at depth
// 7 16 MiB took 1.70 s of processor time, 4 MiB 2.09 s (30.0 M generator runs against 23.6 M)
// and 64 MiB 1.87 s; at depth 8 256 MiB needed 269 M generator runs, 64 MiB 294 M and 16 MiB
// 414 M, 1 GiB no fewer than 256 MiB). It grows sixteenfold a ply from depth 7, as the
// distinct positions of chess do, up to 1 GiB. Those figures are chess's, about 20 moves a
// ply: a game with fewer moves at the root (dobutsu shogi has 4) holds far fewer small subtrees
// at the same depth, so its depth is first scaled down to the chess depth of a tree as large
// (dobutsu at depth 10 took 5 times longer with 256 MiB than with 4 MiB, the table's first
// touches costing more than the whole count).
std::int64_t ShallowHashMiB(std::int64_t ADepth, std::uint64_t ARootMoves)
{
    constexpr double cChessMoves = 20.0;
    const double moves = std::max(2.0, static_cast<double>(ARootMoves));
    const double depth = static_cast<double>(ADepth) * std::min(1.0, std::log(moves) / std::log(cChessMoves));
    std::int64_t size = depth < 7 ? 4 : 16;
    for (std::int64_t d = 8; d <= depth && size < 1024; ++d)
        size *= 16;
    return std::min<std::int64_t>(size, 1024);
}

// The shallow table comes beside the big one, which is the memory the user gave perft: it
// takes no more than a quarter of that (and at least one huge page).
std::int64_t ShallowHashCapMiB(const uEHashTable::THashTable& ABig)
{
    return std::max<std::int64_t>(2, static_cast<std::int64_t>(ABig.AllocatedSize() >> 20) / 4);
}

// The slots of a table for about AEntries counts with AFactor slots each, at least 2 MiB (a huge
// page) of them. Spread over the whole default table (a third of the memory), each of a few
// thousand counts took a page of its own, and those first touches were most of a short run
// (dobutsu at depth 10: 8,000 counts stored, a third of its time in the system).
std::uint64_t ActiveItemsFor(double AEntries, double AFactor)
{
    constexpr double cEntryBytes = static_cast<double>(sizeof(uEHashTable::THashBucket)) / uEHashTable::THashBucket::cSlots;
    const double bytes = std::max(2.0 * 1048576, AFactor * AEntries * cEntryBytes);
    return bytes >= 1e18 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes / cEntryBytes);
}

// Generator runs that a probe must save to be made, in the shallow and in the big table.
// Measured on dobutsu shogi (about 3.6 moves a ply, many transpositions): counts of depth 2
// kept in the shallow table saved a tenth of the time against recounting them; the big
// table from depth 4 or from depth 7 made no difference.
constexpr double cShallowProbeRuns = 1;
constexpr double cBigProbeRuns     = 1000;

// The least perft depth of a count that a run keeps in a table: the shallow table starts at
// perft 2 and is only made where counts from the third ply down exist (see Prepare).
constexpr std::int64_t cFirstHashedRunDepth = 5;
}  // namespace

TPerftRunTables::TPerftRunTables() = default;

TPerftRunTables::~TPerftRunTables() { StopPrefault(); }

bool TPerftRunTables::UsedAt(std::int64_t AMaximalDepth) { return AMaximalDepth >= cFirstHashedRunDepth; }

void TPerftRunTables::Prepare(uEHashTable::THashTable* ABig, TPosition& APosition, TMoveGenerator& AGenerator,
                              TMoveList& ARootMoves, std::int64_t AMaximalDepth)
{
    StopPrefault();
    FShallow.reset();
    FFirstShallowDepth = 2;
    FFirstBigDepth     = 4;
    if (ABig == nullptr || ABig->AllocatedItems() == 0 || ARootMoves.Count == 0 || !UsedAt(AMaximalDepth))
        return;
    // The branching factor: the moves of the root and of its children.
    std::uint64_t replies = 0;
    for (const TMove* move = ARootMoves.FirstMove(); move != nullptr; move = ARootMoves.NextMove()) {
        APosition.MakeRevertableMove(*move);
        {
            TMoveListScope scope(AGenerator);
            replies += scope.List().Count;
        }
        APosition.RevertMove(*move);
    }
    const double rootMoves = static_cast<double>(ARootMoves.Count);
    const double branching = std::max(2.0, (rootMoves + static_cast<double>(replies) / rootMoves) / 2);
    // A count of perft depth r costs about branching^(r - 1) generator runs to recount. The
    // big table takes the counts that are worth keeping over many runs of the shallow one's,
    // where a thousand runs and more are saved for each.
    auto firstDepthCosting = [branching](double ARuns, std::int64_t AFrom) {
        std::int64_t depth = AFrom;
        while (depth < 64 && std::pow(branching, static_cast<double>(depth - 1)) < ARuns)
            ++depth;
        return depth;
    };
    FFirstShallowDepth = firstDepthCosting(cShallowProbeRuns, 2);
    FFirstBigDepth     = firstDepthCosting(cBigProbeRuns, FFirstShallowDepth + 1);
    // The deepest count a worker probes is of perft depth MaximalDepth - 2.
    const std::int64_t deepest = AMaximalDepth - 2;
    const bool         big     = deepest >= FFirstBigDepth;
    if (big) {
        // About four slots for each count stored: the positions above FFirstBigDepth.
        const double entries = std::pow(branching, static_cast<double>(AMaximalDepth - FFirstBigDepth));
        ABig->SetActiveItems(ActiveItemsFor(entries, 4));
    }
    // A position two plies below the root has only one way there: the shallow table pays
    // only for counts from the third ply down (a short run has none, and is spared the table).
    if (AMaximalDepth - 3 >= FFirstShallowDepth) {
        const double  entries = std::pow(branching, static_cast<double>(AMaximalDepth - FFirstShallowDepth));
        const std::int64_t megabytes =
            std::min<std::int64_t>({ShallowHashMiB(AMaximalDepth, ARootMoves.Count), ShallowHashCapMiB(*ABig),
                                    static_cast<std::int64_t>(ActiveItemsFor(entries, 2) * sizeof(uEHashTable::THashBucket) /
                                                              uEHashTable::THashBucket::cSlots >> 20)});
        FShallow = std::make_unique<uEHashTable::THashTable>();  // entries of 20 bytes
        FShallow->ReallocateMemory(megabytes);
        FShallow->SetActiveItems(FShallow->AllocatedItems());  // in huge pages
    }
    // Both tables' pages are brought in beside the workers: their first touches would stop
    // a worker for the time of thousands of nodes each.
    FPrefaultStop.store(false, std::memory_order_relaxed);
    uEHashTable::THashTable* const shallow = FShallow.get();
    uEHashTable::THashTable* const table   = big ? ABig : nullptr;
    if (shallow != nullptr || table != nullptr)
        FPrefaulter = std::thread([this, shallow, table] {
            if (shallow != nullptr)
                shallow->Prefault(FPrefaultStop);
            if (table != nullptr)
                table->Prefault(FPrefaultStop);
        });
}

void TPerftRunTables::StopPrefault()
{
    FPrefaultStop.store(true, std::memory_order_relaxed);
    if (FPrefaulter.joinable())
        FPrefaulter.join();
}
}  // namespace app
