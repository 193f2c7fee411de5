#pragma once

// The work-unit commands of marrow-perft: `split`, `count` and `merge` (see uPerftUnits for
// the formats). Exit codes: 0 done; 1 a count failed or results disagree; 2 a bad command line
// or bad input, with its message on standard error.

#include <string>
#include <vector>

namespace app {
extern const char* const cPerftUnitsUsage;

bool IsPerftUnitsCommand(const std::string& AArgument);
// AArguments[0] is the command; reads standard input, writes standard output and error.
int RunPerftUnitsCommand(const std::vector<std::string>& AArguments);
}  // namespace app
