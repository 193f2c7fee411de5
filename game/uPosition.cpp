/*
 * Supplies the parts of a position that are the same for every game: copying the shared state and
 * turning letters into sides and pieces. Both text helpers work from the game's own virtual name
 * functions, so a game supplies only its names.
 */
#include "game/uPosition.h"

#include <cctype>

#include "game/uChessBoard.h"

namespace app {
// Constructor and destructor are defined here because the header only forward-declares
// TChessBoard, and the unique_ptr needs the full type to delete it.
TPositionRecord::TPositionRecord()  = default;
TPositionRecord::~TPositionRecord() = default;

void TPosition::Assign(const TPosition& ASource)
{
    FLongDraw  = ASource.FLongDraw;
    FMoveIndex = ASource.FMoveIndex;
    FSide      = ASource.FSide;
    FHash      = ASource.FHash;
}

char TPosition::SideColorToChar(std::int64_t APlayerIndex) const
{
    const std::string name = SideColorToString(APlayerIndex);
    if (name.empty())
        return '-';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
}

std::int8_t TPosition::StringToPiece(const std::string& ALine, std::size_t& AInLineIndex,
                                     bool ABothSides, TPieceLanguage ALanguage) const
{
    if (AInLineIndex >= ALine.size())
        return 0;
    for (int code = 1; code <= 255; ++code) {
        // Codes 128 to 255 wrap to -128 to -1, so positive codes are tried first.
        const auto        piece = static_cast<std::int8_t>(static_cast<std::uint8_t>(code));
        const std::string text  = PieceToString(piece, ALanguage);
        if (text.empty())
            return 0;
        if (ALine.compare(AInLineIndex, text.size(), text) == 0 && !ABothSides) {
            AInLineIndex += text.size();
            return piece;
        }
        if (!ABothSides || AInLineIndex + text.size() > ALine.size())
            continue;
        std::string written = ALine.substr(AInLineIndex, text.size());
        std::string upper   = written;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == text) {
            AInLineIndex += text.size();
            // If "N" names code 2, "N" returns 2 and "n" returns -2.
            return written == upper ? piece : static_cast<std::int8_t>(-piece);
        }
    }
    return 0;
}
}  // namespace app
