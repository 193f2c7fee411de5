/*
 * Decides when the chosen fault strikes and prepares what it does to the engine's replies. The
 * options give one kind, a first move number and a percentage; Strikes combines them with a draw
 * from a seeded generator, and the planning functions ask it before they act. For an illegal move
 * the position string is read into a small board of letters, and candidates are collected from
 * that. The same generator picks among them, so the order of calls shapes a repeatable run. A
 * delayed call waits on its own thread, while Wait blocks its caller.
 */
#include "protocols/search/uFaultModes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "shell/uCommonApplication.h"
#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uSystemCalls.h"

namespace app {
// The position in the list is the link to TFaultKind: index 16 is "exit" and fkExit is 16. The
// option's captions, Kind() and the log texts all rely on it, so a new kind goes in at the same
// place in both.
const std::vector<std::string>& FaultKindNames()
{
    static const std::vector<std::string> cNames = {
        "none",     "slow-handshake", "slow-ready", "late-move",      "no-move",       "no-move-ever",
        "two-moves", "wrong-side",    "own-square", "castle-no-right", "malformed-move", "bad-ponder",
        "false-mate", "resign",       "false-result", "draw-offers",  "exit",          "signal",
        "close-output", "hang",       "unknown-info", "huge-line",   "no-line-end",   "info-string",
        "blanks",       "text-before-handshake"};
    return cNames;
}

TFaultModes::TFaultModes()
{
    FFault.SetShortcut("Fault");
    FFault.SetDescription("Misbehave on purpose, one kind at a time (none: a sound engine).");
    FFault.SetRequireCheck(rcOptional);
    for (const std::string& name : FaultKindNames())
        FFault.AddCaption(name);
    // Default and value are set before the change handlers exist, so neither Check nor Reseed runs
    // on a half-built object; the constructor seeds once itself, after Fault Seed has its value.
    FFault.SetDefaultValue(fkNone);
    FFault.SetValue(fkNone);
    const auto number = [](TNumericalIntervalArgument& AOption, const char* AName, const char* ADescription,
                           std::int64_t ADefault) {
        AOption.SetShortcut(AName);
        AOption.SetDescription(ADescription);
        AOption.SetRequireCheck(rcOptional);
        AOption.SetDefaultValue(ADefault);
        AOption.SetValue(ADefault);
    };
    number(FDelay, "Fault Delay", "Milliseconds a slow or late fault waits.", 1000);
    number(FRate, "Fault Rate", "Percent of the chances a fault takes.", 100);
    number(FAfter, "Fault After", "The engine's move number from which a fault may strike.", 1);
    number(FSeed, "Fault Seed", "The seed of the fault's choices: a run is repeatable.", 0);
    Reseed();
    // Check comes first: a refused kind raises before the generator is touched. An accepted one
    // restarts the draws, so choosing the same fault again repeats the same choices.
    FFault.SetOnChange([this](TCustomArgument*) {
        Check();
        Reseed();
    });
    FSeed.SetOnChange([this](TCustomArgument*) { Reseed(); });
}

std::vector<TCustomArgument*> TFaultModes::Options() { return {&FFault, &FDelay, &FRate, &FAfter, &FSeed}; }

// The option holds an index. Anything outside the list, a negative one included, reads as fkNone,
// so callers may index FaultKindNames() with the result.
TFaultKind TFaultModes::Kind() const
{
    const std::ptrdiff_t value = FFault.Value();
    return value > 0 && static_cast<std::size_t>(value) < FaultKindNames().size() ? static_cast<TFaultKind>(value) : fkNone;
}

// The dialect's list and the host's list are kept apart because SetDialect replaces only the
// first; a barred kind stays refused through every protocol switch.
bool TFaultModes::Refused(TFaultKind AKind) const
{
    return std::find(FRefused.begin(), FRefused.end(), AKind) != FRefused.end()
        || std::find(FBarred.begin(), FBarred.end(), AKind) != FBarred.end();
}

void TFaultModes::Check() const
{
    const TFaultKind kind = Kind();
    if (kind != fkNone && Refused(kind))
        throw EArgumentException("Fault " + FaultKindNames()[kind] + " is not offered"
                                 + (FDialect.empty() ? std::string() : " in " + FDialect) + ".");
}

// The new list must be stored before the test, since Refused reads it. The log line is written
// before the option is reset, because Kind() reads fkNone afterwards.
void TFaultModes::SetDialect(const std::string& ADialect, const std::vector<TFaultKind>& ARefused)
{
    FDialect = ADialect;
    FRefused = ARefused;
    if (Kind() != fkNone && Refused(Kind())) {
        Log(Kind(), "not offered in " + ADialect + ": off");
        FFault.SetValue(fkNone);
    }
}

// Replaces the earlier list rather than adding to it, and unlike SetDialect drops the current kind
// without a log line.
void TFaultModes::Bar(const std::vector<TFaultKind>& ABarred)
{
    FBarred = ABarred;
    if (Refused(Kind()))
        FFault.SetValue(fkNone);
}

void TFaultModes::Reseed() { FRandom.SetSeed(static_cast<std::uint64_t>(FSeed.Value())); }

bool TFaultModes::Strikes(TFaultKind AKind, std::int64_t AMoveNumber)
{
    // These tests come before the draw, so asking about a kind that is not chosen, or too early,
    // leaves the generator's sequence alone. Callers can therefore ask about several kinds in a
    // row.
    if (AKind == fkNone || AKind != Kind() || AMoveNumber < FAfter.Value())
        return false;
    // The draw is 0 to 99 inclusive: a rate of 25 strikes on 0 to 24, a rate of 100 on every draw
    // and a rate of 0 on none.
    return static_cast<std::int64_t>(FRandom.RangeU4(99)) < FRate.Value();
}

void TFaultModes::Log(TFaultKind AKind, const std::string& AWhat)
{
    // A warning: it shows at every logging level that keeps anything worth reading.
    if (MainLogWarning())
        MainLogAdd("Fault " + FaultKindNames()[AKind] + ": " + AWhat, mlWarning);
}

// Blocks the calling thread for the whole delay; nothing can cut it short, unlike a TDelayedCall.
void TFaultModes::Wait() const
{
    if (FDelay.Value() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(FDelay.Value()));
}

// --- TDelayedCall ------------------------------------------------------------------------------

void TDelayedCall::Start(std::int64_t ADelayMs, std::function<void()> ACall)
{
    // Assigning to a thread object that is still joinable would end the program, so the finished
    // thread is joined before it is replaced.
    if (FThread.joinable())
        FThread.join();  // ended: Pending() is false
    // Both flags are reset before the new thread starts, while no other thread of this object can
    // read them in between.
    FCancelled = false;
    FEnded     = false;
    FThread    = std::thread([this, ADelayMs, call = std::move(ACall)] {
        {
            std::unique_lock<std::mutex> lock(FLock);
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ADelayMs);
            // The predicate is tested before the first sleep and after each wake, so a Cancel that
            // came before the wait began is noticed and a spurious wake does not run the call
            // early. True means cancelled, false means the time has come.
            if (FWake.wait_until(lock, due, [this] { return FCancelled; })) {
                FEnded = true;
                return;
            }
        }
        // The lock's scope has ended by now. Cancel can thus take FLock while the call runs, and
        // then waits for it in the join.
        try {
            call();
        } catch (const std::exception& e) {
            MainLogException(e);  // a thread of its own: nobody above it to report to
        }
        // Makes Pending() false although the thread stays joinable until the next Start or Cancel.
        FEnded = true;
    });
}

