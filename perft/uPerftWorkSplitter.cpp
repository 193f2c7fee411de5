#include "perft/uPerftWorkSplitter.h"

#include <utility>
#include <vector>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uPerftCalculator.h"

namespace app {
namespace {
// Items per worker in a shared root move: enough that the last ones, which the workers finish
// together, are a small part of it.
constexpr std::size_t cItemsPerWorker = 16;
}  // namespace

void SplitPerftWork(TPerftWork& AWork, TPosition& APosition, TMoveGenerator& AGenerator, std::int64_t AMaximalDepth,
                    std::size_t AWorkers)
{
    // The paths grow a ply at a time until there are items enough, each keeping at least
    // cFirstSharedItemDepth plies to count.
    const std::size_t  target = cItemsPerWorker * AWorkers;
    std::vector<TMove> paths;
    std::size_t        length = 0;
    std::size_t        count  = 1;
    while (count != 0 && count < target && AMaximalDepth - static_cast<std::int64_t>(length) > cFirstSharedItemDepth) {
        std::vector<TMove> longer;
        for (std::size_t item = 0; item < count; ++item) {
            const TMove* const path = paths.data() + item * length;
            for (std::size_t i = 0; i < length; ++i)
                APosition.MakeRevertableMove(path[i]);
            {
                TMoveListScope scope(AGenerator);
                TMoveList&     moves = scope.List();
                for (const TMove* move = moves.FirstMove(); move != nullptr; move = moves.NextMove()) {
                    longer.insert(longer.end(), path, path + length);
                    longer.push_back(*move);
                }
            }
            for (std::size_t i = length; i-- > 0;)
                APosition.RevertMove(path[i]);
        }
        paths = std::move(longer);
        ++length;
        count = paths.size() / length;
    }
    AWork.Reset(std::move(paths), length, AMaximalDepth - static_cast<std::int64_t>(length));
}
}  // namespace app
