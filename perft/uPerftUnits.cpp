/*
 * Cuts a deep perft into units that can be counted separately, and counts them. SplitPerft walks
 * to the split ply, folds equal positions into one unit with its paths per root move, and writes a
 * header, the unit lines and an end line. CountPerftUnits reads such lines, counts each position
 * to its remaining depth and writes the id with the count. The id links the steps: its first half
 * is a hash of the whole split, its second a hash of the position text, recomputed on reading to
 * detect damage. Progress goes to the error stream, apart from the results.
 */
#include "perft/uPerftUnits.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uDepthHashCodes.h"
#include "perft/uPerftSuite.h"
#include "support/uNumberText.h"
#include "support/uRegionalSettings.h"
#include "variants/uGameVariant.h"

namespace app {
// Needed because the standard streams and std::to_string take no 128-bit integer. Digits come
// lowest first and go in at the front, so 305 yields 5, 0, 3; the loop runs at least once, so 0
// gives "0".
std::string PerftTotalToString(TPerftTotal AValue)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(AValue % 10)));
        AValue /= 10;
    } while (AValue != 0);
    return digits;
}

// A foreign character or an overflow leaves AValue untouched. Empty text sets it to 0 but still
// returns false.
bool ParsePerftTotal(std::string_view AText, TPerftTotal& AValue)
{
    const TPerftTotal cMax = ~static_cast<TPerftTotal>(0);
    TPerftTotal       value = 0;
    for (const char c : AText) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, since the product itself could wrap. With a maximum of 255 and
        // a value of 25, digit 5 passes (250 / 10 = 25) and digit 6 fails (249 / 10 = 24).
        if (value > (cMax - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    AValue = value;
    return !AText.empty();
}

// The result is written into unit ids and recomputed when they are read, so any change here makes
// existing unit files fail as damaged.
std::uint64_t PerftUnitsHash(std::string_view AText)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : AText) {
        // The cast keeps bytes above 127 from being sign-extended, so the hash is the same whether
        // char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    // FNV's low bits follow the last characters closely; the finaliser spreads every bit.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 33);
}

// Pads with leading zeros, as ParsePerftUnitId cuts ids at fixed places: 255 becomes
// 00000000000000ff. The buffer holds 16 digits and the terminator.
std::string Hex16(std::uint64_t AValue)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(AValue));
    return text;
}

// Accepts lower case only, as Hex16 writes it, so each number has a single spelling. AValue
// changes only on success.
bool ParseHex16(std::string_view AText, std::uint64_t& AValue)
{
    if (AText.size() != 16)
        return false;
    std::uint64_t value = 0;
    for (const char c : AText) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    AValue = value;
    return true;
}

namespace {
// The next blank-separated field from AFrom on; AFrom moves past it and its blanks.
std::string_view NextField(std::string_view AText, std::size_t& AFrom)
{
    // AFrom is left on the blank behind the field, and the next call skips the blanks: "ab  cd"
    // gives "ab" with AFrom 2, then "cd" with AFrom 6.
    const std::size_t start = AText.find_first_not_of(' ', AFrom);
    if (start == std::string_view::npos) {
        AFrom = AText.size();
        return {};
    }
    std::size_t end = AText.find(' ', start);
    end             = end == std::string_view::npos ? AText.size() : end;
    AFrom           = end;
    return AText.substr(start, end - start);
}
}  // namespace

// Sixteen digits, a dash and sixteen digits make 33 characters. AFingerprint may already be set
// when the second half fails, so use the outputs only after true.
bool ParsePerftUnitId(std::string_view AText, std::uint64_t& AFingerprint, std::uint64_t& AKey)
{
    return AText.size() == 33 && AText[16] == '-' && ParseHex16(AText.substr(0, 16), AFingerprint) &&
           ParseHex16(AText.substr(17), AKey);
}