void TDelayedCall::StartAt(std::chrono::steady_clock::time_point ADue, std::function<void()> ACall)
{
    // A due time already past gives a negative count, which becomes a delay of 0. The fraction of
    // a millisecond is cut off.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ADue - std::chrono::steady_clock::now()).count();
    Start(ms > 0 ? ms : 0, std::move(ACall));
}

// Also serves the destructor, and does nothing if no thread was started or it was already joined.
// It must not be called from within the delayed call, since a thread cannot join itself.
void TDelayedCall::Cancel()
{
    if (!FThread.joinable())
        return;
    {
        // Setting the flag under the lock keeps the waiter from missing it between testing the
        // predicate and falling asleep. The join stays outside this scope, because the waking
        // thread needs FLock again.
        std::lock_guard<std::mutex> lock(FLock);
        FCancelled = true;
    }
    FWake.notify_all();
    FThread.join();
}

// --- Moves for the illegal-move kinds ---------------------------------------------------------

namespace {
// A board read from a position string: the piece letter of every square, '.' for empty.
struct TFaultBoard {
    std::vector<std::string> Ranks;  // Ranks[0] is the first player's back rank (chess rank 1)
    bool                     WhiteToMove = true;  // the uppercase side: White, or shogi's first player
    bool                     Shogi       = false;
    std::string              Castling;  // shogi: the pieces in hand

