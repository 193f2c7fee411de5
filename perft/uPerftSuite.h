#pragma once

// The perft suite: EPD-style lines "<position string> ;D1 n ;D2 n …" checked with a plain
// recursive perft (bulk counting at the last ply) on one thread without hashing. Used by the
// marrow-perft tool and by the tests.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace app {
class TMoveGenerator;
class TPosition;

// Number of move sequences of length ADepth (1 for ADepth ≤ 0).
std::uint64_t CountPerft(TPosition& APosition, TMoveGenerator& AGenerator, int ADepth);

// The start position and a counting generator (no evaluation) of the registered variant of
// that name (letter case ignored); raises EArgumentException for a name that is not registered.
struct TPerftGame {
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

class TPerftSuite {
public:
    explicit TPerftSuite(std::ostream& AOutput) : FOutput(AOutput) { }

    // Depths above it are skipped; 0 = no limit.
    void SetMaxDepth(int AValue) { FMaxDepth = AValue; }
    // Overrides the variant taken from each file's name.
    void SetVariant(const std::string& AValue) { FVariant = AValue; }

    // Runs every line of the file; an unreadable file or line counts as a failure.
    void RunFile(const std::string& AFileName);
    // Runs one line for the variant; false when it failed.
    bool RunLine(const std::string& AVariant, const std::string& ALine, std::size_t ALineNumber);
    // "N passed, M failed"
    std::string Summary() const;

    int Passed() const { return FPassed; }
    int Failed() const { return FFailed; }

private:
    std::ostream& FOutput;
    int           FMaxDepth = 0;
    std::string   FVariant;
    int           FPassed = 0;
    int           FFailed = 0;
};
}  // namespace app
