#pragma once

// The pieces in hand of both sides. Owned by its position.

#include <array>
#include <cstdint>
#include <string>

#include "variants/uShogiTypes.h"

namespace app {
class TShogiCapturedPieces {
public:
    void Clear() { FCounts = {}; }
    bool IsEmpty() const;

    std::int64_t Count(std::int64_t ASide, std::int64_t AKind) const
    {
        return FCounts[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 15)];
    }
    void Add(std::int64_t ASide, std::int64_t AKind) { ++FCounts[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 15)]; }
    void Remove(std::int64_t ASide, std::int64_t AKind) { --FCounts[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 15)]; }

    // The hands field of the position string: Black's pieces, then White's, kinds from the
    // highest code down, each with its count when above 1 ("2Pl"); "-" for empty hands.
    std::string AsString() const;
    // Reads a hands field from the 0-based index up to the next blank or the end. Raises
    // EConvertError for a count of 0 or above what the game's hand can hold, a piece the
    // game cannot hold in hand, or any other character; the counts are then unchanged.
    void ReadFromString(const std::string& ALine, std::size_t& AInLineIndex, const TShogiRules& ARules);

    bool operator==(const TShogiCapturedPieces& AOther) const { return FCounts == AOther.FCounts; }

private:
    std::array<std::array<std::int64_t, 16>, 2> FCounts{};  // side × code
};
}  // namespace app
