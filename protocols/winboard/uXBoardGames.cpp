#include "protocols/winboard/uXBoardGames.h"

#include <sstream>

#include "game/uPosition.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uVyParser.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// The words of AText between blanks and tabs.
std::vector<std::string> Words(const std::string& AText)
{
    std::vector<std::string> words;
    std::size_t              index = 0;
    for (SkipBlanks(AText, index); index < AText.size(); SkipBlanks(AText, index)) {
        const std::size_t start = index;
        while (index < AText.size() && !IsClassBlank(AText[index]))
            ++index;
        words.push_back(AText.substr(start, index - start));
    }
    return words;
}

// A chess start position as xboard takes it: castling rights of a king off its first rank
// (racing kings) mean nothing, and engines that xboard hands the position to refuse or even
// crash on them, so they are left out.
std::string XBoardChessStart(const std::string& AStartFEN)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < AStartFEN.size();) {
        std::size_t end = AStartFEN.find(' ', start);
        if (end == std::string::npos)
            end = AStartFEN.size();
        if (end > start)
            fields.push_back(AStartFEN.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() >= 3) {
        const std::string& board     = fields[0];
        const std::size_t  lastRow   = board.rfind('/');
        const std::size_t  firstRow  = board.find('/');
        const bool whiteHome = lastRow != std::string::npos && board.find('K', lastRow) != std::string::npos;
        const bool blackHome = firstRow != std::string::npos && board.substr(0, firstRow).find('k') != std::string::npos;
        std::string rights;
        for (char c : fields[2])
            if ((c >= 'A' && c <= 'Z' && whiteHome) || (c >= 'a' && c <= 'z' && blackHome))
                rights += c;
        fields[2] = rights.empty() ? "-" : rights;
    }
    std::string fen;
    for (const std::string& field : fields)
        fen += (fen.empty() ? "" : " ") + field;
    return fen;
}

// A shogi game's position string from xboard's form: the hands in brackets after the board,
// "w" for the first player (our Black), then the counters of a chess FEN, whose last counts
// full moves. The empty text when AValue is not in this form.
std::string FromXBoardShogiForm(const std::string& AValue)
{
    std::istringstream stream(AValue);
    std::string        board;
    stream >> board;
    const std::size_t open = board.find('[');
    if (open == std::string::npos)
        return std::string();
    if (board.back() != ']')
        throw EConvertError("Hands expected in brackets but '" + EchoedToken(board.substr(open)) + "' found");
    std::string hands = board.substr(open + 1, board.size() - open - 2);
    board.resize(open);
    std::string side;
    stream >> side;
    if (side != "w" && side != "b" && !side.empty())
        throw EConvertError("Side 'w' or 'b' expected but '" + EchoedToken(side) + "' found");
    // The castling and en passant fields are "-"; the last number is the move number.
    std::string moveNumber = "1";
    for (std::string field; stream >> field;)
        if (field != "-")
            moveNumber = field;
    // Full moves to plies: the first player moves at plies 1, 3, 5 ...
    if (!moveNumber.empty() && moveNumber.size() < 10 &&
        moveNumber.find_first_not_of("0123456789") == std::string::npos && std::stoll(moveNumber) > 0)
        moveNumber = std::to_string(2 * (std::stoll(moveNumber) - 1) + (side == "b" ? 1 : 0) + 1);
    return board + " " + (side == "b" ? "w" : "b") + " " + (hands.empty() ? "-" : hands) + " " + moveNumber;
}
}  // namespace

std::vector<std::string> WinBoardSetupLines(TGameVariant& AVariant)
{
    const TXBoardGame& xboard = AVariant.XBoard();
    const std::string  start  = AVariant.CreateStartPosition()->ToFENString();
    // xboard's shogi start: the board, empty hands, and its first player, which xboard calls White.
    const std::string position = xboard.ShogiForm ? start.substr(0, start.find(' ')) + "[-] w 0 1" : XBoardChessStart(start);
    std::vector<std::string> lines = {"setup " + xboard.Pieces + " " + xboard.Board + " " + position};
    for (const std::string& moves : xboard.PieceMoves)
        lines.push_back("piece " + moves);
    return lines;
}

std::string XBoardPositionText(const TGameVariant& AVariant, const std::string& AText)
{
    std::string                    text   = AText;
    const std::vector<std::string> fields = Words(AText);
    auto number = [](const std::string& AField) {
        return AField.find_first_not_of("0123456789") == std::string::npos;
    };
    // Five fields ending in the two counters: one of castling and en passant is missing.
    if (fields.size() == 5 && number(fields[3]) && number(fields[4]))
        text = fields[0] + " " + fields[1] + " " + fields[2] + " - " + fields[3] + " " + fields[4];
    if (AVariant.XBoard().ShogiForm) {
        const std::string converted = FromXBoardShogiForm(text);
        if (!converted.empty())
            return converted;
    }
    return text;
}
}  // namespace app