// Four blank-separated fields, then the position, which comes last because it contains blanks
// itself and takes the rest of the line.
TPerftUnitLine ParsePerftUnitLine(std::string_view ALine)
{
    TPerftUnitLine result;
    std::size_t    at = 0;
    result.Id          = NextField(ALine, at);
    result.Variant     = NextField(ALine, at);
    const std::string_view remaining = NextField(ALine, at);
    result.Roots       = NextField(ALine, at);
    const std::size_t position = ALine.find_first_not_of(' ', at);
    // A line short of any field has used up its text by now, so this one test covers all missing
    // fields.
    if (position == std::string_view::npos)
        throw EPerftUnitsInput("not a unit line '<id> <variant> <remaining depth> <root moves> <position>'");
    result.Position = ALine.substr(position);
    if (!ParsePerftUnitId(result.Id, result.Fingerprint, result.Key))
        throw EPerftUnitsInput("'" + std::string(result.Id) + "' is not a unit id");
    TPerftTotal depth = 0;
    if (!ParsePerftTotal(remaining, depth) || depth > static_cast<TPerftTotal>(cMaxPerftDepth))
        throw EPerftUnitsInput("remaining depth '" + std::string(remaining) + "' is not a depth 0.." +
                               std::to_string(cMaxPerftDepth) + " (past it no count can be made)");
    result.Remaining = static_cast<std::int64_t>(depth);
    return result;
}

// ParsePerftUnitLine does not know where its line came from; this puts the file and line number
// before its message.
TPerftUnitLine ParsePerftUnitLineAt(std::string_view ALine, const std::string& AWhere)
{
    try {
        return ParsePerftUnitLine(ALine);
    } catch (const EPerftUnitsInput& error) {
        throw EPerftUnitsInput(AWhere + error.what() + ".");
    }
}

bool TPerftLineReader::Next()
{
    // getline also succeeds on a last line without a newline, but then sets eof, which the check
    // below turns into an error. After a complete last line the next call fails here and returns
    // false.
    if (!std::getline(FInput, FLine))
        return false;
    ++FNumber;
    // The 1 stands for the newline that getline removes, so the sum can be set against the input's
    // size.
    FBytes += static_cast<std::int64_t>(FLine.size()) + 1;
    // A cut position string or count may still read as another one: it is never used.
    if (FInput.eof())
        throw EPerftUnitsInput(Where() + "no line end; the file is truncated.");
    return true;
}

// ReadResults in the merge cuts the last two characters off this text, so the ending ": " has to
// keep its length.
std::string TPerftLineReader::Where() const
{
    return FName + " line " + std::to_string(FNumber) + ": ";
}

TPerftProgress::TPerftProgress(bool AEnabled)
    : FEnabled(AEnabled),
      FStart(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count())
{
}

// Uses the steady clock, so setting the system time does not disturb it.
double TPerftProgress::Elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - FStart;
}

// True at most once a second, and false when disabled, which also spares callers the building of
// the text.
bool TPerftProgress::Due() const
{
    return FEnabled && Elapsed() - FLast >= 1.0;
}

void TPerftProgress::Show(const std::string& AText)
{
    if (!FEnabled)
        return;
    // Restarts the one-second wait that Due measures.
    FLast = Elapsed();
    // Erases the rest of a longer previous line.
    std::cerr << '\r' << AText << "\x1b[K" << std::flush;
    FShown = true;
}

// Ends the status line so that later messages start on their own. A second call, or one with
// nothing shown, writes nothing.
void TPerftProgress::Finish()
{
    if (FShown)
        std::cerr << std::endl;
    FShown = false;
}

// Assumes the rest goes at the speed so far: 30 s for a quarter gives 30 × 0.75 / 0.25 = 90,
// "about 1m 30s left". Empty in the first second and for a part outside (0, 1].
std::string PerftTimeLeft(double ASeconds, double APartDone)
{
    if (APartDone <= 0.0 || APartDone > 1.0 || ASeconds < 1.0)
        return "";
    const auto left = static_cast<std::uint64_t>(ASeconds * (1.0 - APartDone) / APartDone);
    std::string text = "about ";
    if (left >= 3600)
        text += std::to_string(left / 3600) + "h " + std::to_string(left % 3600 / 60) + "m";
    else if (left >= 60)
        text += std::to_string(left / 60) + "m " + std::to_string(left % 60) + "s";
    else
        text += std::to_string(left) + "s";
    return text + " left";
}

