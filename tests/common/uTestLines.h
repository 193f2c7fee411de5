/*
 * Small helpers that split, prefix and join lists of lines, so that tests can compare text line by
 * line.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace app::test {
using Lines = std::vector<std::string>;

// A final line break adds no empty line: "a\n\nb\n" gives "a", "" and "b".
inline Lines SplitLines(const std::string& AText)
{
    Lines              lines;
    std::istringstream stream(AText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

inline Lines Prefixed(const std::string& APrefix, const Lines& ALines)
{
    Lines lines;
    for (const std::string& line : ALines)
        lines.push_back(APrefix + line);
    return lines;
}

inline Lines Concat(Lines AFirst, const Lines& ASecond)
{
    AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
    return AFirst;
}
}  // namespace app::test
