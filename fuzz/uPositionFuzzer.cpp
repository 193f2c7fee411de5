// Position strings for every registered variant. The first byte chooses the variant, the rest
// is the string. A refused string must leave the position as it was. A string that reads must
// give a position whose moves all make and revert cleanly: after each move the incremental hash
// equals a full recomputation, the fast count equals the generated list at the root and one ply
// below, the revert restores the string and the hash, and the written string reads back to the
// same string and the same moves.
//
// Where kings are not royal (giveaway) and in the shogi games the reader accepts positions with
// more than one king of a side, or a side to move that can take the other king; chess games
// refuse them. The generators keep one king square per side and are not held to agree there, so
// such positions are only read, written and read back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/uFuzzCheck.h"
#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "game/uChessTypes.h"
#include "game/uMoveGenerator.h"
#include "game/uMoveList.h"
#include "game/uPosition.h"
#include "perft/uPerftCalculator.h"
#include "support/uErrors.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace {
using namespace app;

TGameVariants& Variants()
{
    static TGameVariants variants;
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    return variants;
}

// The counting generator's answer, or the list's own count where the generator has no fast count.
std::uint64_t FastCount(TMoveGenerator& AGenerator, std::uint64_t AListCount)
{
    auto* chess = dynamic_cast<TChessMoveGenerator*>(&AGenerator);
    return chess != nullptr ? chess->CountMoves() : AListCount;
}

void CheckHash(const TPosition& APosition, const char* AWhere)
{
    const THash full = APosition.GetHash();
    fuzz::Check(APosition.Hash().Index() == full.Index() && APosition.Hash().Code() == full.Code(), AWhere,
                APosition.ToFENString());
}

// The generated list and the fast count agree, here and after each move; every move reverts
// to the same string and hash.
void CheckMoves(TPosition& APosition, TMoveGenerator& AGenerator, TMoveGenerator& ACounter, int ADepth)
{
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    fuzz::Check(FastCount(ACounter, list.Count) == list.Count, "fast count differs from the list",
                APosition.ToFENString());
    if (ADepth <= 0)
        return;
    const std::string text = APosition.ToFENString();
    const THash       hash = APosition.Hash();
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.MakeRevertableMove(*move);
        CheckHash(APosition, "incremental hash differs after a move");
        CheckMoves(APosition, AGenerator, ACounter, ADepth - 1);
        APosition.RevertMove(*move);
        fuzz::Check(APosition.ToFENString() == text, "revert changed the position", text);
        fuzz::Check(APosition.Hash().Code() == hash.Code() && APosition.Hash().Index() == hash.Index(),
                    "revert changed the hash", text);
    }
}

// At most one king of each side on the board field of the written string (hands excluded).
bool OneKingEach(const std::string& AText)
{
    int  white = 0, black = 0;
    bool hand  = false;
    for (const char c : AText.substr(0, AText.find(' '))) {
        hand = c == '[' ? true : c == ']' ? false : hand;
        white += !hand && c == 'K' ? 1 : 0;
        black += !hand && c == 'k' ? 1 : 0;
    }
    return white <= 1 && black <= 1;
}

// The side not to move is in check: the side to move could take its king. Read from the attack
// counts that a generation leaves behind.
bool CanTakeAKing(TPosition& APosition, TMoveGenerator& AGenerator)
{
    auto* position  = dynamic_cast<TChessPosition*>(&APosition);
    auto* generator = dynamic_cast<TChessMoveGenerator*>(&AGenerator);
    if (position == nullptr || generator == nullptr)
        return false;
    {
        TMoveListScope scope(AGenerator);
    }
    const std::int64_t king = position->Board().FindKingPos(1 - position->Side());
    return king != 0 && generator->AffectedSquares(position->Side(), king) > 0;
}

std::uint64_t MoveCount(TMoveGenerator& AGenerator)
{
    TMoveListScope scope(AGenerator);
    return scope.List().Count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    if (ASize < 1 || ASize > 512)
        return 0;
    TGameVariants& variants = Variants();
    TGameVariant*  variant  = variants.Items(AData[0] % variants.Count());
    const std::string text(reinterpret_cast<const char*>(AData + 1), ASize - 1);

    std::unique_ptr<TPosition> position = variant->CreateStartPosition();
    const std::string          start    = position->ToFENString();
    try {
        position->FromString(text);
    } catch (const EError&) {
        fuzz::Check(position->ToFENString() == start, "a refused string changed the position", text);
        return 0;
    }
    position->InitializeHash();
    auto generator = variant->CreateMoveGenerator();
    auto counter   = variant->CreateMoveGenerator();
    generator->SetPosition(position.get());
    counter->SetPosition(position.get());
    PrepareForPerft(*counter, position.get());
    if (OneKingEach(position->ToFENString()) && !CanTakeAKing(*position, *generator))
        CheckMoves(*position, *generator, *counter, 1);

    // What the position writes reads back to the same string and the same moves.
    const std::string written = position->ToFENString();
    auto              again   = variant->CreateStartPosition();
    try {
        again->FromString(written);
    } catch (const EError& e) {
        fuzz::Fail("written string does not read back", written + " : " + e.what());
    }
    again->InitializeHash();
    fuzz::Check(again->ToFENString() == written, "written string reads back changed", written);
    auto againGenerator = variant->CreateMoveGenerator();
    againGenerator->SetPosition(again.get());
    fuzz::Check(MoveCount(*againGenerator) == MoveCount(*generator),
                "written string reads back with other moves", written);
    return 0;
}
