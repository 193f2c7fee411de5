#pragma once

// The merge of deep perft work units: every unit of the unit file must have a result, repeated
// results of a unit must agree (a second run with other hash keys verifies the first), and the
// total and the per-root-move divide are summed in 128 bits. Formats: see uPerftUnits.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {
class TPerftProgress;

// A named input stream and its size in bytes for the estimate (−1 unknown).
struct TPerftMergeInput {
    std::string   Name;
    std::istream* Stream = nullptr;  // not owned
    std::int64_t  Bytes  = -1;
};

// Writes "<root move>: <count>" per root move in the generator's order and "Total: <count>".
// Returns 0, or 1 when results disagree: each disagreement is written to AErrors and no total
// is written. Raises EPerftUnitsInput for bad input: a truncated or damaged file, a duplicate
// unit id, an id from another split or unknown to it, mixed variants, a unit without result,
// a total past 128 bits.
int MergePerftUnits(const TPerftMergeInput& AUnits, const std::vector<TPerftMergeInput>& AResults, std::ostream& AOutput,
                    std::ostream& AErrors, TPerftProgress& AProgress);
}  // namespace app
