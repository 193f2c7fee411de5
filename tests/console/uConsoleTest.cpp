/*
 * Pins down the bytes the console writes and the colours it picks. The theme tests ask for
 * attribute values directly; the others put a TConsoleCapture in place, call the static TConsole
 * functions and compare the collected text. The capture's arguments choose between redirected,
 * where colours vanish, and terminal, where they become escape sequences, and set width, default
 * attribute and height.
 */
#include "console/uConsole.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tests/common/uTestLines.h"

namespace app {
namespace {
constexpr bool cRedirected = true;
constexpr bool cTerminal   = false;
}  // namespace

TEST(TConsoleDarkTheme, ChangesIntensity)
{
    // Changing intensity flips bit 3, as from 1 to 9 or 14 to 6. Black and white are exceptions
    // and swap with each other, 0 and 15, as do the grays, 7 and 8. The high byte is kept: 0x0301
    // gives 0x0309.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0, 15}, {1, 9}, {6, 14}, {7, 8}, {8, 7}, {9, 1}, {14, 6}, {15, 0}, {0x0301, 0x0309},
    };
    for (auto [color, changed] : cases) {
        SCOPED_TRACE(color);
        EXPECT_EQ(TConsoleCustomTheme::ChangeColorIntensity(color), changed);
    }
    // Light gray, 7, counts as light, while dark gray, 8, counts as dark in spite of its intensity
    // bit.
    for (std::uint16_t color = 0; color < 16; ++color)
        EXPECT_EQ(TConsoleCustomTheme::IsLightColor(color), color == 7 || color >= 9) << color;
}

// An attribute holds the background in its high four bits and the foreground in its low four.
// Equal halves would hide the text, so 0x77 becomes 0x78. Whether a foreground changes intensity
// depends on the default background, not on the one passed: light red on black is 0x0C over a
// black default and 0x04 over a white one.
TEST(TConsoleDarkTheme, KeepsForegroundReadable)
{
    TConsoleDarkTheme theme;
    theme.SetDefaultColor(0x77);  // stored readable: dark gray on light gray
    EXPECT_EQ(theme.DefaultColor(), 0x78);
    theme.SetDefaultColor(ccLightGray);
    EXPECT_EQ(theme.GetColor(ccWhite, ccWhite), 0xF0);  // white on white becomes black on white
    EXPECT_EQ(theme.GetColor(ccLightRed, ccBlack), 0x0C);
    theme.SetDefaultColor(0xF0);
    EXPECT_EQ(theme.GetColor(ccWhite, ccWhite), 0xF0);
    EXPECT_EQ(theme.GetColor(ccLightRed, ccBlack), 0x04);  // light background: other intensity
}

TEST(TConsoleDarkTheme, ColoursMessageLevelsForTheBackground)
{
    struct TCase {
        TMessageLevel Level;
        std::uint16_t OnBlack;  // default light gray on black
        std::uint16_t OnWhite;  // default black on white
    };
    // Levels with a background of their own keep it on a light default and change just the
    // foreground: mlDebug goes from 0x1B to 0x13, mlError from 0x4F to 0x40. The others take over
    // the default background.
    const TCase cases[] = {
        {mlConfirmation, 0x0B, 0xF3}, {mlDebug, 0x1B, 0x13}, {mlInformation, 0x09, 0xF1},
        {mlWarning, 0x0E, 0xF6},      {mlError, 0x4F, 0x40}, {mlFatalError, 0x5F, 0x50},
        {mlNone, 0x07, 0xF0},
    };
    TConsoleDarkTheme dark;
    dark.SetDefaultColor(0x07);
    TConsoleDarkTheme light;
    light.SetDefaultColor(0xF0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Level));
        EXPECT_EQ(dark.GetColorForMessageLevel(c.Level), c.OnBlack);
        EXPECT_EQ(light.GetColorForMessageLevel(c.Level), c.OnWhite);
    }
}

