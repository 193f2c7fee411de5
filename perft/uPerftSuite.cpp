/*
 * Checks the move generators against known perft counts. RunFile hands each line that is neither
 * blank nor a comment to RunLine, which parses it, builds a new game for it, counts every depth
 * within the limit and writes one result line. Count takes either the plain recursion of
 * CountPerft or, with threads set, a TPerftCalculatorThreads run. The hash table belongs to the
 * suite and outlives the lines, so its counts must be dropped whenever the variant changes. An
 * EError inside a line becomes a failure of that line, and the rest of the file still runs.
 */
#include "perft/uPerftSuite.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <ostream>

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "perft/uEHashTable.h"
#include "perft/uPerftCalculator.h"
#include "perft/uPerftCalculatorThreads.h"
#include "support/uErrors.h"
#include "support/uNumberText.h"
#include "support/uRegionalSettings.h"
#include "support/uTextEscaping.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// Only ASCII blanks and line breaks, as the suite files have always been read (support's Trim
// also takes no-break spaces, vertical tabs and NUL characters).
std::string TrimLine(const std::string& AText)
{
    const auto first = AText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // Some character other than a blank exists here, so this search finds one, at first or after
    // it.
    const auto last = AText.find_last_not_of(" \t\r\n");
    return AText.substr(first, last - first + 1);
}

// Cuts the folders at the last slash of either kind and the extension at the last dot:
// "suites/chess.epd" gives "chess" and "a.b.txt" gives "a.b". A name whose only dot comes first,
// such as ".epd", stays whole.
std::string FileStem(const std::string& AFileName)
{
    const auto  slash = AFileName.find_last_of("/\\");
    std::string name  = slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
    const auto  dot   = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

namespace {
// The same count for the chess position and generator themselves: direct calls, and the last
// ply counted without listing its moves.
std::uint64_t CountChessPerft(TChessPosition& APosition, TChessMoveGenerator& AGenerator, int ADepth)
{
    // The qualified names here and below bypass virtual dispatch, so overrides in a derived class
    // would be skipped. Only the ckChess case of CountPerft may therefore lead here.
    if (ADepth == 1)
        return AGenerator.TChessMoveGenerator::CountMoves();
    // When CountTwoPlies declines, depth 2 goes on to the loop below, which counts the replies to
    // each move.
    if (ADepth == 2)
        if (const std::uint64_t count = AGenerator.CountTwoPlies(); count != TChessMoveGenerator::cTwoPliesNotCounted)
            return count;
    // The loop goes on walking this list while deeper calls open scopes on the same generator, so
    // the scope has to last until the loop ends.
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    std::uint64_t  sum  = 0;
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.TChessPosition::MakeRevertableMove(*move);
        sum += ADepth == 2 ? AGenerator.TChessMoveGenerator::CountMoves() : CountChessPerft(APosition, AGenerator, ADepth - 1);
        // Taken back before the next move is made: the siblings must start from the same position,
        // and the caller gets its position back as it was.
        APosition.TChessPosition::RevertMove(*move);
    }
    return sum;
}

// The chess family's variants: the generator counts the last ply itself, and the last two
// where its rules allow.
std::uint64_t CountFamilyPerft(TPosition& APosition, TChessMoveGenerator& AGenerator, int ADepth)
{
    // Unqualified calls, unlike those in CountChessPerft, so that a variant's own overrides of
    // counting and of making moves take effect.
    if (ADepth == 1)
        return AGenerator.CountMoves();
    if (ADepth == 2)
        if (const std::uint64_t count = AGenerator.CountTwoPlies(); count != TChessMoveGenerator::cTwoPliesNotCounted)
            return count;
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    std::uint64_t  sum  = 0;
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.MakeRevertableMove(*move);
        sum += CountFamilyPerft(APosition, AGenerator, ADepth - 1);
        APosition.RevertMove(*move);
    }
    return sum;
}

// Any other game: every move is listed and made, the last ply only listed.
std::uint64_t CountGenericPerft(TPosition& APosition, TMoveGenerator& AGenerator, int ADepth)
{
    TMoveListScope scope(AGenerator);
    TMoveList&     list = scope.List();
    if (ADepth == 1)
        return list.Count;  // leaf moves are counted, not made
    std::uint64_t sum = 0;
    for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
        APosition.MakeRevertableMove(*move);
        sum += CountGenericPerft(APosition, AGenerator, ADepth - 1);
        APosition.RevertMove(*move);
    }
    return sum;
}
}  // namespace

