#include "game/uChessCapturedPieces.h"

#include <cctype>

#include "game/uPosition.h"

namespace app {
bool TChessCapturedPieces::IsEmpty() const
{
    for (std::int64_t count : FCounts)
        if (count != 0)
            return false;
    return true;
}

std::string TChessCapturedPieces::AsString() const
{
    std::string result;
    for (int player = 0; player < 2; ++player)
        for (int kind = 1; kind <= 6; ++kind) {
            const char letter = cPieceLetters[plEnglish][kind - 1];
            for (std::int64_t n = 0; n < Count(player, kind); ++n)
                result += player == 0 ? letter
                                      : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        }
    return result;
}

void TChessCapturedPieces::ReadFromString(const TPosition& APosition, const std::string& ALine,
                                          std::size_t& AInLineIndex)
{
    Clear();
    while (AInLineIndex < ALine.size()) {
        std::size_t       index = AInLineIndex;
        const std::int8_t piece = APosition.StringToPiece(ALine, index, true, plEnglish);
        // A king is never captured, so none is ever in hand: dropping one would put a second
        // king of a side on the board.
        if (piece == 0 || piece >= cKing || piece <= -cKing)
            return;
        AInLineIndex = index;
        Add(piece > 0 ? 0 : 1, piece);
    }
}
}  // namespace app
