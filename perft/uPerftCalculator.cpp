#include "perft/uPerftCalculator.h"

#include <limits>

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "game/uChessPositionHash.h"
#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"

namespace app {
using uEHashTable::THashEntry;

double TContinuousStatistics::Average() const
{
    return FCount == 0 ? std::numeric_limits<double>::quiet_NaN() : FSuma / static_cast<double>(FCount);
}

namespace {

// How the recursion reaches the game model. Plain chess gets direct (qualified) calls that the
// compiler can inline; the chess variants keep their overrides; other games list their moves
// to count them.
// The last two plies counted on copies of the bit sets, without making the moves; every list's
// size still reaches the statistics.
std::uint64_t CountChessTwoPlies(TChessMoveGenerator& AGenerator, TContinuousStatistics& AStatistics)
{
    return AGenerator.CountTwoPlies(
        [](void* AContext, std::uint64_t ACount) { static_cast<TContinuousStatistics*>(AContext)->Add(static_cast<double>(ACount)); },
        &AStatistics);
}

struct TChessCalls {
    using TPositionClass  = TChessPosition;
    using TGeneratorClass = TChessMoveGenerator;
    static TMoveList*    Generate(TChessMoveGenerator& AGenerator) { return AGenerator.TChessMoveGenerator::Generate(); }
    static std::uint64_t Count(TChessMoveGenerator& AGenerator) { return AGenerator.TChessMoveGenerator::CountMoves(); }
    static void Make(TChessPosition& APosition, const TMove& AMove) { APosition.TChessPosition::MakeRevertableMove(AMove); }
    static void Revert(TChessPosition& APosition, const TMove& AMove) { APosition.TChessPosition::RevertMove(AMove); }
    // The table index of the position after AMove, guessed from the move record alone: right
    // for every move that changes neither castling rights nor an en-passant square, which is
    // enough to fetch the child's slot while the move before it is counted.
    static constexpr bool cGuessesIndex = true;
    static std::uint64_t CountTwoPlies(TChessMoveGenerator& AGenerator, TContinuousStatistics& AStatistics)
    {
        return CountChessTwoPlies(AGenerator, AStatistics);
    }
    static std::uint32_t  GuessIndexStep(const TChessPositionHash& AKeys, const TMove& AMove)
    {
        std::uint32_t step = AKeys.SquareKey(AMove.MovingPiece, AMove.FromSquare).Index() ^
                             AKeys.SquareKey(AMove.MovingPiece, AMove.ToSquare).Index();
        if (AMove.CapturedPiece != 0)
            step ^= AKeys.SquareKey(AMove.CapturedPiece, AMove.ToSquare).Index();
        return step;
    }
};

struct TChessFamilyCalls {
    using TPositionClass  = TPosition;
    using TGeneratorClass = TChessMoveGenerator;
    static TMoveList*    Generate(TChessMoveGenerator& AGenerator) { return AGenerator.Generate(); }
    static std::uint64_t Count(TChessMoveGenerator& AGenerator) { return AGenerator.CountMoves(); }
    static void          Make(TPosition& APosition, const TMove& AMove) { APosition.MakeRevertableMove(AMove); }
    static void          Revert(TPosition& APosition, const TMove& AMove) { APosition.RevertMove(AMove); }
    static constexpr bool cGuessesIndex = false;
    static std::uint64_t CountTwoPlies(TChessMoveGenerator& AGenerator, TContinuousStatistics& AStatistics)
    {
        return CountChessTwoPlies(AGenerator, AStatistics);
    }
};

struct TGenericCalls {
    using TPositionClass  = TPosition;
    using TGeneratorClass = TMoveGenerator;
    static TMoveList*    Generate(TMoveGenerator& AGenerator) { return AGenerator.Generate(); }
    static std::uint64_t Count(TMoveGenerator& AGenerator)
    {
        TMoveListScope scope(AGenerator);
        return scope.List().Count;
    }
    static void Make(TPosition& APosition, const TMove& AMove) { APosition.MakeRevertableMove(AMove); }
    static void Revert(TPosition& APosition, const TMove& AMove) { APosition.RevertMove(AMove); }
    static constexpr bool cGuessesIndex = false;
    template <class AGenerator> static std::uint64_t CountTwoPlies(AGenerator&, TContinuousStatistics&)
    {
        return TChessMoveGenerator::cTwoPliesNotCounted;
    }
};

// Every record starts with its own size.
const TMove* NextRecord(const TMove* AMove)
{
    return reinterpret_cast<const TMove*>(reinterpret_cast<const std::uint8_t*>(AMove) + AMove->Size);
}
}  // namespace

TPerftCallKind PerftCallKind(const TMoveGenerator& AGenerator, const TPosition* APosition)
{
    // The generator answers for the position of its own game, the only one it is given.
    switch (AGenerator.PerftFamily()) {
    case pfPlainChess:
        return APosition != nullptr ? ckChess : ckChessFamily;
    case pfChessFamily:
        return ckChessFamily;
    case pfGeneric:
        break;
    }
    return ckGeneric;
}

TPerftCallKind PrepareForPerft(TMoveGenerator& AGenerator, const TPosition* APosition)
{
    const TPerftCallKind kind = PerftCallKind(AGenerator, APosition);
    if (kind != ckGeneric)
        static_cast<TChessMoveGenerator&>(AGenerator).SetEvaluate(false);
    return kind;
}

TPerftCalculator::TPerftCalculator()  = default;
TPerftCalculator::~TPerftCalculator() = default;

void TPerftCalculator::SetMoveGenerator(std::unique_ptr<TMoveGenerator> AMoveGenerator,
                                        std::unique_ptr<TPosition>      APosition)
{
    FMoveGenerator = std::move(AMoveGenerator);
    FPosition      = std::move(APosition);
    FCallKind      = ckGeneric;
    if (FMoveGenerator == nullptr)
        return;
    FMoveGenerator->SetPosition(FPosition.get());
    FCallKind = PrepareForPerft(*FMoveGenerator, FPosition.get());
}

void TPerftCalculator::SetPositionFrom(const TPosition& ASource)
{
    FPosition->Assign(ASource);
    FPosition->InitializeHash();
    FMoveGenerator->SetPosition(FPosition.get());
    FCallKind = PrepareForPerft(*FMoveGenerator, FPosition.get());
    FMoveCountStatistics.Reset();
}

std::uint64_t TPerftCalculator::CalculateTotal(std::int64_t AMaximalDepth)
{
    if (AMaximalDepth <= 0)
        return 1;
    CheckPerftDepth(AMaximalDepth);
    FHashStatistics.Clear();
    const std::uint64_t result = CalculateSubtree(AMaximalDepth - 1);
    if (FHashTable != nullptr)
        FHashTable->MergeStatistics(FHashStatistics);
    return result;
}

template <class AFunction>
std::uint64_t TPerftCalculator::WithCalls(AFunction&& AFunctionValue)
{
    const auto call = [&](auto ACalls) {
        using TCalls = decltype(ACalls);
        return AFunctionValue(ACalls, static_cast<typename TCalls::TPositionClass&>(*FPosition),
                              static_cast<typename TCalls::TGeneratorClass&>(*FMoveGenerator));
    };
    switch (FCallKind) {
    case ckChess:
        return call(TChessCalls {});
    case ckChessFamily:
        return call(TChessFamilyCalls {});
    case ckGeneric:
        break;
    }
    return call(TGenericCalls {});
}

std::uint64_t TPerftCalculator::CalculateSubtree(std::int64_t ADepth)
{
    return WithCalls([&](auto ACalls, auto& APosition, auto& AGenerator) {
        return Subtree<decltype(ACalls)>(APosition, AGenerator, ADepth);
    });
}

template <class ACalls>
std::uint64_t TPerftCalculator::Child(typename ACalls::TPositionClass&  APosition,
                                      typename ACalls::TGeneratorClass& AGenerator, std::int64_t APerftDepth)
{
    // Where a count is kept depends on what recounting it costs (see SetTableDepths).
    const bool                     big   = APerftDepth >= FFirstBigDepth;
    uEHashTable::THashTable* const table = big ? FHashTable : APerftDepth >= FFirstShallowDepth ? FShallowHashTable : nullptr;
    if (table == nullptr)
        return Subtree<ACalls>(APosition, AGenerator, APerftDepth - 1);
    uEHashTable::THashStat& statistics = big ? FHashStatistics : FShallowHashStatistics;
    const THash&        depthKey  = DepthHashCodes()[static_cast<std::size_t>(APerftDepth - 1)];
    const THash&        hash      = APosition.Hash();
    const std::uint32_t hashIndex = hash.Index() ^ depthKey.Index();
    const std::uint64_t hashCode  = hash.Code() ^ depthKey.Code();

    THashEntry* const entry = table->Find(hashIndex, hashCode, statistics);
    if (entry != nullptr) {
        // Another worker may be writing this entry now: take each word once and trust the
        // copy only when its check word fits its code and count.
        const std::uint64_t code  = entry->Code();
        const std::uint64_t saved = entry->Count();
        const std::uint32_t check = entry->Check();
        if (code == hashCode) {
            if (check == THashEntry::ComputeCheck(code, saved))
                return saved;
            statistics.AddCorrupted();
        }
    }
    const std::uint64_t count = Subtree<ACalls>(APosition, AGenerator, APerftDepth - 1);
    if (FTerminated.load(std::memory_order_relaxed))
        return count;  // partial: not stored
    if (entry == nullptr || entry->Count() <= count) {
        if (THashEntry* target = table->Add(hashIndex, hashCode, statistics)) {
            target->SetCount(count);
            target->SetCheck(THashEntry::ComputeCheck(hashCode, count));
        }
    }
    return count;
}

template <class ACalls>
std::uint64_t TPerftCalculator::Subtree(typename ACalls::TPositionClass&  APosition,
                                        typename ACalls::TGeneratorClass& AGenerator, std::int64_t ADepth)
{
    if (ADepth <= 0) {
        const std::uint64_t count = ACalls::Count(AGenerator);
        FMoveCountStatistics.Add(static_cast<double>(count));
        return count;
    }
    // A stopped run does not start a count it would only throw away.
    if (ADepth == 1 && FFirstShallowDepth > 1 && FFirstBigDepth > 1 && !FTerminated.load(std::memory_order_relaxed))
        if (const std::uint64_t count = ACalls::CountTwoPlies(AGenerator, FMoveCountStatistics);
            count != TChessMoveGenerator::cTwoPliesNotCounted)
            return count;
    TMoveListScope      scope(AGenerator, ACalls::Generate(AGenerator));
    TMoveList*          list = &scope.List();
    const std::uint64_t moveCount = list->Count;
    FMoveCountStatistics.Add(static_cast<double>(moveCount));
    if (moveCount == 0)
        return 0;

    // Workers of one root move start each node at their own random move, so that they count
    // different parts of the subtree first and fill the table for each other.
    const TMove* first = list->FirstMove();
    const TMove* move  = first;
    std::uint64_t index = 0;
    if (FRandomStartMove) {
        const std::uint64_t start = FVyRandomGenerate.RangeU4(static_cast<std::uint32_t>(moveCount - 1));
        for (; index < start; ++index)
            move = NextRecord(move);
    }

    // The children's slots are fetched one move ahead: a probe that misses the cache would
    // otherwise wait for memory at every child.
    uEHashTable::THashTable* const childTable = ADepth >= FFirstBigDepth        ? FHashTable
                                                : ADepth >= FFirstShallowDepth ? FShallowHashTable
                                                                               : nullptr;
    std::uint32_t                  childBase  = 0;
    const TChessPositionHash*      keys       = nullptr;
    if constexpr (ACalls::cGuessesIndex) {
        if (childTable != nullptr) {
            keys = &ChessPositionHash();
            THash side {0, 0};
            keys->SwapSideToMove(side);
            childBase = APosition.Hash().Index() ^ side.Index() ^
                        DepthHashCodes()[static_cast<std::size_t>(ADepth - 1)].Index();
            childTable->Prefetch(childBase ^ ACalls::GuessIndexStep(*keys, *move));
        }
    }

    std::uint64_t sum = 0;
    for (std::uint64_t visited = 0; visited < moveCount; ++visited) {
        if constexpr (ACalls::cGuessesIndex) {
            if (keys != nullptr && visited + 1 < moveCount) {
                const TMove* next = index + 1 == moveCount ? first : NextRecord(move);
                childTable->Prefetch(childBase ^ ACalls::GuessIndexStep(*keys, *next));
            }
        }
        ACalls::Make(APosition, *move);
        const std::uint64_t count = Child<ACalls>(APosition, AGenerator, ADepth);
        if (FTerminated.load(std::memory_order_relaxed))
            return sum;  // the position is discarded with the worker: no revert needed
        sum += count;
        ACalls::Revert(APosition, *move);
        if (++index == moveCount) {
            index = 0;
            move  = first;
        } else
            move = NextRecord(move);
    }
    return sum;
}

std::uint64_t TPerftCalculator::CountPosition(std::int64_t APerftDepth)
{
    return WithCalls([&](auto ACalls, auto& APosition, auto& AGenerator) {
        return Child<decltype(ACalls)>(APosition, AGenerator, APerftDepth);
    });
}

std::uint64_t TPerftCalculator::CountItem(TPerftWork& AWork, std::size_t AItem)
{
    const TMove* const path = AWork.Path(AItem);
    for (std::size_t i = 0; i < AWork.PathLength(); ++i)
        FPosition->MakeRevertableMove(path[i]);
    const std::uint64_t count = CountPosition(AWork.ItemDepth());
    if (FTerminated.load(std::memory_order_relaxed))
        return count;  // the position is discarded with the worker
    for (std::size_t i = AWork.PathLength(); i-- > 0;)
        FPosition->RevertMove(path[i]);
    AWork.Result(AItem).store(count + 1, std::memory_order_release);
    return count;
}

std::uint64_t TPerftCalculator::CalculateWork(TPerftWork& AWork)
{
    CheckPerftDepth(AWork.ItemDepth() + static_cast<std::int64_t>(AWork.PathLength()));
    FHashStatistics.Clear();
    for (std::size_t item = AWork.Take(); item < AWork.ItemCount(); item = AWork.Take()) {
        CountItem(AWork, item);
        if (FTerminated.load(std::memory_order_relaxed))
            return 0;
    }
    // Every item is taken; those still open are counted here too, beside the worker on them.
    std::uint64_t sum = 0;
    for (std::size_t item = 0; item < AWork.ItemCount(); ++item) {
        const std::uint64_t result = AWork.Result(item).load(std::memory_order_acquire);
        sum += result != 0 ? result - 1 : CountItem(AWork, item);
        if (FTerminated.load(std::memory_order_relaxed))
            return sum;
    }
    if (FHashTable != nullptr)
        FHashTable->MergeStatistics(FHashStatistics);
    return sum;
}

void TPerftWork::Reset(std::vector<TMove> AMoves, std::size_t APathLength, std::int64_t AItemDepth)
{
    FMoves      = std::move(AMoves);
    FPathLength = APathLength;
    FItemCount  = APathLength == 0 ? 1 : FMoves.size() / APathLength;
    FItemDepth  = AItemDepth;
    FNext.store(0, std::memory_order_relaxed);
    FResults = std::make_unique<std::atomic<std::uint64_t>[]>(FItemCount);
    for (std::size_t i = 0; i < FItemCount; ++i)
        FResults[i].store(0, std::memory_order_relaxed);
}
}  // namespace app
