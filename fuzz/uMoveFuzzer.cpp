// Move text on a fixed set of positions of several variants. The first byte chooses the position
// and the notation, the rest is the text. The position's reader must answer with a move or its
// error; a text that names a legal move (as the engine looks moves up: the written text in any
// letter case, or an alternative form the position accepts) must make and revert cleanly. Once,
// every legal move's text in the notation UCI uses for the variant must read back to that move;
// in the other notations, every text that no other legal move shares must.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/uFuzzCheck.h"
#include "game/uMoveGenerator.h"
#include "game/uMoveList.h"
#include "game/uMoveNotation.h"
#include "game/uPosition.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace {
using namespace app;

struct TFixedPosition {
    const char* Variant;
    const char* Position;
};
// Castling of every kind, en passant, promotions (with captures), drops, explosions; shogi
// promotions optional and forced, drops from both hands.
constexpr std::array<TFixedPosition, 12> cPositions = {{
    {"chess", "r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PpPBBPPP/R3K2R w KQkq - 0 1"},
    {"chess", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
    {"chess960", "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1"},
    {"chess960", "bnrkrbnq/pppppppp/8/8/8/8/PPPPPPPP/BNR1K1RQ w CGcg - 0 1"},
    {"shuffle", "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1"},
    {"crazyhouse", "r3k2r/p1ppqpP1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPpP/R3K2R[QRBNPqrbnp] w KQkq - 0 1"},
    {"atomic", "r3k2r/p1pp1pb1/bn2Qnp1/2qPN3/1p2P3/2N5/PPPBBPPP/R3K2R b KQkq - 3 2"},
    {"horde", "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"},
    {"racingKings", "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"},
    {"shogi", "lnsgkg1nl/5rs2/pp1p1p1+B1/2p1p3p/6p2/2P6/PP1PPPPPP/2RS1K3/LNG2GSNL b BP 8"},
    {"minishogi", "1+Bsg1/3k1/r2B1/P4/KGS2 b Pr 5"},
    {"dobutsushogi", "1k1/P2/3/1K1 b RBrb 1"},
}};
constexpr std::array<TMoveNotation, 4> cNotations = {mnUCI, mnUCIChess960, mnWinBoard, mnWinBoardCastleTexts};

struct TGame {
    std::unique_ptr<TPosition>      Position;
    std::unique_ptr<TMoveGenerator> Generator;
    std::vector<TMove>              Legal;
    std::string                     Text;
};

bool SameMove(const TMove& A, const TMove& B)
{
    return A.FromSquare == B.FromSquare && A.ToSquare == B.ToSquare && A.Kind == B.Kind
        && A.MovingPiece == B.MovingPiece;
}

const TMove* Lookup(const TGame& AGame, const std::string& AText, TMoveNotation ANotation)
{
    for (const TMove& move : AGame.Legal)
        if (SameText(AGame.Position->MoveToString(move, ANotation), AText))
            return &move;
    for (const TMove& move : AGame.Legal)
        if (AGame.Position->IsAlternativeMoveText(move, AText, ANotation))
            return &move;
    return nullptr;
}

// Whether more than one legal move writes this text.
bool Shared(const TGame& AGame, const std::string& AText, TMoveNotation ANotation)
{
    int count = 0;
    for (const TMove& move : AGame.Legal)
        count += SameText(AGame.Position->MoveToString(move, ANotation), AText) ? 1 : 0;
    return count > 1;
}

std::vector<TGame>& Games()
{
    static std::vector<TGame> games = [] {
        static TGameVariants variants;
        RegisterGameVariants(variants);
        std::vector<TGame> made;
        for (const TFixedPosition& fixed : cPositions) {
            TGameVariant* variant = variants.FindByName(fixed.Variant);
            if (variant == nullptr)
                fuzz::Fail("variant not registered", fixed.Variant);
            TGame game;
            game.Position = variant->CreateStartPosition();
            game.Position->FromString(fixed.Position);
            game.Position->InitializeHash();
            game.Generator = variant->CreateMoveGenerator();
            game.Generator->SetPosition(game.Position.get());
            TMoveListScope scope(*game.Generator);
            for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
                game.Legal.push_back(*move);
            game.Text = game.Position->ToFENString();
            // Every written text reads back, through the position's reader and the lookup.
            // UCI's choice: the king takes its own rook where GUIs write castling so.
            const TMoveNotation uci = variant->Chess960Castling() ? mnUCIChess960 : mnUCI;
            for (const TMove& move : game.Legal)
                for (TMoveNotation notation : cNotations) {
                    const std::string text = game.Position->MoveToString(move, notation);
                    // A text several legal moves write names none of them; castling never
                    // does (a destination that reads as a king step is written as the rook's
                    // square), but the check stays for the other games' dialects.
                    if (notation != uci && Shared(game, text, notation))
                        continue;
                    try {
                        game.Position->StringToMove(text);
                    } catch (const EError& e) {
                        fuzz::Fail("written move text does not read", game.Text + " : " + text + " : " + e.what());
                    }
                    const TMove* found = Lookup(game, text, notation);
                    fuzz::Check(found != nullptr && SameMove(*found, move), "written move text finds another move",
                                game.Text + " : " + text);
                }
            made.push_back(std::move(game));
        }
        return made;
    }();
    return games;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    if (ASize < 1 || ASize > 256)
        return 0;
    std::vector<TGame>& games    = Games();
    TGame&              game     = games[AData[0] % games.size()];
    const TMoveNotation notation = cNotations[(AData[0] / games.size()) % cNotations.size()];
    const std::string   text(reinterpret_cast<const char*>(AData + 1), ASize - 1);
    try {
        game.Position->StringToMove(text);
    } catch (const EError&) {
    }
    if (const TMove* move = Lookup(game, text, notation)) {
        game.Position->MakeRevertableMove(*move);
        fuzz::Check(game.Position->Hash().Code() == game.Position->GetHash().Code(), "hash differs after the move",
                    game.Text + " : " + text);
        game.Position->RevertMove(*move);
        fuzz::Check(game.Position->ToFENString() == game.Text, "revert changed the position", game.Text + " : " + text);
    }
    return 0;
}
