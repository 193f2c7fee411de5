#include "variants/uCrazyhouseChessPosition.h"

#include <array>
#include <cassert>
#include <vector>

#include "game/uChessPositionText.h"
#include "support/uErrors.h"
#include "support/uRandomGenerators.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// The chess undo record followed by the marker of the piece the move captured.
constexpr std::size_t cCapturedMarkerOffset = sizeof(TChessUndoRecord);


// Keys of the pocket per side, kind and count; counts above the table share its last key.
class TPocketKeys {
public:
    static constexpr std::int64_t cMaxCount = 64;

    TPocketKeys()
    {
        // Seeded apart from the board keys' generator (seed 0), whose draws they must not repeat.
        TVyRandomGenerator random;
        random.SetSeed(0x706F636B6574ULL);
        for (auto& side : FKeys)
            for (auto& kind : side)
                for (std::size_t count = 1; count < kind.size(); ++count) {
                    const std::uint32_t index = random.RandomU4();
                    kind[count]               = THash(index, random.RandomU8());
                }
    }
    const THash& Key(std::int64_t ASide, std::int64_t AKind, std::int64_t ACount) const
    {
        const std::int64_t count = ACount < 0 ? 0 : ACount > cMaxCount ? cMaxCount : ACount;
        return FKeys[static_cast<std::size_t>(ASide & 1)][static_cast<std::size_t>(AKind & 7)][static_cast<std::size_t>(count)];
    }
    // ACount pieces become ACount + ADelta.
    void Change(THash& AHash, std::int64_t ASide, std::int64_t AKind, std::int64_t ACount, std::int64_t ADelta) const
    {
        AHash.Swap(Key(ASide, AKind, ACount));
        AHash.Swap(Key(ASide, AKind, ACount + ADelta));
    }

private:
    std::array<std::array<std::array<THash, cMaxCount + 1>, 8>, 2> FKeys{};  // count 0 has no key
};

const TPocketKeys& PocketKeys()
{
    static const TPocketKeys keys;
    return keys;
}

std::int64_t KindOf(std::int8_t APiece)
{
    const std::int64_t kind = APiece < 0 ? -APiece : APiece;
    return kind >= cPawn && kind <= cKing ? kind : cPawn;
}
}  // namespace

THash TCrazyhouseChessPosition::GetHash() const
{
    THash result = inherited::GetHash();
    for (int side = 0; side < 2; ++side)
        for (std::int64_t kind = cPawn; kind <= cKing; ++kind)
            result.Swap(PocketKeys().Key(side, kind, FCapturedPieces.Count(side, kind)));
    return result;
}

TCrazyhouseChessPosition::TCrazyhouseChessPosition()
{
    FStack.SetItemSize(sizeof(TChessUndoRecord) + 1);
}

void TCrazyhouseChessPosition::Assign(const TPosition& ASource)
{
    inherited::Assign(ASource);
    const auto* source = dynamic_cast<const TCrazyhouseChessPosition*>(&ASource);
    FPromoted          = source != nullptr ? source->FPromoted : std::array<bool, 128>{};
}

std::unique_ptr<TPosition> TCrazyhouseChessPosition::Clone() const
{
    auto result = std::make_unique<TCrazyhouseChessPosition>();
    result->Assign(*this);
    return result;
}

void TCrazyhouseChessPosition::DoMove(const TMove& AMove)
{
    const int               side     = FSide;
    const auto              from     = static_cast<std::size_t>(AMove.FromSquare & 127);
    const auto              to       = static_cast<std::size_t>(AMove.ToSquare & 127);
    const bool              promoted = AMove.Kind != mkDrop && FPromoted[from];
    const bool              captured = AMove.CapturedPiece != cEmptySquare && FPromoted[to];
    // The pocket's keys, from the counts before the move.
    const TPocketKeys& keys = PocketKeys();
    if (AMove.Kind == mkDrop) {
        const std::int64_t kind = KindOf(AMove.MovingPiece);
        keys.Change(FHash, side, kind, FCapturedPieces.Count(side, kind), -1);
    } else if (AMove.Kind == mkEnPassant) {
        keys.Change(FHash, side, cPawn, FCapturedPieces.Count(side, cPawn), 1);
    } else if (AMove.CapturedPiece != cEmptySquare) {
        const std::int64_t kind = captured ? cPawn : KindOf(AMove.CapturedPiece);
        keys.Change(FHash, side, kind, FCapturedPieces.Count(side, kind), 1);
    }
    inherited::DoMove(AMove);
    if (captured) {
        FCapturedPieces.Remove(side, AMove.CapturedPiece);
        FCapturedPieces.Add(side, cPawn);
    }
    switch (AMove.Kind) {
    case mkDrop:
        FPromoted[to] = false;
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle:
        break;
    default:
        FPromoted[to]   = promoted || IsPromotion(AMove.Kind);
        FPromoted[from] = false;
        break;
    }
}

