#include "protocols/search/uFaultModes.h"

#include <cctype>
#include <chrono>
#include <sstream>
#include <utility>

#include "support/uLog.h"

namespace app {
const std::vector<std::string>& FaultKindNames()
{
    static const std::vector<std::string> cNames = {
        "none",     "slow-handshake", "slow-ready", "late-move",      "no-move",       "no-move-ever",
        "two-moves", "wrong-side",    "own-square", "castle-no-right", "malformed-move", "bad-ponder"};
    return cNames;
}

TFaultModes::TFaultModes()
{
    FFault.SetShortcut("Fault");
    FFault.SetDescription("Misbehave on purpose, one kind at a time (none: a sound engine).");
    FFault.SetRequireCheck(rcOptional);
    for (const std::string& name : FaultKindNames())
        FFault.AddCaption(name);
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
    FFault.SetOnChange([this](TCustomArgument*) { Reseed(); });
    FSeed.SetOnChange([this](TCustomArgument*) { Reseed(); });
}

std::vector<TCustomArgument*> TFaultModes::Options() { return {&FFault, &FDelay, &FRate, &FAfter, &FSeed}; }

TFaultKind TFaultModes::Kind() const
{
    const std::ptrdiff_t value = FFault.Value();
    return value > 0 && static_cast<std::size_t>(value) < FaultKindNames().size() ? static_cast<TFaultKind>(value) : fkNone;
}

void TFaultModes::Reseed() { FRandom.SetSeed(static_cast<std::uint64_t>(FSeed.Value())); }

bool TFaultModes::Strikes(TFaultKind AKind, std::int64_t AMoveNumber)
{
    if (AKind == fkNone || AKind != Kind() || AMoveNumber < FAfter.Value())
        return false;
    return static_cast<std::int64_t>(FRandom.RangeU4(99)) < FRate.Value();
}

void TFaultModes::Log(TFaultKind AKind, const std::string& AWhat)
{
    // A warning: it shows at every logging level that keeps anything worth reading.
    if (MainLogWarning())
        MainLogAdd("Fault " + FaultKindNames()[AKind] + ": " + AWhat, mlWarning);
}

void TFaultModes::Wait() const
{
    if (FDelay.Value() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(FDelay.Value()));
}

// --- TDelayedCall ------------------------------------------------------------------------------

void TDelayedCall::Start(std::int64_t ADelayMs, std::function<void()> ACall)
{
    if (FThread.joinable())
        FThread.join();  // ended: Pending() is false
    FCancelled = false;
    FEnded     = false;
    FThread    = std::thread([this, ADelayMs, call = std::move(ACall)] {
        {
            std::unique_lock<std::mutex> lock(FLock);
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ADelayMs);
            if (FWake.wait_until(lock, due, [this] { return FCancelled; })) {
                FEnded = true;
                return;
            }
        }
        try {
            call();
        } catch (const std::exception& e) {
            MainLogException(e);  // a thread of its own: nobody above it to report to
        }
        FEnded = true;
    });
}

void TDelayedCall::Cancel()
{
    if (!FThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FCancelled = true;
    }
    FWake.notify_all();
    FThread.join();
}

// --- Moves for the illegal-move kinds ---------------------------------------------------------

namespace {
// A chess board read from a position string: the piece letter of every square, '.' for empty.
struct TFaultBoard {
    std::vector<std::string> Ranks;  // Ranks[0] is rank 1
    bool                     WhiteToMove = true;
    std::string              Castling;

