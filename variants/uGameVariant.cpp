#include "variants/uGameVariant.h"

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "support/uTextUtilities.h"

namespace app {
std::string TGameVariant::SideName(std::int64_t APlayerIndex) const
{
    if (APlayerIndex == 0)
        return "White";
    if (APlayerIndex == 1)
        return "Black";
    return "Player" + std::to_string(APlayerIndex + 1);
}

bool TGameVariant::GameDecided(const TPosition& APosition) const
{
    std::unique_ptr<TMoveGenerator> generator = CreateMoveGenerator();
    // Deciding only looks at the position.
    generator->SetPosition(const_cast<TPosition*>(&APosition));
    return generator->Decided();
}

TGameVariant* TGameVariants::Add(std::unique_ptr<TGameVariant> AGameVariant)
{
    FItems.push_back(std::move(AGameVariant));
    return FItems.back().get();
}

std::string TGameVariant::XBoardName() const
{
    return FXBoard.Name.empty() ? LowerCase(FName) : FXBoard.Name;
}

TGameVariant* TGameVariants::FindByName(const std::string& AGameVaraintName) const
{
    for (const auto& variant : FItems)
        if (SameText(variant->Name(), AGameVaraintName))
            return variant.get();
    for (const auto& variant : FItems)
        if (SameText(variant->XBoardName(), AGameVaraintName)
            || (!variant->OtherName().empty() && SameText(variant->OtherName(), AGameVaraintName)))
            return variant.get();
    return nullptr;
}

std::string TGameVariants::ToWinBoardString() const
{
    std::string result;
    for (const auto& variant : FItems) {
        if (!result.empty())
            result += ',';
        result += variant->XBoardName();
    }
    return result;
}

TGameVariants& GameVariants()
{
    static TGameVariants registry;
    return registry;
}
}  // namespace app
