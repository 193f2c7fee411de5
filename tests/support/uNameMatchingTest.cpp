/*
 * Checks matching of file names against star masks and the order in which names with numbers are
 * listed.
 */
#include "support/uNameMatching.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
TEST(TNameMatching, MasksAndNaturalOrder)
{
    struct TMaskCase {
        const char* Name;
        const char* Mask;
        bool        Matches;
    };
    // Letter case counts, and an empty mask matches nothing. Text after the last star must end the
    // name, so a.ini.bak fails *.ini, while *.* also takes a name without a dot.
    const TMaskCase masks[] = {
        {"a.ini", "", false},        {"a.ini", "*", true},         {"a.ini", "*.ini", true},
        {"a.ini.bak", "*.ini", false}, {"a.INI", "*.ini", false},  {"Marrow.log", "Mar*", true},
        {"xMarrow", "Mar*", false},  {"my-log-1", "*log*", true},  {"abc", "*bc", true},
        {"abc", "abc", true},        {"abd", "abc", false},        {"readme", "*.*", true},
        {"Marrow_2.log", "Marrow*.log", true}, {"Marrow.txt", "Marrow*.log", false},
    };
    for (const TMaskCase& c : masks) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Mask);
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches);
    }
    // Digit runs compare as numbers, which puts a2 before a10. A2, a02 and a2 differ only in case
    // or leading zeros and still need a fixed order, since std::sort does not keep equal names in
    // place.
    std::vector<std::string> names = {"a10.log", "A2.log", "a2.log", "a1.log", "b", "a02.log", "a"};
    std::sort(names.begin(), names.end(), [](const std::string& A, const std::string& B) {
        return CompareFileNamesNaturally(A, B) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string> {"a", "a1.log", "A2.log", "a02.log", "a2.log",
                                                "a10.log", "b"}));
    EXPECT_EQ(CompareFileNamesNaturally("x", "x"), 0);
}
}  // namespace app