    int  Width() const { return Ranks.empty() ? 0 : static_cast<int>(Ranks[0].size()); }
    int  Height() const { return static_cast<int>(Ranks.size()); }
    bool On(int AFile, int ARank) const { return AFile >= 0 && ARank >= 0 && AFile < Width() && ARank < Height(); }
    // Off the board gives '\0', which is neither empty, own nor theirs. The move builders can so
    // probe a neighbouring square without a bounds check of their own.
    char At(int AFile, int ARank) const { return On(AFile, ARank) ? Ranks[ARank][AFile] : '\0'; }
    bool Own(char APiece) const
    {
        return APiece != '.' && APiece != '\0' && (std::isupper(static_cast<unsigned char>(APiece)) != 0) == WhiteToMove;
    }
    bool Theirs(char APiece) const { return APiece != '.' && APiece != '\0' && !Own(APiece); }
    // A square's name: chess "e4"; shogi "7f", the files counted from the right, the ranks
    // lettered from the top.
    std::string Square(int AFile, int ARank) const
    {
        // On a 9 by 9 board file 2, rank 3 gives 9 - 2 = 7 and 'a' + 9 - 1 - 3 = 'f', so "7f".
        if (Shogi)
            return std::to_string(Width() - AFile) + static_cast<char>('a' + Height() - 1 - ARank);
        return std::string(1, static_cast<char>('a' + AFile)) + std::to_string(ARank + 1);
    }
};

std::vector<std::string> Fields(const std::string& AText)
{
    std::istringstream       stream(AText);
    std::vector<std::string> fields;
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

// The number of fields tells the two notations apart, since both write the side as "w" or "b":
// SFEN has four, FEN six.
bool IsShogi(const std::vector<std::string>& AFields)
{
    return AFields.size() == 4 && (AFields[1] == "b" || AFields[1] == "w");
}

// False for a text that is no board: ranks of unequal width, more than 26 files, no side, or
// neither FEN's six fields nor SFEN's four.
bool ReadBoard(const std::string& APosition, TFaultBoard& ABoard)
{
    // On false ABoard may already be partly filled, so callers drop it.
    const std::vector<std::string> fields = Fields(APosition);
    ABoard.Shogi = IsShogi(fields);
    if (!ABoard.Shogi && (fields.size() < 6 || (fields[1] != "w" && fields[1] != "b")))
        return false;
    // SFEN's "b" is the first player, who writes in uppercase.
    ABoard.WhiteToMove = fields[1] == (ABoard.Shogi ? "b" : "w");
    ABoard.Castling    = fields[2];
    std::vector<std::string> ranks(1);
    // A '[' ends the board part; what follows it fills no squares.
    for (std::size_t i = 0; i < fields[0].size() && fields[0][i] != '['; ++i) {
        const char c = fields[0][i];
        if (c == '/') {
            ranks.emplace_back();
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            // Digits are read as one number, for boards wider than nine files: "10" is ten empty
            // squares, not one and none.
            std::size_t empty = static_cast<std::size_t>(c - '0');
            while (i + 1 < fields[0].size() && std::isdigit(static_cast<unsigned char>(fields[0][i + 1])) != 0)
                empty = empty * 10 + static_cast<std::size_t>(fields[0][++i] - '0');
            ranks.back().append(empty, '.');
        } else if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            ranks.back().push_back(c);
        } else if (c != '~' && !(ABoard.Shogi && c == '+')) {
            // The '~' mark, and '+' in SFEN, belong to a neighbouring piece and add no square, so
            // they are skipped. Any other character means the text is no board.
            return false;
        }
    }
    // Equal widths let Width() look at the first rank alone, and 26 is the last file that still
    // has a letter.
    for (const std::string& rank : ranks)
        if (rank.size() != ranks[0].size() || rank.empty() || rank.size() > 26)
            return false;
    // The text runs from the top rank down, so the order is turned round to make Ranks[0] the
    // bottom one.
    ABoard.Ranks.assign(ranks.rbegin(), ranks.rend());
    return true;
}

// Draw includes its maximum, hence the size less one; the test for an empty list keeps that from
// wrapping round. An empty list takes no draw.
std::string Pick(const std::vector<std::string>& AMoves, TFaultModes& AFaults)
{
    return AMoves.empty() ? std::string() : AMoves[AFaults.Draw(static_cast<std::uint32_t>(AMoves.size() - 1))];
}

char Lower(char AChar) { return static_cast<char>(std::tolower(static_cast<unsigned char>(AChar))); }
}  // namespace

