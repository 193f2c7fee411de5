#pragma once

#include <string>

namespace app {
// File names matched against masks and put in natural order. Pure functions.

// Name matching with "*" masks: an empty mask matches nothing, "*" everything, "*x*" names
// that contain x, "x*" names that begin with x, "*x" names that end with x, and any other mask
// only the same name (case-sensitive). A mask with a "." matches the parts before and after
// the last "." of mask and name separately ("*.ini" matches "a.ini", not "a.ini.bak").
bool MatchesMask(const std::string& AName, const std::string& AMask);
// Natural order of file names: runs of digits compared by value ("a2" before "a10"), other
// characters without regard to ASCII case; a total order (ties broken byte by byte).
int CompareFileNamesNaturally(const std::string& A, const std::string& B);
}  // namespace app