namespace {
// Perft reads no half-move clock: transpositions that differ only in it are one unit.
std::string UnitPositionString(TPosition& APosition)
{
    // The clock is put back because the walk goes on making and reverting moves on this same
    // position.
    const std::uint32_t clock = APosition.LongDraw();
    APosition.SetLongDraw(0);
    std::string text = APosition.ToFENString();
    APosition.SetLongDraw(clock);
    return text;
}

// One unique position of the pass with its paths per root move (root index, count), in the
// order of the root moves, as the walk reaches them.
struct TUnitEntry {
    // The full text is kept beside the key so that two positions with equal keys can be told
    // apart.
    std::string                                        Position;
    std::uint64_t                                      Key = 0;
    std::vector<std::pair<std::uint16_t, std::uint64_t>> Roots;
};

// Calls AVisit at every position APlies below the current one.
template <class AVisitor>
void WalkLeaves(TPosition& APosition, TMoveGenerator& AGenerator, std::int64_t APlies, AVisitor& AVisit)
{
    // At 0 plies the current position itself is visited. A branch whose game ends earlier has an
    // empty list and visits nothing, just as it adds nothing to the perft.
    if (APlies == 0) {
        AVisit();
        return;
    }
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.MakeRevertableMove(*move);
        WalkLeaves(APosition, AGenerator, APlies - 1, AVisit);
        // Reverted before the next move is made, since each move of the list belongs to the
        // position at this level.
        APosition.RevertMove(*move);
    }
}

// Raises when even the split's own growth rate would carry the total past 128 bits.
void CheckTotalFits(const TPerftSplit& ASplit, std::uint64_t APaths)
{
    // No paths would give a logarithm of minus infinity, and a single path shows no growth to
    // project.
    if (APaths < 2)
        return;
    // Growth in bits per ply. With 400 paths at ply 2 it is log2(400) / 2 ≈ 4.32, so depth 29
    // projects to about 125 bits and passes, while depth 30 gives about 130 and raises. This is an
    // estimate; the merge tests the real sums.
    const double growth = std::log2(static_cast<double>(APaths)) / static_cast<double>(ASplit.At);
    const double bits   = growth * static_cast<double>(ASplit.Depth);
    if (bits >= 127.0)
        throw EPerftUnitsInput("Depth " + std::to_string(ASplit.Depth) +
                               " would pass what 128 bits can hold: at this split's growth the count has about " +
                               std::to_string(static_cast<int>(bits)) + " bits.");
}
}  // namespace

namespace {
// Units this shallow are counted plainly: exact without keys, and cheaper than starting the
// threaded count's threads for them (5,362 units of remaining depth 2: 0.5 s plain, 32 s
// threaded on a busy 2-core machine, where its low-priority threads wait for a core each time).
constexpr std::int64_t cPlainUnitDepth = 3;
}  // namespace

