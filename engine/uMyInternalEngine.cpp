/*
 * Plays the game on a real position and runs perft counts in the background. Position, move
 * generator and FPositionVariant belong together: position changes pass through PositionChanged,
 * which rebinds the generator, empties the undo stack and sets the side to move. DoMove and Undo
 * work on that position and stack. A perft run counts on its own clone under FPerftLock, and Stop,
 * an exchanged output, Finalize or the destructor waits for it to end before releasing what it
 * uses.
 */
#include "engine/uMyInternalEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/analysis/uRootMoves.h"
#include "engine/uPositionView.h"
#include "game/uChessBoard.h"
#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"
#include "perft/uEHashTable.h"
#include "perft/uPerftCalculatorThreads.h"
#include "protocols/search/uEngineOutput.h"
#include "protocols/search/uStopManager.h"
#include "shell/uCommonApplication.h"
#include "support/uErrors.h"
#include "support/uNumberText.h"
#include "support/uOperatingSystem.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
constexpr std::uint64_t cPerftHashItemSize = 20;

std::string UpperHex(std::uint64_t AValue)
{
    // 64 bits need at most 16 hexadecimal digits, plus the terminator. Leading zeros are not
    // written: 255 gives "FF".
    char text[17];
    std::snprintf(text, sizeof(text), "%llX", static_cast<unsigned long long>(AValue));
    return text;
}
}  // namespace

// What a perft run reports, on its coordinator thread: the output's TellGUI operations
// serialise their writes, and its debug flag may be read from any thread.
class TMyInternalEngine::TPerftOutputAdapter final : public TPerftOutput {
public:
    explicit TPerftOutputAdapter(TEngineOutput& AOutput) : FOutput(AOutput) { }

    void TellGUIInfo(const std::string& AMessage) override { FOutput.TellGUIInfo(AMessage); }
    void TellGUIError(const std::string& AMessage) override { FOutput.TellGUIError(AMessage); }
    void TellGUIDebug(const std::string& AMessage) override { FOutput.TellGUIDebug(AMessage); }
    bool DebugMode() const override { return FOutput.DebugMode(); }

private:
    // Only a reference, so the run must have ended before the output goes; SetOutput sees to that
    // when outputs are exchanged.
    TEngineOutput& FOutput;
};

TMyInternalEngine::TMyInternalEngine() : FHashTable(std::make_unique<uEHashTable::THashTable>())
{
    // The registry is shared, so a further engine finds it filled and must not register the
    // variants twice.
    if (GameVariants().Count() == 0)
        RegisterGameVariants(GameVariants());
    // Creates the first position and generator, which the other methods use without a null test.
    SetGameVariant(GameVariants().Items(0));

    FThreads.SetShortcut("Threads");
    FThreads.SetDescription("Number of used threads");
    // Keeps the default between 1 and 512: 1024 processors give 512, a count of 0 gives 1.
    const std::int64_t processors = std::min<std::int64_t>(CPU().LogicalProcessorCount(), 512);
    FThreads.SetDefaultValue(std::max<std::int64_t>(processors, 1));
    FThreads.SetValue(FThreads.DefaultValue());

    // The entry size sets the size option's limits: by default a third of what the program may
    // use, at most all of it.
    FHashTable->SetItemSize(cPerftHashItemSize);
    const uEHashTable::THashTableSizing& sizing = FHashTable->Sizing();
    FPerftHash.SetShortcut("Perft Hash");
    FPerftHash.SetDescription("");
    FPerftHash.NumericalInterval().SetMinimalValue(0);
    FPerftHash.NumericalInterval().SetMaximalValue(sizing.MaxSizeInMB);
    FPerftHash.SetDefaultValue(sizing.DefaultSizeInMB);
    FPerftHash.SetValue(FPerftHash.DefaultValue());

    FUCILimitStrength.SetShortcut("UCI_LimitStrength");
    FUCILimitStrength.SetDescription("Limit engine strength.");
    FUCILimitStrength.SetDefaultValue(false);
    FUCILimitStrength.SetValue(false);
    // Attached after the initial value, as for the Elo option below, so that construction does not
    // trigger ApplyStrengthLimit.
    FUCILimitStrength.SetOnChange([this](TCustomArgument*) { ApplyStrengthLimit(); });

    FUCIElo.SetShortcut("UCI_Elo");
    FUCIElo.SetDescription("Used only if UCI_LimitStrength is true.");
    FUCIElo.SetDefaultValue(1500);
    FUCIElo.SetValue(1500);
    FUCIElo.SetOnChange([this](TCustomArgument*) { ApplyStrengthLimit(); });

    for (TCustomArgument* option : {static_cast<TCustomArgument*>(&FThreads), static_cast<TCustomArgument*>(&FPerftHash),
                                    static_cast<TCustomArgument*>(&FUCILimitStrength), static_cast<TCustomArgument*>(&FUCIElo)})
        Options().Add(option);
}