std::uint64_t CountPerft(TPosition& APosition, TMoveGenerator& AGenerator, int ADepth)
{
    // Depth 0 is the position itself, one leaf. This also keeps depths below 1 out of the
    // recursions, which stop at depth 1 and would run past it.
    if (ADepth <= 0)
        return 1;
    // The kind decides which static_cast is made, and those check nothing at run time: a wrong
    // kind would be undefined behaviour, not an error.
    switch (PerftCallKind(AGenerator, &APosition)) {
    case ckChess:
        return CountChessPerft(static_cast<TChessPosition&>(APosition), static_cast<TChessMoveGenerator&>(AGenerator),
                               ADepth);
    // Only the generator is cast; the position stays a plain TPosition, so its class need not be
    // TChessPosition.
    case ckChessFamily:
        return CountFamilyPerft(APosition, static_cast<TChessMoveGenerator&>(AGenerator), ADepth);
    case ckGeneric:
        break;
    }
    return CountGenericPerft(APosition, AGenerator, ADepth);
}

TPerftGame CreatePerftGame(const std::string& AVariant)
{
    // The suite's own registry: the tool runs without an engine that would fill the
    // process-wide one.
    static TGameVariants variants;
    // The comma expression registers the variants and yields true. As the initializer of a static
    // it runs once, even if two threads make the first call together.
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    TGameVariant* variant = variants.FindByName(AVariant);
    if (variant == nullptr)
        throw EArgumentException("Unknown variant '" + EchoedToken(AVariant) + "'");
    TPerftGame game;
    game.Variant   = variant;
    game.Position  = variant->CreateStartPosition();
    game.Generator = variant->CreateMoveGenerator();
    // The generator gets a bare pointer, so the position must live as long as the generator is
    // used. Returning the game leaves the position object where it is.
    PrepareForPerft(*game.Generator, game.Position.get());
    game.Generator->SetPosition(game.Position.get());
    return game;
}

