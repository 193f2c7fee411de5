#include "variants/uGameVariant.h"

#include "support/uFormatting.h"

namespace app {
std::string TGameVariant::SideName(std::int64_t APlayerIndex) const
{
    if (APlayerIndex == 0)
        return "White";
    if (APlayerIndex == 1)
        return "Black";
    return "Player" + std::to_string(APlayerIndex + 1);
}

TGameVariant* TGameVariants::Add(std::unique_ptr<TGameVariant> AGameVariant)
{
    FItems.push_back(std::move(AGameVariant));
    return FItems.back().get();
}

TGameVariant* TGameVariants::FindByName(const std::string& AGameVaraintName) const
{
    for (const auto& variant : FItems)
        if (SameText(variant->Name(), AGameVaraintName))
            return variant.get();
    return nullptr;
}

std::string TGameVariants::ToWinBoardString() const
{
    std::string result;
    for (const auto& variant : FItems) {
        if (!result.empty())
            result += ',';
        result += variant->Name();
    }
    return result;
}

TGameVariants& GameVariants()
{
    static TGameVariants registry;
    return registry;
}
}  // namespace app