// The run uses the hash table and other members, so it must end before they are destroyed.
TMyInternalEngine::~TMyInternalEngine() { StopPerft(); }

void TMyInternalEngine::GetPerft(std::int64_t ADepth)
{
    // Refused before anything is stopped, as a depth of 0 or less is.
    if (ADepth > 0)
        CheckPerftDepth(ADepth);
    inherited::GetPerft(ADepth);  // ends a running search or perft; one count of the power request
    // Taken only after the base call, which ends a running perft: StopPerft locks the same mutex,
    // and one thread must not lock a std::mutex twice.
    std::lock_guard<std::mutex> lock(FPerftLock);
    try {
        // Finalize has been here, so no new run may begin. The handler below gives back the power
        // request.
        if (FPerftClosed)
            throw EAbort();
        // A small count runs without the table: its block is neither set up nor dropped for it.
        if (TPerftCalculatorThreads::UsesHashTable(ADepth)) {
            // A count belongs to a position under one variant's rules (chess and atomic give
            // the start position the same hash): the counts of another variant are dropped
            // with their block, which costs no clearing.
            if (FHashVariant != FPositionVariant) {
                FHashTable->UnallocateMemory();
                FHashVariant = FPositionVariant;
            }
            FHashTable->ReallocateMemory(FPerftHash.Value());
        }
        auto run = std::make_unique<TPerftCalculatorThreads>();
        run->SetHashTable(FHashTable.get());
        run->SetThreadCount(FThreads.Value());
        run->SetGameVariant(FPositionVariant);
        // The count works on a copy, so moves played meanwhile do not disturb it. The run gets a
        // plain pointer, and the member keeps the copy alive.
        FPerftPosition = FPosition->Clone();
        run->SetPosition(FPerftPosition.get());
        run->SetMaximalDepth(ADepth);
        if (Output() != nullptr) {
            FPerftOutput = std::make_unique<TPerftOutputAdapter>(*Output());
            run->SetOutput(FPerftOutput.get());
        }
        // EndPerftRun waits for this thread while FPerftLock is held, so the callback must not
        // take that lock, or both would wait forever.
        run->SetOnStop([this](TPerftCalculatorThreads*) {
            // On the coordinator thread, as its last act: nothing may escape from here. The
            // call is bound statically: the engine's destructor may be changing its dynamic
            // type while it waits for this run.
            try {
                inherited::OnStop();
            } catch (...) {
            }
        });
        // Stored before it is started, so that the handler below can end and release it if the
        // start fails.
        FPerftCalculatorThreads = std::move(run);
        FPerftCalculatorThreads->Start();
    } catch (...) {
        // Releases the half-built run first, then the count taken by the base call, and passes the
        // error on to the caller.
        EndPerftRun();
        OnStop();
        throw;
    }
}

void TMyInternalEngine::Stop()
{
    inherited::Stop();
    StopPerft();
}

void TMyInternalEngine::SetOutput(TEngineOutput* AValue)
{
    // The run reports through an adapter that refers to the old output, so it must end before the
    // exchange. Setting the same output again lets it continue.
    if (AValue != Output())
        StopPerft();
    inherited::SetOutput(AValue);
}

void TMyInternalEngine::Finalize()
{
    inherited::Finalize();
    std::lock_guard<std::mutex> lock(FPerftLock);
    // Set under the lock GetPerft holds while it creates a run: a run is either already stored and
    // ended here, or refused there.
    FPerftClosed = true;
    EndPerftRun();
}

bool TMyInternalEngine::PerftRunning()
{
    std::lock_guard<std::mutex> lock(FPerftLock);
    // A finished run stays stored until EndPerftRun releases it, so the pointer alone does not
    // tell whether one is counting.
    return FPerftCalculatorThreads != nullptr && !FPerftCalculatorThreads->Finished();
}

void TMyInternalEngine::StopPerft()
{
    std::lock_guard<std::mutex> lock(FPerftLock);
    EndPerftRun();
}

// The caller must hold FPerftLock. Without a run it just clears the members, so repeated calls do
// no harm.
void TMyInternalEngine::EndPerftRun()
{
    // Waiting comes first because the threads use the adapter and the position through plain
    // pointers; those two are released only after the run.
    if (FPerftCalculatorThreads)
        FPerftCalculatorThreads->TerminateAndWaitFor();
    FPerftCalculatorThreads.reset();
    FPerftOutput.reset();
    FPerftPosition.reset();
}