    int  Width() const { return Ranks.empty() ? 0 : static_cast<int>(Ranks[0].size()); }
    int  Height() const { return static_cast<int>(Ranks.size()); }
    bool On(int AFile, int ARank) const { return AFile >= 0 && ARank >= 0 && AFile < Width() && ARank < Height(); }
    char At(int AFile, int ARank) const { return On(AFile, ARank) ? Ranks[ARank][AFile] : '\0'; }
    bool Own(char APiece) const
    {
        return APiece != '.' && APiece != '\0' && (std::isupper(static_cast<unsigned char>(APiece)) != 0) == WhiteToMove;
    }
    bool Theirs(char APiece) const { return APiece != '.' && APiece != '\0' && !Own(APiece); }
};

std::vector<std::string> Fields(const std::string& AText)
{
    std::istringstream       stream(AText);
    std::vector<std::string> fields;
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

// False for a text that is no chess board: ranks of unequal width, more than 26 files, no side,
// or fewer than FEN's six fields (SFEN has four, and its "b" is the first player).
bool ReadBoard(const std::string& APosition, TFaultBoard& ABoard)
{
    const std::vector<std::string> fields = Fields(APosition);
    if (fields.size() < 6 || (fields[1] != "w" && fields[1] != "b"))
        return false;
    ABoard.WhiteToMove = fields[1] == "w";
    ABoard.Castling    = fields[2];
    std::vector<std::string> ranks(1);
    for (std::size_t i = 0; i < fields[0].size() && fields[0][i] != '['; ++i) {
        const char c = fields[0][i];
        if (c == '/') {
            ranks.emplace_back();
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            std::size_t empty = static_cast<std::size_t>(c - '0');
            while (i + 1 < fields[0].size() && std::isdigit(static_cast<unsigned char>(fields[0][i + 1])) != 0)
                empty = empty * 10 + static_cast<std::size_t>(fields[0][++i] - '0');
            ranks.back().append(empty, '.');
        } else if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            ranks.back().push_back(c);
        } else if (c != '~') {
            return false;  // a shogi promotion mark and the like: not a chess board
        }
    }
    for (const std::string& rank : ranks)
        if (rank.size() != ranks[0].size() || rank.empty() || rank.size() > 26)
            return false;
    ABoard.Ranks.assign(ranks.rbegin(), ranks.rend());
    return true;
}

std::string Square(int AFile, int ARank) { return std::string(1, static_cast<char>('a' + AFile)) + std::to_string(ARank + 1); }

std::string Pick(const std::vector<std::string>& AMoves, TFaultModes& AFaults)
{
    return AMoves.empty() ? std::string() : AMoves[AFaults.Draw(static_cast<std::uint32_t>(AMoves.size() - 1))];
}
}  // namespace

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
    return number > 0 ? number : 1;
}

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
            const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(piece)));
            if (kind == 'p' && board.At(file, rank + forward) == '.')
                moves.push_back(Square(file, rank) + Square(file, rank + forward));
            if (kind == 'n')
                for (const auto& [df, dr] : {std::pair {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}})
                    if (board.On(file + df, rank + dr) && !board.Theirs(board.At(file + df, rank + dr)))
                        moves.push_back(Square(file, rank) + Square(file + df, rank + dr));
        }
    return Pick(moves, AFaults);
}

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
            const bool king = std::tolower(static_cast<unsigned char>(piece)) == 'k';
            for (int dr = -1; dr <= 1; ++dr)
                for (int df = -1; df <= 1; ++df) {
                    const char target = board.At(file + df, rank + dr);
                    // A king onto its own rook reads as castling in Chess960's notation.
                    if ((df != 0 || dr != 0) && board.Own(target)
                        && !(king && std::tolower(static_cast<unsigned char>(target)) == 'r'))
                        moves.push_back(Square(file, rank) + Square(file + df, rank + dr));
                }
        }
    return Pick(moves, AFaults);
}

std::string CastleWithoutRightMove(const std::string& APosition)
{
    TFaultBoard board;
    if (!ReadBoard(APosition, board) || board.Width() != 8)
        return "";
    const int  rank = board.WhiteToMove ? 0 : board.Height() - 1;
    const char king = board.WhiteToMove ? 'K' : 'k';
    if (board.At(4, rank) != king)
        return "";
    const auto hasRight = [&](char AWhite) {
        return board.Castling.find(board.WhiteToMove ? AWhite : static_cast<char>(std::tolower(AWhite))) != std::string::npos;
    };
    const auto empty = [&](int AFrom, int ATo) {
        for (int file = AFrom; file <= ATo; ++file)
            if (board.At(file, rank) != '.')
                return false;
        return true;
    };
    if (!hasRight('K') && empty(5, 6))
        return Square(4, rank) + Square(6, rank);
    if (!hasRight('Q') && empty(1, 3))
        return Square(4, rank) + Square(2, rank);
    return "";
}

std::string MalformedMove(const std::string& AMove, std::uint32_t AForm)
{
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
}  // namespace app
