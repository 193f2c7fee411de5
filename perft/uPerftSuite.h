#pragma once

// The perft suite: EPD-style lines "<position string> ;D1 n ;D2 n …" checked either with a
// plain recursive perft (bulk counting at the last ply) on one thread without hashing, or with
// the threaded calculator and one hash table shared by the whole run. The plain count is the
// independent check of the calculator. Used by the marrow-perft tool and by the tests.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace app {
class TGameVariant;
class TMoveGenerator;
class TPosition;
namespace uEHashTable {
class THashTable;
}

// Number of move sequences of length ADepth (1 for ADepth ≤ 0).
std::uint64_t CountPerft(TPosition& APosition, TMoveGenerator& AGenerator, int ADepth);

// The start position and a counting generator (no evaluation) of the registered variant of
// that name (letter case ignored); raises EArgumentException for a name that is not registered.
struct TPerftGame {
    TGameVariant*                   Variant = nullptr;  // not owned: the suite's own registry
    std::unique_ptr<TPosition>      Position;
    std::unique_ptr<TMoveGenerator> Generator;
};
TPerftGame CreatePerftGame(const std::string& AVariant);

// One parsed suite line.
struct TPerftLine {
    std::string                                    Position;
    std::vector<std::pair<int, std::uint64_t>>     Depths;  // depth, expected nodes
};
// Raises EConvertError with the reason when the line cannot be read.
TPerftLine ParsePerftLine(const std::string& ALine);

// Runs suites and writes one line per position to its output. Belongs to one thread; the
// threaded counts run their workers inside RunLine and are over when it returns.
class TPerftSuite {
public:
    static constexpr int          cMaxThreads      = 512;
    // The deepest count a suite line may ask for.
    static constexpr int          cMaxDepth        = 64;
    // Small, so that suites run side by side do not each take gigabytes.
    static constexpr std::int64_t cDefaultHashInMB = 64;

    explicit TPerftSuite(std::ostream& AOutput);
    TPerftSuite(const TPerftSuite&)            = delete;
    TPerftSuite& operator=(const TPerftSuite&) = delete;
    ~TPerftSuite();

    // Depths above it are skipped; 0 = no limit. Raises EArgumentOutOfRangeException outside
    // 0 … cMaxDepth.
    void SetMaxDepth(std::int64_t AValue);
    // Overrides the variant taken from each file's name.
    void SetVariant(const std::string& AValue) { FVariant = AValue; }
    // 0 counts with the plain recursive perft; 1 … 512 with the threaded calculator and that
    // many workers per root move. Raises EArgumentOutOfRangeException outside 0 … 512.
    void SetThreads(std::int64_t AValue);
    int  Threads() const { return FThreads; }
    // Size of the threaded calculator's table in MiB (0 = no table). Raises
    // EArgumentOutOfRangeException outside 0 … the largest block the machine allows.
    void         SetHashInMB(std::int64_t AValue);
    std::int64_t HashInMB() const { return FHashInMB; }
    std::int64_t MaxHashInMB() const;

    // Raises EIOException naming the file unless it is a regular file with something in it:
    // a directory or an empty file would pass with nothing checked, and a FIFO or a device
    // would block the reader. Checked before the file is opened.
    static void CheckFile(const std::string& AFileName);
    // Runs every line of the file; an unreadable file or line counts as a failure. Returns the
    // number of suite lines found (comments and blank lines aside).
    std::size_t RunFile(const std::string& AFileName);
    // Runs one line for the variant; false when it failed.
    bool RunLine(const std::string& AVariant, const std::string& ALine, std::size_t ALineNumber);
    // "N passed, M failed"
    std::string Summary() const;

    int Passed() const { return FPassed; }
    // The threaded counts' table (its statistics show the reuse of counts between lines).
    const uEHashTable::THashTable& HashTable() const { return *FHashTable; }
    int Failed() const { return FFailed; }

    // Perft of the game's position at ADepth as the suite counts it: plain without threads,
    // else by the threaded calculator on the shared table; AFailure gets the run's errors.
    std::uint64_t Count(TPerftGame& AGame, int ADepth, std::string& AFailure);

private:
    // Perft of the game's position by the threaded calculator; AFailure gets the run's errors.
    std::uint64_t CountThreaded(TPerftGame& AGame, int ADepth, std::string& AFailure);

    std::ostream&                            FOutput;
    int                                      FMaxDepth = 0;
    std::string                              FVariant;
    int                                      FThreads = 0;
    // Shared by every threaded count of the run, so later lines and depths reuse earlier
    // counts. Its entries are keyed by position and depth only, not by the rules: it is
    // cleared when the variant changes (FHashVariant).
    std::unique_ptr<uEHashTable::THashTable> FHashTable;
    std::int64_t                             FHashInMB    = 0;        // the size it is given
    const TGameVariant*                      FHashVariant = nullptr;  // not owned
    int                                      FPassed      = 0;
    int                                      FFailed      = 0;
};
}  // namespace app