bool ShogiPosition(const std::string& APosition) { return IsShogi(Fields(APosition)); }

// The last field is the counter. A text without one, with a character that is no digit, or with a
// zero counts as move 1, and the limit stops a long run of digits before it can overflow.
std::int64_t FullMoveNumber(const std::string& APosition)
{
    const std::vector<std::string> fields = Fields(APosition);
    if (fields.size() < 2)
        return 1;
    std::int64_t number = 0;
    for (const char c : fields.back()) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 || number > 100000000)
            return 1;
        number = number * 10 + (c - '0');
    }
    // Two plies make one move, rounded up: plies 1 and 2 are move 1, ply 5 is move 3.
    if (IsShogi(fields))
        number = (number + 1) / 2;
    return number > 0 ? number : 1;
}

// Collects candidates in board order and lets one draw choose. With White to move in chess's
// starting position there are twelve: eight single pawn steps and four knight jumps. Checks and
// pins are not considered.
std::string WrongSideMove(const std::string& APosition, TFaultModes& AFaults)
{
    TFaultBoard board;
    if (!ReadBoard(APosition, board))
        return "";
    std::vector<std::string> moves;
    const int                forward = board.WhiteToMove ? -1 : 1;  // the other side's pawns' way
    for (int rank = 0; rank < board.Height(); ++rank)
        for (int file = 0; file < board.Width(); ++file) {
            const char piece = board.At(file, rank);
            if (!board.Theirs(piece))
                continue;
            const char kind = Lower(piece);
            // A pawn with no rank ahead of it reads '\0' there, not '.', and so gives no move.
            if (kind == 'p' && board.At(file, rank + forward) == '.')
                moves.push_back(board.Square(file, rank) + board.Square(file, rank + forward));
            if (kind != 'n')
                continue;
            // A shogi knight jumps only forward.
            std::vector<std::pair<int, int>> jumps = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
            if (board.Shogi)
                jumps = {{1, 2 * forward}, {-1, 2 * forward}};
            // The target may be empty or hold a piece of the side to move, which reads as a
            // capture.
            for (const auto& [df, dr] : jumps)
                if (board.On(file + df, rank + dr) && !board.Theirs(board.At(file + df, rank + dr)))
                    moves.push_back(board.Square(file, rank) + board.Square(file + df, rank + dr));
        }
    return Pick(moves, AFaults);
}

// Tries the eight neighbouring squares of each piece, whether or not the piece could move that
// way: the occupied target alone makes the move illegal.
std::string OwnSquareMove(const std::string& APosition, TFaultModes& AFaults)
{
    TFaultBoard board;
    if (!ReadBoard(APosition, board))
        return "";
    std::vector<std::string> moves;
    for (int rank = 0; rank < board.Height(); ++rank)
        for (int file = 0; file < board.Width(); ++file) {
            const char piece = board.At(file, rank);
            if (!board.Own(piece))
                continue;
            const bool king = !board.Shogi && Lower(piece) == 'k';
            for (int dr = -1; dr <= 1; ++dr)
                for (int df = -1; df <= 1; ++df) {
                    const char target = board.At(file + df, rank + dr);
                    // A king onto its own rook reads as castling in Chess960's notation.
                    if ((df != 0 || dr != 0) && board.Own(target) && !(king && Lower(target) == 'r'))
                        moves.push_back(board.Square(file, rank) + board.Square(file + df, rank + dr));
                }
        }
    return Pick(moves, AFaults);
}

