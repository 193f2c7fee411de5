/*
 * Checks small text helpers against literal results, chosen at edges such as an empty text, a
 * placeholder without an argument, an odd padding width and mixed line ends.
 */
#include "support/uTextUtilities.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
TEST(TTextUtilities, Placeholders)
{
    EXPECT_EQ(FormatPlaceholders("File %1 not found in %2.", {"a.txt", "/tmp"}),
              "File 'a.txt' not found in '/tmp'.");
    EXPECT_EQ(FormatPlaceholders("%2%1", {"x", "y"}), "'y''x'");
    EXPECT_EQ(FormatPlaceholders("%3 and 100%", {"x", "y"}), "%3 and 100%");
    // Only one digit is read after the percent sign, so the 0 stays as text.
    EXPECT_EQ(FormatPlaceholders("%10", {"a"}), "'a'0");
    EXPECT_EQ(FormatPlaceholders("%1", {"%1"}), "'%1'");  // inserted text is not scanned again
}

TEST(TTextUtilities, SmallTextUtilities)
{
    EXPECT_EQ(IdentifierToWords("FileVersion"), "File Version");
    EXPECT_EQ(IdentifierToWords("EMail"), "E Mail");
    EXPECT_EQ(IdentifierToWords("OriginalFilename"), "Original Filename");
    EXPECT_EQ(IdentifierToWords("ABCDef_ghi"), "ABC Def ghi");
    EXPECT_EQ(Trim("\xC2\xA0 \t x y\r\n\0"), "x y");
    // The length is given so that the zero byte belongs to the text; Trim removes it like a blank.
    EXPECT_EQ(Trim(std::string(" a\0", 3)), "a");
    // Of the three blanks needed, one goes left and two go right.
    EXPECT_EQ(PadBoth("ab", 5), " ab  ");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
    EXPECT_EQ(FirstUpper("fATAL eRROR"), "Fatal error");
    EXPECT_EQ(Plural(1), "");
    EXPECT_EQ(Plural(0), "s");
    EXPECT_TRUE(SameText("LoggingLevel", "logginglevel"));
}

TEST(TTextUtilities, SplittingLinesAndHash)
{
    EXPECT_EQ(SplitText("a,,b,", ','), (std::vector<std::string> {"a", "", "b", ""}));
    EXPECT_EQ(SplitText("", ','), (std::vector<std::string> {""}));
    std::size_t position = 2;
    EXPECT_EQ(NextPart("a;bc;d", ';', position), "bc");
    // The part covers bytes 2 and 3 and the separator is byte 4, so the next part starts at 5.
    EXPECT_EQ(position, 5u);
    std::vector<std::string> lines;
    std::string              line;
    position = 0;
    while (ReadLine("one\r\ntwo\rthree\n\nfour", position, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> {"one", "two", "three", "", "four"}));
    EXPECT_EQ(TextHash(""), 0u);
    // Each step multiplies by 31 and adds the byte: 97 after the a, then 97 * 31 + 98 = 3105.
    EXPECT_EQ(TextHash("ab"), 97u * 31 + 98);
    EXPECT_EQ(TextHash(std::string(20, 'z')), 1718487168u);  // wraps round at 32 bits
}
}  // namespace app