// Splits the line at its semicolons: the first part is the position, each later one a depth with
// its count. "X ;D1 20 ;D2 400" gives position "X" and the pairs (1, 20) and (2, 400), in the
// order of the line. Raises EConvertError for a malformed field.
TPerftLine ParsePerftLine(const std::string& ALine)
{
    TPerftLine  result;
    // Without any semicolon this is npos: the whole line becomes the position, the loop is skipped
    // and the missing depth is reported at the end.
    std::size_t start = ALine.find(';');
    result.Position   = TrimLine(ALine.substr(0, start));
    if (result.Position.empty())
        throw EConvertError("No position before the first ';'");
    while (start != std::string::npos) {
        const std::size_t next  = ALine.find(';', start + 1);
        const std::string field = TrimLine(ALine.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
        // Moved on before the checks, as the continue for an empty field (from ";;" or a closing
        // semicolon) would otherwise repeat that field for ever.
        start = next;
        if (field.empty())
            continue;
        const auto blank = field.find_first_of(" \t");
        if (field.size() < 2 || (field[0] != 'D' && field[0] != 'd') || blank == std::string::npos)
            throw EConvertError("Field '" + field + "' is not 'D<depth> <nodes>'");
        // For "D3 8902" the blank is at index 2, so the depth is read from "3" and the count from
        // "8902". The trim allows several blanks between them.
        const long long depth = StrToInt64(field.substr(1, blank - 1));
        const long long nodes = StrToInt64(TrimLine(field.substr(blank)));
        // A negative count has to stop here: the cast below would turn -1 into
        // 18446744073709551615.
        if (depth < 1 || depth > TPerftSuite::cMaxDepth || nodes < 0)
            throw EConvertError("Field '" + field + "' is not 'D<depth> <nodes>'");
        result.Depths.emplace_back(static_cast<int>(depth), static_cast<std::uint64_t>(nodes));
    }
    if (result.Depths.empty())
        throw EConvertError("No depth given");
    return result;
}

namespace {
// Keeps what a threaded run reports besides its move lines. The coordinator calls it from its
// own thread; the suite reads it only after joining that thread, so it needs no lock.
class TRunReport final : public TPerftOutput {
public:
    // The ordinary lines are dropped, since the suite takes the total from NodeCount and writes
    // its own result line.
    void TellGUIInfo(const std::string&) override { }
    void TellGUIError(const std::string& AMessage) override { FErrors.push_back(AMessage); }
    // Without debug mode only the per-worker counts after "Different Thread Results" come here.
    void TellGUIDebug(const std::string& AMessage) override { FDetails.push_back(AMessage); }
    bool DebugMode() const override { return false; }

    // "" after a clean run, else "Different Thread Results (Thread0: 5, Thread1: 0)" and the like.
    std::string Failure() const
    {
        // Errors are joined by "; " and all details follow in one bracket. Two root moves with
        // differing counts thus give the error text twice, then the thread counts of both moves in
        // a row.
        std::string result;
        for (const std::string& error : FErrors)
            result += (result.empty() ? "" : "; ") + error;
        for (std::size_t i = 0; i < FDetails.size(); ++i)
            result += (i == 0 ? " (" : ", ") + FDetails[i] + (i + 1 == FDetails.size() ? ")" : "");
        return result;
    }

private:
    std::vector<std::string> FErrors;
    std::vector<std::string> FDetails;
};
}  // namespace

TPerftSuite::TPerftSuite(std::ostream& AOutput)
    : FOutput(AOutput), FHashTable(std::make_unique<uEHashTable::THashTable>())
{
    // The default size is lowered to what the table allows and only noted here; CountThreaded
    // passes it on when a depth needs the table.
    FHashTable->SetItemSize(sizeof(uEHashTable::THashEntry));
    const std::int64_t maximum = MaxHashInMB();
    FHashInMB                  = cDefaultHashInMB < maximum ? cDefaultHashInMB : maximum;
}

// Defined where THashTable is a complete type, which deleting it through the smart pointer needs.
TPerftSuite::~TPerftSuite() = default;

// The wide parameter lets the range check see the value as given. Cut down to int first,
// 4294967297 would arrive as 1 and pass.
void TPerftSuite::SetThreads(std::int64_t AValue)
{
    if (AValue < 0 || AValue > cMaxThreads)
        throw EArgumentOutOfRangeException("Thread count " + std::to_string(AValue) + " is outside 0.." +
                                           std::to_string(cMaxThreads) + " (0 counts without threads).");
    FThreads = static_cast<int>(AValue);
}

void TPerftSuite::SetMaxDepth(std::int64_t AValue)
{
    if (AValue < 0 || AValue > cMaxDepth)
        throw EArgumentOutOfRangeException("Depth limit " + std::to_string(AValue) + " is outside 0.." +
                                           std::to_string(cMaxDepth) + " (0 sets no limit).");
    FMaxDepth = static_cast<int>(AValue);
}

// The new size reaches the table at the next threaded count that uses it.
void TPerftSuite::SetHashInMB(std::int64_t AValue)
{
    const std::int64_t maximum = MaxHashInMB();
    if (AValue < 0 || AValue > maximum)
        throw EArgumentOutOfRangeException("Hash size " + std::to_string(AValue) + " MiB is outside 0.." +
                                           std::to_string(maximum) + " MiB.");
    FHashInMB = AValue;
}

std::int64_t TPerftSuite::MaxHashInMB() const { return FHashTable->Sizing().MaxSizeInMB; }

std::uint64_t TPerftSuite::CountThreaded(TPerftGame& AGame, int ADepth, std::string& AFailure)
{
    // A depth that needs no table leaves it alone even when the variant has changed. FHashVariant
    // then still names the owner of the stored counts, and they are dropped at the next depth that
    // does use the table.
    if (TPerftCalculatorThreads::UsesHashTable(ADepth)) {
        // Comparing pointers is enough because CreatePerftGame looks variants up in one static
        // registry, so lines of the same variant share the pointer.
        if (FHashVariant != AGame.Variant) {
            // The same position has other counts under other rules (chess and atomic share the
            // start position and its hash): the counts go with their block, which costs no
            // clearing, however large the table.
            FHashTable->UnallocateMemory();
            FHashVariant = AGame.Variant;
        }
        FHashTable->ReallocateMemory(FHashInMB);  // keeps the block and its entries while the size is unchanged
    }
    // Declared before the run and so destroyed after it, as the run is given a pointer to it.
    TRunReport              report;
    TPerftCalculatorThreads run;
    run.SetHashTable(FHashTable.get());
    run.SetThreadCount(FThreads);
    run.SetGameVariant(AGame.Variant);
    run.SetPosition(AGame.Position.get());
    run.SetMaximalDepth(ADepth);
    run.SetOutput(&report);
    run.RunHere();  // a thread of its own would only be waited for
    AFailure = report.Failure();
    return run.NodeCount();
}

std::uint64_t TPerftSuite::Count(TPerftGame& AGame, int ADepth, std::string& AFailure)
{
    // The count without threads never writes AFailure, so an old text would otherwise remain.
    AFailure.clear();
    return FThreads == 0 ? CountPerft(*AGame.Position, *AGame.Generator, ADepth) : CountThreaded(AGame, ADepth, AFailure);
}

bool TPerftSuite::RunLine(const std::string& AVariant, const std::string& ALine,
                          std::size_t ALineNumber)
{
    // Until the line is parsed, the whole text stands in for the position, so that the message of
    // a failed parse can still show it.
    std::string position = TrimLine(ALine);
    try {
        const TPerftLine line = ParsePerftLine(ALine);
        position              = line.Position;
        TPerftGame game       = CreatePerftGame(AVariant);
        game.Position->FromString(line.Position);
        // The order matters: the hash is set up from the position just read, and the generator is
        // set again because CreatePerftGame did so while the start position was still in place.
        game.Position->InitializeHash();
        game.Generator->SetPosition(game.Position.get());

        std::uint64_t nodes   = 0;
        std::string   failure;
        int           deepest = 0;
        const auto    start   = std::chrono::steady_clock::now();
        for (const auto& [depth, expected] : line.Depths) {
            // Depths past the limit are skipped, not failed: with a limit of 3, a line giving D1
            // to D5 is checked at three depths.
            if (FMaxDepth > 0 && depth > FMaxDepth)
                continue;
            std::string         error;
            const std::uint64_t count = Count(game, depth, error);
            nodes += count;
            deepest = depth > deepest ? depth : deepest;
            // Only the first failure is kept, but later depths are still counted and add to the
            // nodes and the time. A thread error goes before a wrong count at the same depth, as
            // it says more about the cause.
            if (failure.empty() && !error.empty())
                failure = "D" + std::to_string(depth) + " " + error;
            else if (count != expected && failure.empty())
                failure = "D" + std::to_string(depth) + " expected " + std::to_string(expected) +
                          " got " + std::to_string(count);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A clock that shows no time passed gives a rate of 0 instead of a division by zero.
        const auto nps = seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) / seconds) : 0;
        char time[32];
        std::snprintf(time, sizeof(time), "%.3f", seconds);
        // The endl flushes, so each result can be seen while a long suite is still counting.
        FOutput << (failure.empty() ? "passed " : "FAILED ") << position << " ; depth " << deepest
                << (failure.empty() ? std::string() : " ; " + failure) << " ; nodes " << DisplayNumber(nodes, 0, smFixed)
                << " ; " << time << " s ; nps " << DisplayNumber(nps, 0, smFixed) << std::endl;
        if (failure.empty()) {
            ++FPassed;
            return true;
        }
    } catch (const EError& error) {
        FOutput << "FAILED line " << ALineNumber << ": " << position << " ; " << error.what() << std::endl;
    }
    ++FFailed;
    return false;
}

