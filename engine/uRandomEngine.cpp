#include "engine/uRandomEngine.h"

#include "engine/analysis/uAnalysisInfo.h"
#include "engine/analysis/uRootMoves.h"
#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uFaultModes.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// The generator scores from White's view; a protocol reports the side to move's.
std::int16_t ScoreForSideToMove(std::int16_t AScore, std::uint8_t ASide)
{
    if (ASide == 0 || AScore == cNoScore)
        return AScore;
    return AScore == cNoScore + 1 ? cInfiniteScore : static_cast<std::int16_t>(-AScore);
}
}  // namespace

TRandomEngine::TRandomEngine()
{
    // Only these three are offered; the others keep their values for their readers.
    Options().DeleteAll();
    Options().Add(&CommonOptions().ContemptValue());
    Options().Add(&Threads());
    Options().Add(&PerftHash());
    for (TCustomArgument* option : FaultModes().Options())
        Options().Add(option);
}

void TRandomEngine::Start()
{
    inherited::Start();
    try {
        ChooseMove();
    } catch (const std::exception&) {
        // A search that fails still ends: otherwise its clock runs on and every later go is
        // refused as "Engine is running". The GUI gets its best move (none) with the error.
        try {
            DoBestMove();
        } catch (const std::exception&) {
        }
        OnStop();
        throw;
    }
    DoBestMove();
    OnStop();
}

void TRandomEngine::ChooseMove()
{
    // No move to play, the protocol answers with its null move or resignation.
    if (!HasMoveToPlay())
        return;
    TMoveListScope scope(MoveGenerator());
    TMoveList&     list   = scope.List();
    const TRootMoves& filter = RootMoves();
    std::uint32_t  count  = 0;
    if (filter.AcceptAll())
        count = static_cast<std::uint32_t>(list.Count);
    else
        for (TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove())
            if (filter.AcceptMove(MoveToString(*move)))
                ++count;
    if (count >= 1) {
        const std::uint32_t chosen = FRandomGenerator.RangeU4(count - 1);
        std::uint32_t       index  = 0;
        for (TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
            const std::string text = MoveToString(*move);
            if (!filter.AcceptAll() && !filter.AcceptMove(text))
                continue;
            if (index++ != chosen)
                continue;
            TSubtreeStatus status;
            status.Score        = ScoreForSideToMove(MoveGenerator().Score(), Position().Side());
            status.ScoreBound   = sbExact;
            status.VariationCut = vcNone;
            status.MoveCount    = 1;
            AnalysisInfo()->AddAnalysis(status, {text});
            AnalysisInfo()->SetPonderMove(ChooseReply(*move));
            Output()->DrawAMoves();
            break;
        }
    }
}

std::string TRandomEngine::ChooseReply(const TMove& AMove)
{
    // The position is the engine's own: the move is taken back whatever happens.
    struct TTakeBack {
        TPosition& Position;
        const TMove Move;
        ~TTakeBack() { Position.RevertMove(Move); }
    };
    Position().MakeRevertableMove(AMove);
    const TTakeBack takeBack {Position(), AMove};  // a copy: the list AMove lies in grows below
    std::string     reply;
    if (GameVariant() == nullptr || !GameVariant()->GameDecided(Position())) {
        TMoveListScope scope(MoveGenerator());
        TMoveList&     list = scope.List();
        if (list.Count > 0) {
            const std::uint32_t chosen = FRandomGenerator.RangeU4(static_cast<std::uint32_t>(list.Count) - 1);
            std::uint32_t       index  = 0;
            for (TMove* candidate = list.FirstMove(); candidate != nullptr; candidate = list.NextMove())
                if (index++ == chosen) {
                    reply = MoveToString(*candidate);
                    break;
                }
        }
    }
    return reply;
}
}  // namespace app