// Works only on an eight-file chess board with the king on the e-file of its back rank. The king's
// side is tried first, so no draw is needed: with "-" in the castling field and f1 and g1 empty,
// White gets "e1g1".
std::string CastleWithoutRightMove(const std::string& APosition)
{
    TFaultBoard board;
    if (!ReadBoard(APosition, board) || board.Shogi || board.Width() != 8)
        return "";
    const int  rank = board.WhiteToMove ? 0 : board.Height() - 1;
    const char king = board.WhiteToMove ? 'K' : 'k';
    if (board.At(4, rank) != king)
        return "";
    // The castling field uses uppercase for White and lowercase for Black, so the letter follows
    // the side to move.
    const auto hasRight = [&](char AWhite) {
        return board.Castling.find(board.WhiteToMove ? AWhite : Lower(AWhite)) != std::string::npos;
    };
    const auto empty = [&](int AFrom, int ATo) {
        for (int file = AFrom; file <= ATo; ++file)
            if (board.At(file, rank) != '.')
                return false;
        return true;
    };
    if (!hasRight('K') && empty(5, 6))
        return board.Square(4, rank) + board.Square(6, rank);
    if (!hasRight('Q') && empty(1, 3))
        return board.Square(4, rank) + board.Square(2, rank);
    return "";
}

std::string ForbiddenDropMove(const std::string& APosition)
{
    TFaultBoard board;
    if (!ReadBoard(APosition, board) || !board.Shogi)
        return "";
    const auto inHand = [&](char APiece) {
        return board.Castling.find(board.WhiteToMove ? APiece : Lower(APiece)) != std::string::npos;
    };
    // The ranks a piece could never leave, counted from the far end: 1 for a pawn or lance, 2
    // for a knight.
    const auto farSquare = [&](int ADepth) -> std::string {
        // Starts at the rank farthest from the side to move, which is the top for the first player
        // and the bottom for the other. A knight looks at the second rank only when the last one
        // is full.
        for (int depth = 0; depth < ADepth; ++depth) {
            const int rank = board.WhiteToMove ? board.Height() - 1 - depth : depth;
            for (int file = 0; file < board.Width(); ++file)
                if (board.At(file, rank) == '.')
                    return board.Square(file, rank);
        }
        return "";
    };
    // The first piece in hand with an empty square there wins, in this fixed order. The piece
    // letter is uppercase for both sides, as USI writes drops: the first player with a pawn in
    // hand and an empty top left corner gives "P*9a".
    for (const auto& [piece, depth] : {std::pair {'P', 1}, {'L', 1}, {'N', 2}})
        if (inHand(piece))
            if (const std::string square = farSquare(depth); !square.empty())
                return std::string(1, piece) + "*" + square;
    // Reached when no such drop was found; only a pawn can still break a rule, that of two on a
    // file.
    if (!inHand('P'))
        return "";
    // A second pawn on a file (a promoted pawn reads '+' then 'P' and does not count, but the
    // board keeps the letter only: the first file with a pawn and an empty square serves).
    const char pawn = board.WhiteToMove ? 'P' : 'p';
    for (int file = 0; file < board.Width(); ++file) {
        bool hasPawn = false;
        for (int rank = 0; rank < board.Height(); ++rank)
            hasPawn = hasPawn || board.At(file, rank) == pawn;
        if (hasPawn)
            for (int rank = board.Height() - 1; rank >= 0; --rank)
                if (board.At(file, rank) == '.')
                    return "P*" + board.Square(file, rank);
    }
    return "";
}

std::string MalformedMove(const std::string& AMove, std::uint32_t AForm)
{
    // Shorter texts have nothing to split or cut: substr(2) raises below two characters, and form
    // 1 would return them unchanged.
    if (AMove.size() < 3)
        return AMove + "x";
    switch (AForm % cMalformedForms) {
    case 0:
        return AMove.substr(0, 2) + "-" + AMove.substr(2);
    case 1:
        return AMove.substr(0, 3);
    default:
        return AMove + "x";
    }
}

// --- Planning and leaving -----------------------------------------------------------------------

bool IsMoveFault(TFaultKind AKind)
{
    // Tests two ranges of the enumeration, so the order of TFaultKind matters. The kinds between
    // them, fkExit to fkHang, belong to Leave; the handshake and ready kinds have functions of
    // their own.
    return (AKind >= fkLateMove && AKind <= fkDrawOffers) || (AKind >= fkUnknownInfo && AKind <= fkBlanks);
}