// Walks the tree to the split ply once to count the paths, which the size check, the number of
// passes and the end line need, then once more for each pass. Returns the number of unique
// positions written.
std::uint64_t SplitPerft(const TPerftSplit& ASplit, std::ostream& AOutput, TPerftProgress& AProgress)
{
    if (ASplit.Depth < 1 || ASplit.Depth > cMaxPerftDepth)
        throw EPerftUnitsInput("Depth " + std::to_string(ASplit.Depth) + " is outside 1.." + std::to_string(cMaxPerftDepth) +
                               " (the deepest count has depth keys up to it).");
    // A split at the full depth is allowed: its units have remaining depth 0 and count 1 each.
    if (ASplit.At < 1 || ASplit.At > ASplit.Depth)
        throw EPerftUnitsInput("Split ply " + std::to_string(ASplit.At) + " is outside 1.." + std::to_string(ASplit.Depth) +
                               " (the depth).");
    TPerftGame game = CreatePerftGame(ASplit.Variant);
    if (ASplit.Position != "startpos")
        game.Position->FromString(ASplit.Position);
    game.Position->InitializeHash();
    game.Generator->SetPosition(game.Position.get());
    TPosition&      position = *game.Position;
    TMoveGenerator& generator = *game.Generator;

    const std::uint64_t paths = CountPerft(position, generator, ASplit.At);
    CheckTotalFits(ASplit, paths);
    const std::string   variant     = game.Variant->Name();
    const std::string   root        = UnitPositionString(position);
    const std::int64_t  remaining   = ASplit.Depth - ASplit.At;
    // Covers all that defines the split, with newlines keeping the fields apart. The memory budget
    // is left out because it changes the order of the unit lines, not the units.
    const std::uint64_t fingerprint = PerftUnitsHash(std::string(cPerftUnitsMagic) + "\n" + variant + "\n" + root + "\n" +
                                                     std::to_string(ASplit.Depth) + "\n" + std::to_string(ASplit.At));
    const std::string   prefix      = Hex16(fingerprint) + "-";
    AOutput << cPerftUnitsMagic << "\n# split " << Hex16(fingerprint) << " variant " << variant << " depth "
            << ASplit.Depth << " at " << ASplit.At << " position " << root << "\n# roots";

    TMoveListScope           rootScope(generator);
    TMoveList&               rootList = rootScope.List();
    // Copied so that each pass can replay the root moves by index; the same index picks the name
    // from rootNames.
    std::vector<TMove>       rootMoves;
    std::vector<std::string> rootNames;
    for (const TMove* move = rootList.FirstMove(); move != nullptr; move = rootList.NextMove()) {
        rootMoves.push_back(*move);
        rootNames.push_back(position.MoveToString(*move));
        AOutput << ' ' << rootNames.back();
    }
    AOutput << '\n';

    // Each pass keeps the positions whose key falls in its share: memory stays within the
    // budget however many units there are, at the cost of walking the K plies once a pass.
    constexpr double    cBytesPerPath = 256;
    // Paths bound the unique positions from above, so the estimate errs on the high side.
    // 10,000,000 paths need 2.56 GB; with a budget of 1 GiB that is 2.38, rounded up to 3 passes.
    // No paths at all still make one pass.
    const std::uint64_t passes =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(static_cast<double>(paths) * cBytesPerPath /
                                                                         static_cast<double>(ASplit.MemoryBudget))));
    std::uint64_t units   = 0;
    std::uint64_t walked  = 0;
    for (std::uint64_t pass = 0; pass < passes; ++pass) {
        std::vector<TUnitEntry>                    entries;
        std::unordered_map<std::uint64_t, std::size_t> byKey;
        // Declared ahead of the lambda, which holds it by reference: the loop over root moves sets
        // it and visit reads it.
        std::uint16_t                              rootIndex = 0;
        auto visit = [&]() {
            if ((++walked & 0xFFFF) == 0 && AProgress.Due())
                AProgress.Show("split: pass " + std::to_string(pass + 1) + " of " + std::to_string(passes) + ", " +
                               std::to_string(walked) + " of " + std::to_string(paths * passes) + " paths, " +
                               std::to_string(units + entries.size()) + " units");
            std::string         text = UnitPositionString(position);
            const std::uint64_t key  = PerftUnitsHash(text);
            // Equal positions have equal keys, so they meet in the same pass and none is written
            // twice. With 3 passes, key 10 belongs to pass 1.
            if (key % passes != pass)
                return;
            const auto [found, added] = byKey.try_emplace(key, entries.size());
            if (added) {
                entries.push_back({std::move(text), key, {{rootIndex, 1}}});
                return;
            }
            TUnitEntry& entry = entries[found->second];
            // Folding these two would count one position in place of the other. Sharing a key puts
            // them in the same pass, so a clash cannot slip through between passes.
            if (entry.Position != text)
                throw EPerftUnitsInput("Two unit positions share the id key " + Hex16(key) + " (" + entry.Position +
                                       " and " + text + "); split at another ply.");
            // Root moves are walked in rising order, so a repeated one can only be the last entry.
            // Two paths through root 0 and one through root 3 give (0, 2), (3, 1).
            if (entry.Roots.back().first == rootIndex)
                ++entry.Roots.back().second;
            else
                entry.Roots.emplace_back(rootIndex, 1);
        };
        for (rootIndex = 0; rootIndex < rootMoves.size(); ++rootIndex) {
            position.MakeRevertableMove(rootMoves[rootIndex]);
            // The root move is the first ply, hence one less; a split at ply 1 visits right here.
            WalkLeaves(position, generator, ASplit.At - 1, visit);
            position.RevertMove(rootMoves[rootIndex]);
        }
        for (const TUnitEntry& entry : entries) {
            AOutput << prefix << Hex16(entry.Key) << ' ' << variant << ' ' << remaining << ' ';
            for (std::size_t i = 0; i < entry.Roots.size(); ++i)
                AOutput << (i == 0 ? "" : ",") << rootNames[entry.Roots[i].first] << ':' << entry.Roots[i].second;
            AOutput << ' ' << entry.Position << '\n';
        }
        units += entries.size();
    }
    // The merge compares these totals with what it has read, which is how it notices a cut file.
    AOutput << "# end " << Hex16(fingerprint) << " units " << units << " paths " << paths << std::endl;
    AProgress.Finish();
    return units;
}