void TCrazyhouseChessPosition::MakeRevertableMove(const TMove& AMove)
{
    const bool captured = AMove.CapturedPiece != cEmptySquare && FPromoted[static_cast<std::size_t>(AMove.ToSquare & 127)];
    inherited::MakeRevertableMove(AMove);
    static_cast<std::uint8_t*>(FStack.Last())[cCapturedMarkerOffset] = captured ? 1 : 0;
}

void TCrazyhouseChessPosition::RevertMove(const TMove& AMove)
{
    const auto* record = static_cast<const std::uint8_t*>(FStack.Last());
    assert(record != nullptr);
    const bool captured = record != nullptr && record[cCapturedMarkerOffset] != 0;
    inherited::RevertMove(AMove);
    const int  side = FSide;
    const auto from = static_cast<std::size_t>(AMove.FromSquare & 127);
    const auto to   = static_cast<std::size_t>(AMove.ToSquare & 127);
    switch (AMove.Kind) {
    case mkDrop:
        FPromoted[to] = false;
        break;
    case mkKingSideCastle:
    case mkQueenSideCastle:
        break;
    default:
        FPromoted[from] = !IsPromotion(AMove.Kind) && FPromoted[to];
        FPromoted[to]   = captured;
        break;
    }
    if (captured) {
        FCapturedPieces.Remove(side, cPawn);
        FCapturedPieces.Add(side, AMove.CapturedPiece);
    }
}

std::string TCrazyhouseChessPosition::BoardToString() const
{
    std::string result = inherited::BoardToString();
    if (!FCapturedPieces.IsEmpty())
        result += "[" + FCapturedPieces.AsString() + "]";
    return result;
}

std::string TCrazyhouseChessPosition::PieceMarker(std::int64_t ASquare) const
{
    const std::int8_t cell = FBoard->Squares()[static_cast<std::size_t>(ASquare)];
    return PieceOnSquare(cell) && IsPromoted(ASquare) ? "~" : "";
}

void TCrazyhouseChessPosition::ReadBoard(const std::string& ALine, std::size_t& AInLineIndex,
                                         TChessPositionRecord& ARecord) const
{
    // The chess reader gets the field without markers; the markers are noted by row and
    // column of the piece they follow.
    struct TMark {
        std::int64_t Row;  // from the top
        std::int64_t Column;
    };
    std::vector<TMark> marks;
    std::string        field;
    std::size_t        end      = AInLineIndex;
    std::int64_t       row      = 0;
    std::int64_t       column   = 0;
    bool               inPocket = false;
    char               previous = 0;
    for (; end < ALine.size() && ALine[end] != ' ' && ALine[end] != '\t'; ++end) {
        const char c = ALine[end];
        if (c == '[')
            inPocket = true;
        else if (c == ']')
            inPocket = false;
        if (c == '~') {
            const char piece = static_cast<char>(previous | 0x20);  // lower case
            if (inPocket || (piece != 'n' && piece != 'b' && piece != 'r' && piece != 'q'))
                throw EConvertError(std::string("Promotion marker ~ after '") + (previous == 0 ? ' ' : previous) +
                                    "': only a knight, bishop, rook or queen on the board can be promoted");
            marks.push_back({row, column - 1});
            previous = c;
            continue;
        }
        field += c;
        previous = c;
        if (inPocket || c == ']')
            continue;
        if (c == '/') {
            ++row;
            column = 0;
        } else if (IsClassDigit(c)) {
            std::int64_t count = c - '0';
            while (end + 1 < ALine.size() && IsClassDigit(ALine[end + 1])) {
                count = count * 10 + (ALine[++end] - '0');
                field += ALine[end];
                if (count > 1000)
                    count = 1000;
            }
            column += count;
            previous = 0;
        } else {
            ++column;
        }
    }
    const std::string stripped  = ALine.substr(0, AInLineIndex) + field + ALine.substr(end);
    std::size_t       index     = AInLineIndex;
    inherited::ReadBoard(stripped, index, ARecord);
    AInLineIndex = index + (end - AInLineIndex - field.size());
    const TChessBoard& board = *ARecord.Board;
    const std::int64_t rows  = board.SqYC();
    for (const TMark& mark : marks) {
        if (mark.Row >= rows || mark.Column < 0 || mark.Column >= board.SqXC())
            continue;
        ARecord.Promoted[static_cast<std::size_t>(board.XYToI(mark.Column, rows - 1 - mark.Row) & 127)] = true;
    }
}

void TCrazyhouseChessPosition::ReadCapturedPieces(const std::string& ALine, std::size_t& AInLineIndex,
                                                  TChessPositionRecord& ARecord) const
{
    inherited::ReadCapturedPieces(ALine, AInLineIndex, ARecord);
    if (AInLineIndex < ALine.size())
        throw EConvertError(std::string("Pocket: '") + ALine[AInLineIndex] + "' is no piece");
}

void TCrazyhouseChessPosition::Adopt(const TPositionRecord& ARecord)
{
    inherited::Adopt(ARecord);
    FPromoted = static_cast<const TChessPositionRecord&>(ARecord).Promoted;
}
}  // namespace app