TBestMoveFault PlanMoveFault(TFaultModes& AFaults, const std::string& APosition, std::optional<std::int64_t> AClockMs)
{
    const TFaultKind kind = AFaults.Kind();
    TBestMoveFault   fault;
    // A late move without a clock is turned away before Strikes, so it uses up no draw.
    if (!IsMoveFault(kind) || (kind == fkLateMove && !AClockMs))
        return fault;
    if (!AFaults.Strikes(kind, FullMoveNumber(APosition)))
        return fault;
    fault.Kind = kind;
    switch (kind) {
    case fkLateMove:
        fault.ClockMs = *AClockMs;
        // The delay counts from the end of the clock, not from now: a clock of 3000 ms and a delay
        // of 1000 ms make the line due 4000 ms after the search starts.
        fault.Due     = std::chrono::steady_clock::now() + std::chrono::milliseconds(*AClockMs + AFaults.DelayMs());
        break;
    case fkWrongSide:
        fault.Move = WrongSideMove(APosition, AFaults);
        break;
    case fkOwnSquare:
        fault.Move = OwnSquareMove(APosition, AFaults);
        break;
    case fkCastleNoRight:
        fault.Move = ShogiPosition(APosition) ? ForbiddenDropMove(APosition) : CastleWithoutRightMove(APosition);
        break;
    case fkMalformedMove:
        fault.Form = AFaults.Draw(cMalformedForms - 1);
        break;
    default:
        break;
    }
    // Only these three kinds must have a move by now. Without one a fresh, empty plan is returned,
    // so Kind is fkNone again and the output does not act on half a fault.
    if (fault.Move.empty() && (kind == fkWrongSide || kind == fkOwnSquare || kind == fkCastleNoRight)) {
        TFaultModes::Log(kind, "no such move in " + APosition + ": the best move is written as it is");
        return TBestMoveFault();
    }
    return fault;
}

void DelayReply(TFaultModes& AFaults, std::int64_t AMoveNumber, bool AHandshake, bool ASearchOwed, const std::string& AWhat)
{
    TFaultKind kind = fkNone;
    // The slow handshake covers both the handshake and later pings. The slow answer needs a ping
    // with a search owed, and those conditions stand before Strikes so that other replies take no
    // draw.
    if (AFaults.Strikes(fkSlowHandshake, AMoveNumber))
        kind = fkSlowHandshake;
    else if (!AHandshake && ASearchOwed && AFaults.Strikes(fkSlowReady, AMoveNumber))
        kind = fkSlowReady;
    if (kind == fkNone)
        return;
    TFaultModes::Log(kind, AWhat + " written " + std::to_string(AFaults.DelayMs()) + " ms late");
    AFaults.Wait();
}

std::optional<std::string> TextBeforeHandshake(TFaultModes& AFaults)
{
    // The handshake comes before any move, so the number 1 is passed: a Fault After above 1 keeps
    // this kind from striking.
    if (!AFaults.Strikes(fkTextBeforeHandshake, 1))
        return std::nullopt;
    const std::string text = "Hello from a faulty engine";
    TFaultModes::Log(fkTextBeforeHandshake, "\"" + text + "\" written before the handshake's last line");
    return text;
}

bool Leave(TFaultModes& AFaults, std::int64_t AMoveNumber)
{
    const TFaultKind kind = AFaults.Kind();
    // The leaving kinds lie side by side in TFaultKind, from fkExit to fkHang, and one range test
    // covers them.
    if (kind < fkExit || kind > fkHang || !AFaults.Strikes(kind, AMoveNumber))
        return false;
    const std::string at = "at move " + std::to_string(AMoveNumber);
    switch (kind) {
    case fkExit:
        // The log line has to come first, as _Exit ends the process at once without running
        // destructors or atexit handlers.
        TFaultModes::Log(kind, "exit with status 1 " + at);
        std::_Exit(1);
    case fkSignal:
        // SIGKILL, not SIGSEGV: no handler (a sanitizer's, a debugger's) can turn it into
        // anything but the sudden end a GUI must cope with.
        TFaultModes::Log(kind, "SIGKILL " + at);
        std::raise(SIGKILL);
        return true;
    case fkCloseOutput: {
        TFaultModes::Log(kind, "standard output closed " + at);
        // False lets the caller carry on with the move. The kind stays chosen, so it may strike
        // again at a later move.
        PointStandardOutputAtNowhere();
        return false;
    }
    default:
        // Holds the calling thread here, looking every 20 ms for the application's end; a missing
        // application object counts as still running. True then tells the caller that the run is
        // over.
        TFaultModes::Log(kind, "input left unread " + at);
        // Only the program's own end (a signal) lets the reader go on: to end the run.
        while (CommonApplication == nullptr || !CommonApplication->Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }
}
}  // namespace app
