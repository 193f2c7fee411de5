/*
 * Writes the hands as text and reads them back. Case tells the side: upper for side 0, lower for
 * side 1. Reading is looser than writing, since kinds may come in any order and repeated entries
 * add up, and it gathers counts in a local table that replaces FCounts only at the end.
 */
#include "variants/uShogiCapturedPieces.h"

#include <cctype>

#include "support/uErrors.h"

namespace app {
bool TShogiCapturedPieces::IsEmpty() const
{
    for (const auto& side : FCounts)
        for (std::int64_t count : side)
            if (count != 0)
                return false;
    return true;
}

std::string TShogiCapturedPieces::AsString() const
{
    std::string result;
    for (int side = 0; side < 2; ++side)
        for (int kind = cShogiPromotedRook; kind >= cShogiPawn; --kind) {
            const std::int64_t count = Count(side, kind);
            if (count <= 0)
                continue;
            if (count > 1)
                result += std::to_string(count);
            // A copy, so lowering the case leaves the shared table unchanged.
            std::string text = cShogiPieceTexts[static_cast<std::size_t>(kind)];
            if (side == 1)
                for (char& c : text)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            result += text;
        }
    return result.empty() ? std::string("-") : result;
}

void TShogiCapturedPieces::ReadFromString(const std::string& ALine, std::size_t& AInLineIndex,
                                          const TShogiRules& ARules)
{
    auto isEnd = [&](std::size_t AIndex) {
        return AIndex >= ALine.size() || ALine[AIndex] == ' ' || ALine[AIndex] == '\t';
    };
    std::size_t index = AInLineIndex;
    // Only a dash standing alone means empty hands; "-P" goes on to the loop and raises.
    if (index < ALine.size() && ALine[index] == '-' && isEnd(index + 1)) {
        Clear();
        AInLineIndex = index + 1;
        return;
    }
    // Starts at zero, so a field with no characters also empties both hands.
    decltype(FCounts) counts{};
    while (!isEnd(index)) {
        const std::size_t entry = index;
        std::int64_t      count = 1;
        if (std::isdigit(static_cast<unsigned char>(ALine[index]))) {
            count = 0;
            while (index < ALine.size() && std::isdigit(static_cast<unsigned char>(ALine[index]))) {
                // Growth stops once the count reaches 1000, so it never exceeds 9999 and long
                // digit runs cannot overflow; the remaining digits are still consumed.
                if (count < 1000)
                    count = count * 10 + (ALine[index] - '0');
                ++index;
            }
        }
        if (isEnd(index))
            throw EConvertError("Hand: count '" + ALine.substr(entry, index - entry) + "' without a piece");
        const char  letter = ALine[index++];
        const char  upper  = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        std::int8_t kind   = 0;
        // The king is included, so K is recognised and HandCapacity decides whether it may be
        // held.
        for (std::int8_t code = cShogiPawn; code <= cShogiKing; ++code)
            if (cShogiPieceTexts[static_cast<std::size_t>(code)][0] == upper)
                kind = code;
        const std::string written = ALine.substr(entry, index - entry);
        if (kind == 0)
            throw EConvertError("Hand: '" + written + "' is no piece");
        const std::int64_t capacity = ARules.HandCapacity[static_cast<std::size_t>(kind)];
        if (capacity == 0)
            throw EConvertError("Hand: '" + written + "' cannot be held in hand in this game");
        const int side  = letter == upper ? 0 : 1;
        auto&     total = counts[static_cast<std::size_t>(side)][static_cast<std::size_t>(kind)];
        // The limit applies to the running total: with a capacity of 18, "10P9P" raises at the
        // second entry, as 10 + 9 is 19.
        if (count == 0 || total + count > capacity)
            throw EConvertError("Hand: '" + written + "' is not a count from 1 to " + std::to_string(capacity));
        total += count;
    }
    // Reached only when every entry was accepted, so a raise leaves the caller's index unmoved
    // too.
    FCounts      = counts;
    AInLineIndex = index;
}
}  // namespace app