// A failed count is reported and skipped, and the number of such units is returned; bad input
// raises and ends the run, with the results written so far kept.
std::size_t CountPerftUnits(TPerftSuite& ASuite, std::istream& AInput, std::ostream& AOutput, std::ostream& AErrors,
                            TPerftProgress& AProgress, std::int64_t AInputBytes)
{
    TPerftLineReader          reader(AInput, "Units");
    std::optional<TPerftGame> game;
    std::string               variant;
    std::uint64_t             units    = 0;
    TPerftTotal               nodes    = 0;
    std::size_t               failures = 0;
    while (reader.Next()) {
        const std::string& line  = reader.Line();
        const std::string  where = reader.Where();
        if (line.empty() || line[0] == '#')
            continue;
        const TPerftUnitLine unit = ParsePerftUnitLineAt(line, where);
        if (PerftUnitsHash(unit.Position) != unit.Key)
            throw EPerftUnitsInput(where + "unit " + std::string(unit.Id) + " does not match its position (a damaged line).");
        // Made at the first unit, as only its line tells the variant, and reused for the rest; so
        // all units must share that variant.
        if (!game) {
            game.emplace(CreatePerftGame(std::string(unit.Variant)));
            variant = unit.Variant;
        } else if (unit.Variant != variant)
            throw EPerftUnitsInput(where + "a unit of " + std::string(unit.Variant) + " among units of " + variant +
                                   "; a count takes the units of one variant (mixed variants).");
        try {
            game->Position->FromString(std::string(unit.Position));
        } catch (const EError& error) {
            // Raised again as an input error so that the message names the line.
            throw EPerftUnitsInput(where + error.what());
        }
        game->Position->InitializeHash();
        game->Generator->SetPosition(game->Position.get());
        std::string         failure;
        // Remaining depths 0 to 3 use the plain count, which cannot set failure; from 4 on the
        // suite decides by its thread setting.
        const std::uint64_t count =
            unit.Remaining <= cPlainUnitDepth ? CountPerft(*game->Position, *game->Generator, static_cast<int>(unit.Remaining))
                                              : ASuite.Count(*game, static_cast<int>(unit.Remaining), failure);
        // No line is written for this unit, so a merge reports it as missing instead of adding a
        // wrong count.
        if (!failure.empty()) {
            AErrors << "Unit " << unit.Id << ": " << failure << " (no result written)" << std::endl;
            ++failures;
            continue;
        }
        // Flushed after each unit, so an interrupted run keeps the results it has finished.
        AOutput << unit.Id << ' ' << count << std::endl;
        ++units;
        nodes += count;
        if (AProgress.Due()) {
            const double seconds = AProgress.Elapsed();
            // Stays 0 when the input size is unknown, and the text then leaves out the percentage
            // and the time left.
            const double part    = AInputBytes > 0 ? static_cast<double>(reader.Bytes()) / static_cast<double>(AInputBytes) : 0.0;
            std::string  text    = "count: " + std::to_string(units) + " units, " +
                               DisplayNumber(static_cast<std::uint64_t>(static_cast<double>(nodes) / seconds), 0, smFixed) +
                               " nodes/s";
            if (part > 0)
                text += ", " + std::to_string(static_cast<int>(part * 100)) + "% of the input, " + PerftTimeLeft(seconds, part);
            AProgress.Show(text);
        }
    }
    AProgress.Finish();
    return failures;
}
}  // namespace app