TEST(TConsole, RedirectedOutputIsPlainText)
{
    TConsoleCapture capture(cRedirected);
    EXPECT_TRUE(TConsole::IsRedirected());
    EXPECT_EQ(TConsole::GetSize(), 256u);  // 256 columns, 0 rows
    EXPECT_EQ(TConsole::GetAttributes(), 7);
    TConsole::Write("a", ccLightRed);
    TConsole::Write("b", ccWhite, ccRed);
    TConsole::Write("c", static_cast<std::uint16_t>(0x5F));
    TConsole::WriteLine("d", ccYellow);
    TConsole::WriteLine("e", ccWhite, ccBlue);
    TConsole::WriteLine();
    TConsole::WriteErrorLine("f");
    // Adds nothing to redirected output, so no escape sequence ends up in a file.
    TConsole::ClearScreen();
    EXPECT_EQ(capture.Output(), "abcd\ne\n\n");
    EXPECT_EQ(capture.Error(), "f\n");
}

TEST(TConsole, TerminalOutputSetsAndRestoresColours)
{
    TConsoleCapture capture(cTerminal, 120, ccLightGray, 40);
    EXPECT_FALSE(TConsole::IsRedirected());
    EXPECT_EQ(TConsole::GetSize(), 120u | (40u << 16));
    TConsole::Write("a", ccLightRed);
    TConsole::Write("b", ccWhite, ccRed);
    TConsole::Write("c", static_cast<std::uint16_t>(0x87));  // light gray on gray
    TConsole::WriteLine("d", ccLightGray);                    // the default: no sequence
    TConsole::WriteLine("", ccWhite);                         // nothing to colour
    TConsole::WriteLine("e", ccBlue, ccLightAqua);
    TConsole::WriteErrorLine("f");
    // A half that equals the default is written as 39 or 49, so 0x87 over the default 0x07 gives
    // 39;100. The reset comes before the line break.
    EXPECT_EQ(capture.Output(), "\x1b[91;49ma\x1b[0m"
                                "\x1b[97;41mb\x1b[0m"
                                "\x1b[39;100mc\x1b[0m"
                                "d\n"
                                "\n"
                                "\x1b[34;106me\x1b[0m\n");
    EXPECT_EQ(capture.Error(), "\x1b[97;41mf\x1b[0m\n");
    capture.Clear();
    TConsole::ClearScreen();
    EXPECT_EQ(capture.Output(), "\x1b[0m\x1b[2J\x1b[3J\x1b[H");
}

TEST(TConsole, LightBackgroundSwapsIntensity)
{
    TConsoleCapture capture(cTerminal, 80, 0xF0);  // black on white
    EXPECT_EQ(TConsole::GetAttributes(), 0xF0);
    TConsole::Write("info", ccLightBlue);  // becomes blue on the default (white) background
    // Light yellow, 14, becomes 6 and is written as 33; over a dark default it would be 93.
    TConsole::Write("warn", ccLightYellow);
    TConsole::Write("x", ccWhite, ccWhite);  // black on white: the default, written plainly
    EXPECT_EQ(capture.Output(), "\x1b[34;49minfo\x1b[0m"
                                "\x1b[33;49mwarn\x1b[0m"
                                "x");
}