void TMyInternalEngine::ReplacePosition(std::unique_ptr<TPosition> APosition)
{
    // The old position is freed here while the generator still points to it, so PositionChanged
    // has to follow at once.
    FPosition = std::move(APosition);
    PositionChanged();
}

void TMyInternalEngine::PositionChanged()
{
    // The stacked moves belong to the previous position and could not be reverted on the new one.
    FStack.clear();
    FMoveGenerator->SetPosition(FPosition.get());
    SetSideToMove(FPosition->Side());
}

void TMyInternalEngine::SaveGameState()
{
    // There is one slot: saving again overwrites the earlier state.
    FSavedPosition = FPosition->Clone();
    FSavedStack    = FStack;
}

void TMyInternalEngine::RestoreGameState()
{
    // The saved state is used up by a restore, so a second call without a new save changes
    // nothing.
    if (!FSavedPosition)
        return;
    std::vector<TMove> stack = std::move(FSavedStack);
    ReplacePosition(std::move(FSavedPosition));
    // Has to come last, because ReplacePosition empties the stack by way of PositionChanged.
    FStack = std::move(stack);
}

void TMyInternalEngine::SetGameVariant(TGameVariant* AValue)
{
    inherited::SetGameVariant(AValue);
    // A null variant reaches the base class but leaves the board alone, so FPositionVariant always
    // names the rules of the current position. Choosing the same variant again keeps the game.
    if (AValue == nullptr || AValue == FPositionVariant)
        return;
    // Both objects are created before a member changes: if either creation raises, the old
    // generator, position and FPositionVariant still fit together.
    std::unique_ptr<TMoveGenerator> generator = AValue->CreateMoveGenerator();
    std::unique_ptr<TPosition>      position  = AValue->CreateStartPosition();
    FPositionVariant = AValue;
    // The new generator must be in place before ReplacePosition, which binds it to the new
    // position.
    FMoveGenerator   = std::move(generator);
    ReplacePosition(std::move(position));
}

void TMyInternalEngine::SetStartPos()
{
    ReplacePosition(FPositionVariant->CreateStartPosition());
}

void TMyInternalEngine::ReadPosition(const std::string& APosition, std::int64_t& ASideToMove)
{
    TCommonEngine::ReadPosition(APosition, ASideToMove);
    const std::unique_ptr<TPositionRecord> record = FPosition->ReadString(APosition);
    // The reader sizes the board from the text, but a game is played on its variant's board.
    const TChessBoard& read = *record->Board;
    const TChessBoard& game = FPosition->Board();
    // Raises before the record is adopted: a board 10 wide and 8 high in an 8x8 variant gives
    // "Board 10x8: the game is played on 8x8".
    if (read.SqXC() != game.SqXC() || read.SqYC() != game.SqYC())
        throw EConvertError("Board " + std::to_string(read.SqXC()) + "x" + std::to_string(read.SqYC())
                            + ": the game is played on " + std::to_string(game.SqXC()) + "x"
                            + std::to_string(game.SqYC()));
    FPosition->Adopt(*record);
    // Computed afresh, as the adopted record has put another position on the board.
    FPosition->InitializeHash();
    PositionChanged();
    ASideToMove = FPosition->Side();
}

TMoveNotation TMyInternalEngine::MoveNotation() const { return MoveNotationFor(*FPositionVariant); }

std::string TMyInternalEngine::MoveToString(const TMove& AMove) const
{
    return FPosition->MoveToString(AMove, MoveNotation());
}

// Tries the exact notation on the whole list before other spellings, so an alternative reading of
// an early move cannot win over an exact match further down. AFound is left untouched when nothing
// matches.
bool TMyInternalEngine::FindLegalMove(const std::string& AMove, TMove& AFound)
{
    const TMoveNotation notation = MoveNotation();
    FMoveGenerator->SetPosition(FPosition.get());
    TMoveListScope scope(*FMoveGenerator);
    TMoveList&     list = scope.List();
    for (TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove())
        if (SameText(FPosition->MoveToString(*move, notation), AMove)) {
            AFound = *move;
            return true;
        }
    for (TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove())
        if (FPosition->IsAlternativeMoveText(*move, AMove, notation)) {
            AFound = *move;
            return true;
        }
    return false;
}

