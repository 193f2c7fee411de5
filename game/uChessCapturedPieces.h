#pragma once

// The pieces each side has captured; also the crazyhouse pocket. Owned by its position.

#include <array>
#include <cstdint>
#include <string>

namespace app {
class TPosition;

class TChessCapturedPieces {
public:
    // Kinds above 6 count as pawns.
    void Add(std::int64_t APlayer, std::int64_t APiece) { ++FCounts[Index(APlayer, APiece)]; }
    void Remove(std::int64_t APlayer, std::int64_t APiece) { --FCounts[Index(APlayer, APiece)]; }
    void Clear() { FCounts = {}; }
    bool IsEmpty() const;

    // White's pieces in upper case, then Black's in lower case, pawn … king, each letter
    // repeated by its count: "PPq".
    std::string AsString() const;
    // Clears, then reads piece letters from the 0-based index to the end of the text. A
    // character that is no chess piece ends the reading, leaving the index on it.
    void ReadFromString(const TPosition& APosition, const std::string& ALine,
                        std::size_t& AInLineIndex);
    void ReadFromString(const TPosition& APosition, const std::string& ALine)
    {
        std::size_t index = 0;
        ReadFromString(APosition, ALine, index);
    }

    std::int64_t Count(std::int64_t APlayer, std::int64_t APiece) const
    {
        return FCounts[Index(APlayer, APiece)];
    }
    const std::array<std::int64_t, 14>& Counts() const { return FCounts; }
    bool operator==(const TChessCapturedPieces& AOther) const { return FCounts == AOther.FCounts; }

private:
    static std::size_t Index(std::int64_t APlayer, std::int64_t APiece)
    {
        const std::int64_t kind = APiece < 0 ? -APiece : APiece;
        return static_cast<std::size_t>((APlayer & 1) * 7 + (kind >= 1 && kind <= 6 ? kind : 1));
    }

    std::array<std::int64_t, 14> FCounts{};  // player × 7 + kind; index 0 of each player stays 0
};
}  // namespace app
