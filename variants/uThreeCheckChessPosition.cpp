#include "variants/uThreeCheckChessPosition.h"

#include <cassert>

namespace app {
namespace {
// The chess undo record followed by the counter.
constexpr std::size_t cCounterOffset = sizeof(TChessUndoRecord);
}  // namespace

TThreeCheckChessPosition::TThreeCheckChessPosition()
{
    FStack.SetItemSize(sizeof(TChessUndoRecord) + 1);
}

void TThreeCheckChessPosition::Assign(const TPosition& ASource)
{
    inherited::Assign(ASource);
    if (const auto* source = dynamic_cast<const TThreeCheckChessPosition*>(&ASource))
        FCheckCount = source->FCheckCount;
}

std::unique_ptr<TPosition> TThreeCheckChessPosition::Clone() const
{
    auto result = std::make_unique<TThreeCheckChessPosition>();
    result->Assign(*this);
    return result;
}

void TThreeCheckChessPosition::MakeRevertableMove(const TMove& AMove)
{
    const std::uint8_t count = FCheckCount;
    inherited::MakeRevertableMove(AMove);
    static_cast<std::uint8_t*>(FStack.Last())[cCounterOffset] = count;
}

void TThreeCheckChessPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const std::uint8_t*>(FStack.Last());
    assert(record != nullptr);
    if (record != nullptr)
        FCheckCount = record[cCounterOffset];
    inherited::RevertMove(AMove);
}
}  // namespace app
