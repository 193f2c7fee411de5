// TShogiPosition's position strings: the reader, which fills a record and leaves the position
// alone, the adoption of that record, and the writer.
#include "variants/uShogiPositionText.h"

#include <cctype>
#include <climits>
#include <vector>

#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uVyParser.h"
#include "variants/uShogiPosition.h"

namespace app {
// Parses the board field up to a blank or the end of the text, top row first, into a scratch array
// sized by this position's own board. On 9 columns, "4k4" fills four empty cells, White's king
// (-8) and four more empty cells. A malformed row throws before ARecord or AInLineIndex is
// changed.
void TShogiPosition::ReadBoard(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const
{
    const std::int64_t width  = FBoard->SqXC();
    const std::int64_t height = FBoard->SqYC();
    std::vector<std::int8_t> cells(static_cast<std::size_t>(width * height), cEmptySquare);
    std::int64_t row    = 0;  // from the top
    std::int64_t column = 0;
    // Only a short row needs testing here, because a long one is refused before its cells are
    // written.
    auto endRow = [&]() {
        if (column < width)
            throw EConvertError("Row " + std::to_string(row + 1) + " too short: " + std::to_string(column) +
                                " squares, the board has " + std::to_string(width));
    };
    std::size_t i = AInLineIndex;
    while (i < ALine.size() && ALine[i] != ' ' && ALine[i] != '\t') {
        const char c = ALine[i];
        if (c == '/') {
            endRow();
            if (++row >= height)
                throw EConvertError("Too many rows: the board has " + std::to_string(height));
            column = 0;
            ++i;
            continue;
        }
        std::int64_t squares = 1;
        std::int8_t  piece   = cEmptySquare;
        const std::size_t start = i;
        if (IsClassDigit(c)) {
            squares = 0;
            while (i < ALine.size() && IsClassDigit(ALine[i])) {
                // Digits past this cap are still consumed but no longer added, so "12345" stops at
                // 1234 and a long run of digits cannot overflow.
                if (squares < 1000)
                    squares = squares * 10 + (ALine[i] - '0');
                ++i;
            }
            if (squares == 0)
                throw EConvertError("Row " + std::to_string(row + 1) + ": an empty run of 0 squares");
        } else {
            const bool promoted = c == '+';
            if (promoted)
                ++i;
            // A '+' at the very end of the text yields a blank, which matches no piece and so ends
            // in the error below.
            const char letter = i < ALine.size() ? ALine[i] : ' ';
            const char upper  = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            std::int8_t kind  = 0;
            // Codes 1 to 8 have one-letter texts; the promoted ones all begin with '+' and are
            // reached through the prefix instead.
            for (std::int8_t code = cShogiPawn; code <= cShogiKing; ++code)
                if (cShogiPieceTexts[static_cast<std::size_t>(code)][0] == upper)
                    kind = code;
            if (kind != 0)
                ++i;
            // An unrecognised letter was not stepped over, so one more character is taken to show
            // it in the message.
            const std::string written = ALine.substr(start, i - start + (kind == 0 ? 1 : 0));
            // Gold and king have no promoted kind, so "+G" becomes 0 and is refused like an
            // unknown letter.
            if (promoted && kind != 0)
                kind = ShogiPromoted(kind);
            // A letter known to shogi is still refused if this game lacks the piece, such as "L"
            // on a 5 × 5 board.
            if (kind == 0 || !FRules.OnBoard[static_cast<std::size_t>(kind)])
                throw EConvertError("Unknown piece '" + EchoedToken(written) + "'");
            // Upper case is Black and lower case White: "+p" becomes 9, then -9.
            piece = ShogiPiece(kind, letter == upper ? 0 : 1);
        }
        // Must precede the loop below, which would otherwise write into the next row or past the
        // array.
        if (column + squares > width)
            throw EConvertError("Row " + std::to_string(row + 1) + " too long: the board has " +
                                std::to_string(width) + " squares");
        for (std::int64_t n = 0; n < squares; ++n)
            cells[static_cast<std::size_t>(row * width + column++)] = piece;
    }
    // No '/' follows the last row, so its length is checked here.
    endRow();
    if (row + 1 < height)
        throw EConvertError("Too few rows: " + std::to_string(row + 1) + ", the board has " +
                            std::to_string(height));
    ARecord.Board = BoardFromRows(width, height, cells.data(), static_cast<std::size_t>(width));
    AInLineIndex = i;
}

// Only the board is required; side, hands and move number may be left off from the end, and the
// record then keeps its defaults for them.
std::unique_ptr<TPositionRecord> TShogiPosition::ReadString(const std::string& AValue) const
{
    auto        record = std::make_unique<TShogiPositionRecord>();
    std::size_t index  = 0;
    SkipBlanks(AValue, index);
    if (index >= AValue.size())
        throw EConvertError("Empty position string");
    ReadBoard(AValue, index, *record);
    SkipBlanks(AValue, index);
    if (index < AValue.size()) {
        ReadSide(AValue, index, *record);
        SkipBlanks(AValue, index);
    }
    if (index < AValue.size()) {
        record->Hands.ReadFromString(AValue, index, TShogiRules::ForBoard(record->Board->SqXC(), record->Board->SqYC()));
        SkipBlanks(AValue, index);
    }
    if (index < AValue.size()) {
        if (!IsClassDigit(AValue[index]))
            throw EConvertError("Move number expected but '" + EchoedToken(AValue.substr(index)) + "' found");
        ReadMoveNumber(AValue, index, *record);
    }
    return record;
}

// Replaces board and hands first, so that the rules and the hash are renewed from the new
// contents.
void TShogiPosition::Adopt(const TPositionRecord& ARecord)
{
    // REQUIRES: ARecord came from this class's ReadString.
    const auto& record = static_cast<const TShogiPositionRecord&>(ARecord);
    AdoptBoard(record);
    FHands = record.Hands;
    UpdateRules();
    InitializeHash();
}

std::string TShogiPosition::ToFENString() const
{
    // The index counts from 0 and the text from 1. Widening before the addition keeps index
    // 2147483647 from overflowing; it is written as 2147483648, which ReadMoveNumber accepts.
    return BoardToString() + ' ' + SideColorToChar(FSide) + ' ' + FHands.AsString() + ' ' +
           std::to_string(static_cast<std::int64_t>(FMoveIndex) + 1);
}

// Leaves the record alone if no digit stands at the index.
void TShogiPosition::ReadMoveNumber(const std::string& ALine, std::size_t& AInLineIndex, TPositionRecord& ARecord) const
{
    if (AInLineIndex >= ALine.size() || !IsClassDigit(ALine[AInLineIndex]))
        return;
    // USI counts plies: the first move is number 1. A number whose parity contradicts the
    // side to move is taken as given, as GUIs disagree on it.
    const std::int64_t number = ReadTextNumber(ALine, AInLineIndex);
    if (number <= 0 || number - 1 > INT32_MAX)
        throw EConvertError("Game offset out of range");
    ARecord.MoveIndex = static_cast<std::int32_t>(number - 1);
}
}  // namespace app
