#pragma once

// Deep perft in work units: `split` writes the unique positions K plies below a root with how
// often each occurs, `count` counts units anywhere (any order, any subset, on any machine) and
// `merge` checks the results against the units and sums them in 128 bits. The formats, all
// plain text lines ending in a line feed:
//
// Unit file (split's output):
//   # marrow-perft units 1
//   # split <fingerprint> variant <name> depth <D> at <K> position <position string>
//   # roots <move> <move> …                      (the root moves in the generator's order)
//   <id> <variant> <remaining depth> <move>:<n>[,<move>:<n>…] <position string>
//   …
//   # end <fingerprint> units <unit count> paths <move sequences of length K>
// The unit line's moves are the root moves its position is reached through, n the number of
// move sequences from that root move; the position string is the last field and may hold
// blanks. Its half-move clock is written as 0: perft does not read it, and transpositions
// that differ only in it are one unit.
//
// Unit id: "<fingerprint>-<key>", 16 hexadecimal digits each. The fingerprint is a hash of the
// format version, the variant, the root position and both depths: the same split gives the
// same fingerprint on every run, and a result from another split is recognised by it. The key
// is a hash of the unit's position string, so an id does not depend on the order of the units
// and a damaged position is recognised by count.
//
// Result file (count's output): "<id> <count>" per unit, written and flushed as each unit
// finishes. Lines starting with "#" and blank lines are ignored by count and merge alike.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "support/uErrors.h"

namespace app {
class TPerftSuite;

__extension__ typedef unsigned __int128 TPerftTotal;

// Bad input of split, count or merge: a unit or result that cannot be used as it is. The
// commands end with exit code 2 on it.
class EPerftUnitsInput : public EError {
public:
    using EError::EError;
};

constexpr std::string_view cPerftUnitsMagic = "# marrow-perft units 1";

// Plain decimal, exact over the whole 128 bits.
std::string PerftTotalToString(TPerftTotal AValue);
// Decimal digits only; false for anything else or a value past 128 bits.
bool ParsePerftTotal(std::string_view AText, TPerftTotal& AValue);

// 64-bit hash of a text (FNV-1a, then scattered), and its 16 lower-case hexadecimal digits.
std::uint64_t PerftUnitsHash(std::string_view AText);
std::string   Hex16(std::uint64_t AValue);
// Exactly 16 lower-case hexadecimal digits; false for anything else.
bool          ParseHex16(std::string_view AText, std::uint64_t& AValue);

// An id's two halves; false when the text is not "<16 hex>-<16 hex>".
bool ParsePerftUnitId(std::string_view AText, std::uint64_t& AFingerprint, std::uint64_t& AKey);

// A unit line split into its fields (views into the line).
struct TPerftUnitLine {
    std::string_view Id;
    std::string_view Variant;
    std::int64_t     Remaining = 0;
    std::string_view Roots;
    std::string_view Position;
    std::uint64_t    Fingerprint = 0;  // the id's halves
    std::uint64_t    Key         = 0;
};
// Raises EPerftUnitsInput with the reason for a line that is not a unit line.
TPerftUnitLine ParsePerftUnitLine(std::string_view ALine);
// The same for a line of a file: the reason follows AWhere, the line's place.
TPerftUnitLine ParsePerftUnitLineAt(std::string_view ALine, const std::string& AWhere);

// Reads unit and result lines, counting them; a last line without its line end (a file cut
// off while it was written) raises EPerftUnitsInput.
class TPerftLineReader {
public:
    TPerftLineReader(std::istream& AInput, std::string AName) : FInput(AInput), FName(std::move(AName)) { }
    // The next line; false at the end of the input.
    bool               Next();
    const std::string& Line() const { return FLine; }
    std::size_t        Number() const { return FNumber; }
    std::int64_t       Bytes() const { return FBytes; }
    // "<name> line <N>: " for messages.
    std::string        Where() const;

private:
    std::istream& FInput;
    std::string   FName;
    std::string   FLine;
    std::size_t   FNumber = 0;
    std::int64_t  FBytes  = 0;
};

// Where a long run is, on standard error when it is a terminal: one line rewritten at most
// once a second. Quiet when disabled (a pipe or a file).
class TPerftProgress {
public:
    explicit TPerftProgress(bool AEnabled);
    // Whether a new line is due; Show then writes it.
    bool Due() const;
    void Show(const std::string& AText);
    // Ends the line a display left, if any.
    void Finish();
    bool Enabled() const { return FEnabled; }
    // Seconds since creation.
    double Elapsed() const;

private:
    bool   FEnabled;
    double FStart;
    double FLast = -1;
    bool   FShown = false;
};
// "about 3m 20s left" from the part done of all (0 … 1); "" when not yet known.
std::string PerftTimeLeft(double ASeconds, double APartDone);

struct TPerftSplit {
    std::string Variant  = "chess";
    std::string Position = "startpos";  // "startpos" or a position string of the variant
    std::int64_t Depth   = 0;
    std::int64_t At      = 0;
    // Bytes the positions of one pass may take; more positions are split over several passes.
    std::uint64_t MemoryBudget = 256ULL << 20;
};
// Writes the unit file. Raises EPerftUnitsInput for depths it cannot split (or whose counts
// could not be held in 128 bits) and EError for a variant or position the game refuses.
// Returns the number of units.
std::uint64_t SplitPerft(const TPerftSplit& ASplit, std::ostream& AOutput, TPerftProgress& AProgress);

// Counts every unit line of AInput with the suite's counting (threads, table), units of
// remaining depth 3 and less with the plain count, and writes its result line. AInputBytes is the input's size for the estimate (−1 unknown). Raises
// EPerftUnitsInput on the first bad line (the units before it keep their result lines).
// Returns the number of units whose count failed (reported on AErrors, no result line).
std::size_t CountPerftUnits(TPerftSuite& ASuite, std::istream& AInput, std::ostream& AOutput, std::ostream& AErrors,
                            TPerftProgress& AProgress, std::int64_t AInputBytes);
}  // namespace app