// Raises EIOException unless the name leads to a regular file with something in it. The error_code
// overloads keep the file system calls from throwing exceptions of their own.
void TPerftSuite::CheckFile(const std::string& AFileName)
{
    std::error_code                   error;
    const std::filesystem::file_status status = std::filesystem::status(AFileName, error);
    // The type is tested and not the error code, since a missing file may set both. A directory
    // passes this test and is refused by the next.
    if (status.type() == std::filesystem::file_type::not_found)
        throw EIOException("File " + AFileName + " not found.");
    if (status.type() != std::filesystem::file_type::regular)
        throw EIOException("File " + AFileName + " is not a regular file.");
    // The call sets error before the right operand reads it. A size that cannot be read is not
    // taken for an empty file.
    if (std::filesystem::file_size(AFileName, error) == 0 && !error)
        throw EIOException("File " + AFileName + " is empty.");
}

// Returns the number of lines run, passed and failed alike. A file that cannot be opened counts as
// one failure and gives 0.
std::size_t TPerftSuite::RunFile(const std::string& AFileName)
{
    std::ifstream file(AFileName);
    if (!file) {
        FOutput << "FAILED " << AFileName << ": cannot read the file" << std::endl;
        ++FFailed;
        return 0;
    }
    // With no variant set, the file's name gives it: "atomic.epd" is checked under the rules of
    // "atomic".
    const std::string variant = FVariant.empty() ? FileStem(AFileName) : FVariant;
    std::string       line;
    std::size_t       number = 0;
    std::size_t       lines  = 0;
    while (std::getline(file, line)) {
        // Blank and comment lines are numbered too, so that the number in a message is the line's
        // place in the file.
        ++number;
        const std::string text = TrimLine(line);
        if (text.empty() || text[0] == '#')
            continue;
        RunLine(variant, text, number);
        ++lines;
    }
    return lines;
}

// The totals cover every file and line this suite has run. Unreadable files are among the
// failures, so the sum can exceed the lines run.
std::string TPerftSuite::Summary() const
{
    return std::to_string(FPassed) + " passed, " + std::to_string(FFailed) + " failed";
}
}  // namespace app
