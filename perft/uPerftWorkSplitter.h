#pragma once

// How the workers of a perft run share out one root move: its subtree cut into items, the
// positions a few plies below it, enough of them for every worker to stay busy to the end.

#include <cstddef>
#include <cstdint>

namespace app {
class TMoveGenerator;
class TPerftWork;
class TPosition;

// The least perft depth of a shared item: a shallower one is not worth a worker's while.
constexpr std::int64_t cFirstSharedItemDepth = 4;

// Whether the workers share out a root move's subtree of perft depth ADepth, rather than each
// counting all of it.
constexpr bool SharesPerftWork(std::int64_t ADepth) { return ADepth > cFirstSharedItemDepth; }

// Fills AWork with the items of APosition's subtree of perft depth AMaximalDepth for AWorkers
// workers. Makes and reverts moves on APosition; AGenerator is set to it.
void SplitPerftWork(TPerftWork& AWork, TPosition& APosition, TMoveGenerator& AGenerator, std::int64_t AMaximalDepth,
                    std::size_t AWorkers);
}  // namespace app