void TMyInternalEngine::DoMove(const std::string& AMove)
{
    TMove move {};
    // Legality is settled before the base class or the position sees the move, so a rejected text
    // leaves the game as it was.
    if (!FindLegalMove(AMove, move)) {
        // Unreadable text raises the reader's own error; readable text is an illegal move.
        FPosition->StringToMove(AMove);
        throw EConvertError("Illegal move " + EchoedToken(AMove));
    }
    inherited::DoMove(AMove);
    FPosition->MakeRevertableMove(move);
    // Pushed only once it has been made, so the stack holds moves that RevertMove can take back in
    // reverse order.
    FStack.push_back(move);
}

void TMyInternalEngine::Undo()
{
    // Runs before the empty-stack test, so the root filter is cleared even when the call then
    // raises.
    inherited::Undo();
    if (FStack.empty())
        throw EError("Number of pop calls is bigger then number of push calls.");
    FPosition->RevertMove(FStack.back());
    FStack.pop_back();
    // The sides are numbered 0 and 1, so subtracting from 1 swaps them.
    SetSideToMove(1 - SideToMove());
}

std::int64_t TMyInternalEngine::GetRemainMoveCount() { return FPosition->GetRemainMoveCount(); }

bool TMyInternalEngine::HasMoveToPlay()
{
    // A game decided by its variant's own rule counts as having no move, even if the generator
    // would still find some.
    if (FGameVariant != nullptr && FGameVariant->GameDecided(*FPosition))
        return false;
    FMoveGenerator->SetPosition(FPosition.get());
    TMoveListScope scope(*FMoveGenerator);
    return scope.List().Count > 0;
}

std::string TMyInternalEngine::PositionString() const { return FPosition->ToFENString(); }

void TMyInternalEngine::ApplyStrengthLimit()
{
    if (FUCILimitStrength.Value()) {
        // Grows by a factor of e per 95 Elo points: 750 gives 0.001, 845 about 1.72 and 1500 about
        // 2682 nodes per second. Since 0 is what the other branch passes for no limit, 750 still
        // counts as limited.
        const double limit = std::exp(static_cast<double>(FUCIElo.Value() - 750) / 95.0) - 0.999;
        StopManager().SetLimitNodesPerSecond(limit);
        if (Output() != nullptr)
            Output()->TellGUIInfo("Nodes per second limit: " + FormatGeneral(limit));
    } else {
        StopManager().SetLimitNodesPerSecond(0);
        if (Output() != nullptr)
            Output()->TellGUIInfo("No nodes per second limit");
    }
}

void TMyInternalEngine::EngineStateToConsole()
{
    inherited::EngineStateToConsole();
    Output()->TellGUIInfo("FEN: " + FPosition->ToFENString());
    FPosition->InitializeHash();
    const THash& hash = FPosition->Hash();
    // The code is shown as a signed number's magnitude.
    const auto code = static_cast<std::int64_t>(hash.Code());
    // Negated as an unsigned number, which wraps without overflow: a code with all bits set is -1
    // and shows as 1, and the lowest signed value keeps its bits.
    const std::uint64_t magnitude = code < 0 ? 0 - hash.Code() : hash.Code();
    Output()->TellGUIInfo("Hash Index: 0x" + UpperHex(hash.Index()));
    Output()->TellGUIInfo("Hash Code: 0x" + UpperHex(magnitude));
    std::string moves;
    std::uint64_t count = 0;
    {
        FMoveGenerator->SetPosition(FPosition.get());
        TMoveListScope scope(*FMoveGenerator);
        for (TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
            moves += MoveToString(*move) + "; ";
            ++count;
        }
    }
    Output()->TellGUIInfo(FormatDisplayNumber(count) + " legal moves: " + moves);
    Output()->TellGUIInfo("Perft Hash: " + FHashTable->StateToString());
}

void TMyInternalEngine::EvalToConsole()
{
    FMoveGenerator->SetPosition(FPosition.get());
    {
        // Opened for its effect alone: it makes the generator work through the current position,
        // and the scores are read from the generator afterwards.
        TMoveListScope scope(*FMoveGenerator);
    }
    Output()->TellGUIInfo("Score: " + Output()->ScoreToStr(FMoveGenerator->Score(), sbExact));
    WriteScoresToOutput(*FMoveGenerator);
}

void TMyInternalEngine::WriteBoardToConsole()
{
    // Once a GUI reads standard output, the picture comes as the protocol's message lines.
    if (CommonApplication != nullptr && CommonApplication->ProtocolChosen() && Output() != nullptr) {
        for (const std::string& line : BoardTextLines(*FPosition))
            Output()->TellGUIInfo(line);
        return;
    }
    // The qualifier is needed: inside this method the bare name finds the member, which takes no
    // position.
    app::WriteBoardToConsole(*FPosition);
}
}  // namespace app