TEST(TConsole, WriteAlignedCutsOrPads)
{
    struct TCase {
        const char*          Text;
        int                  Width;
        THorizontalAlignment Alignment;
        const char*          Written;
    };
    // Text that is too wide keeps its start under left and right alignment and gives its last
    // column to the mark: width 6 leaves five letters. When centred, an odd blank goes to the
    // right: "ab" in 7 has five to spare, two before and three after. Width 0 still writes the
    // mark.
    const TCase cases[] = {
        {"abcdefghij", 6, haLeft, "abcde\u00bb"},
        {"abcdefg", 6, haRight, "abcde\u00bb"},
        {"abcdef", 6, haCenter, "abcdef"},
        {"ab", 6, haLeft, "ab    "},
        {"ab", 6, haRight, "    ab"},
        {"ab", 7, haCenter, "  ab   "},
        {"", 3, haCenter, "   "},
        {"\u00e4\u00f6\u00fc", 4, haRight, " \u00e4\u00f6\u00fc"},
        {"\u00e4\u00f6\u00fc\u00df", 3, haLeft, "\u00e4\u00f6\u00bb"},
        {"abc", 2, haLeft, "a\u00bb"},
        {"ab", 1, haLeft, "\u00bb"},
        {"ab", 0, haLeft, "\u00bb"},
        // Columns, not characters: a wide character takes two, a combining mark none, and a
        // wide character that would straddle the cut leaves a blank.
        {"\u65e5\u672c", 5, haLeft, "\u65e5\u672c "},
        {"e\u0301", 2, haRight, " e\u0301"},
        {"a\u65e5\u672c", 3, haLeft, "a \u00bb"},
    };
    TConsoleCapture capture(cRedirected);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        capture.Clear();
        TConsole::WriteAligned(c.Text, c.Width, c.Alignment, ccWhite);
        EXPECT_EQ(capture.Output(), c.Written);
    }
}

TEST(TConsole, WriteAlignedColoursPaddingAndCutMark)
{
    TConsoleCapture capture(cTerminal);
    TConsole::WriteAligned("ab", 4, haLeft, ccWhite, ccRed);
    TConsole::WriteAligned("abcdefghij", 6, haLeft, ccWhite, ccRed);
    // The padding belongs to the coloured text, while the cut mark gets a colour of its own on the
    // default background.
    EXPECT_EQ(capture.Output(), "\x1b[97;41mab  \x1b[0m"
                                "abcde\x1b[93;49m\u00bb\x1b[0m");
}

TEST(TConsole, NonUnicodeCodePageSpellsCopyright)
{
    TConsoleCapture capture(cRedirected);
    TConsole::WriteLine("\u00a9 VySoft \u00a9");
    TConsole::SetOutputCodePage(437);
    TConsole::WriteLine("\u00a9 VySoft \u00a9");
    EXPECT_EQ(capture.Output(), "\u00a9 VySoft \u00a9\n(c) VySoft (c)\n");
}

TEST(TConsole, CallsFromSeveralThreadsDoNotInterleave)
{
    TConsoleCapture capture(cTerminal);
    constexpr int   cLines = 300;
    auto            writer = [](char AMark, TConsoleColor AColor) {
        for (int i = 0; i < cLines; ++i)
            TConsole::WriteLine(std::string(100, AMark), AColor);
    };
    std::thread first(writer, 'a', ccLightRed);
    std::thread second(writer, 'b', ccLightGreen);
    first.join();
    second.join();
    // A line is written as colour, text and reset; a thread cutting in between them would produce
    // a line that matches neither form. The count of 600 below also catches lost or split lines.
    const std::set<std::string> whole = {"\x1b[91;49m" + std::string(100, 'a') + "\x1b[0m",
                                         "\x1b[92;49m" + std::string(100, 'b') + "\x1b[0m"};
    const test::Lines lines = test::SplitLines(capture.Output());
    for (const std::string& line : lines)
        ASSERT_TRUE(whole.count(line)) << line;
    EXPECT_EQ(lines.size(), 2u * cLines);
}

TEST(TConsole, ReadLineTakesInjectedLines)
{
    TConsoleCapture capture;
    // Covers a carriage return that is removed, an empty line, which still returns true, and a
    // last line without a break. Only the end of input returns false.
    capture.SetInput("first\r\n\nlast");
    std::string line;
    ASSERT_TRUE(TConsole::ReadLine(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(TConsole::ReadLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(TConsole::ReadLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(TConsole::ReadLine(line));
}
}  // namespace app
