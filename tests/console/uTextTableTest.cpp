#include "console/uTextTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {
std::vector<std::string> LinesOf(const TTextLines& ALines)
{
    std::vector<std::string> result;
    for (int i = 0; i < ALines.LineCount(); ++i)
        result.push_back(ALines.Line(i));
    return result;
}

std::string Draw(const TTable& ATable)
{
    TConsoleCapture capture(true);
    TConsoleTable(ATable).WriteToConsole();
    return capture.Output();
}
}  // namespace

TEST(TTextLines, SplitsAndJoinsText)
{
    struct TCase {
        const char*              Text;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r", {"a", "b"}},
        {"\n\nc", {"", "", "c"}},
        {"\tx\ty", {"        x        y"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTextLines lines(c.Text);
        EXPECT_EQ(LinesOf(lines), c.Lines);
        TTextLines again(lines.Text());
        EXPECT_EQ(LinesOf(again), c.Lines);
    }
    EXPECT_EQ(TTextLines("a\nb").Text(), "a\r\nb\r\n");
    EXPECT_EQ(TTextLines("ab\n\u00e4\u00f6\u00fc\u00df\nc").GetMaximalLineLength(), 4);
}

TEST(TTextLines, PlacesLinesByVerticalAlignment)
{
    struct TCase {
        const char*        Text;
        TVerticalAlignment Alignment;
        int                BlockHeight;
        const char*        Shown;  // joined by "|"
    };
    const TCase cases[] = {
        {"x", vaTop, 2, "x|"},          {"x", vaBottom, 2, "|x"},
        {"x", vaCenter, 2, "x|"},       {"x", vaCenter, 3, "|x|"},
        {"a\nb", vaBottom, 3, "|a|b"},  {"a\nb", vaCenter, 3, "a|b|"},
        {"a\nb", vaCenter, 4, "|a|b|"}, {"", vaTop, 2, "|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        SCOPED_TRACE(c.BlockHeight);
        TTextLines  lines(c.Text);
        std::string shown;
        for (int i = 0; i < c.BlockHeight; ++i) {
            if (i > 0)
                shown += '|';
            shown += lines.GetLineString(c.Alignment, i, c.BlockHeight);
        }
        EXPECT_EQ(shown, c.Shown);
    }
}

TEST(TTextLines, WrapsAtSeparators)
{
    struct TCase {
        const char*              Text;
        int                      Width;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 3, {"aaa", "bbb", "ccc"}},
        {"short", 10, {"short"}},
        {"verylongword x", 4, {"verylongword", "x"}},
        {"x verylongword", 4, {"x", "verylongword"}},
        {"ab  cd", 3, {"ab ", "cd"}},  // only the separator before the word goes
        {" a b", 2, {" a", "b"}},
        {"one two\nthree four", 5, {"one", "two", "three", "four"}},
        {"\u00e4\u00e4\u00e4 \u00f6\u00f6\u00f6", 3, {"\u00e4\u00e4\u00e4", "\u00f6\u00f6\u00f6"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTextLines lines(c.Text);
        lines.WordWrap(c.Width);
        EXPECT_EQ(LinesOf(lines), c.Lines);
    }
}

TEST(TTable, BuildsRowsFromTexts)
{
    TTable table;
    EXPECT_EQ(table.ColumnCount(), 0);
    TRow& header = table.AddRow({"Parameter", "Value"});
    header.SetFormat(haCenter, ccWhite);
    table.AddRow({"Hash", "16\n32"});
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.Row(0)->Cell(1).HorizontalAlignment(), haCenter);
    EXPECT_EQ(table.Row(0)->Cell(1).TextColor(), ccWhite);
    EXPECT_EQ(table.Row(1)->Cell(0).TextColor(), ccLightGray);
    EXPECT_EQ(table.Row(1)->Cell(0).VerticalAlignment(), vaTop);
    EXPECT_EQ(table.Row(1)->GetHeight(), 2);
    TTable slots(2);
    EXPECT_EQ(slots.ColumnCount(), 0);  // row 0 not filled yet
    slots.SetRow(1, MakeRow({"a", "b", "c"}));
    EXPECT_EQ(slots.ColumnCount(), 0);
    slots.SetRow(0, MakeRow({"a"}));
    EXPECT_EQ(slots.ColumnCount(), 1);
}

TEST(TConsoleTable, FitsColumnToWidestText)
{
    TTable table(2);
    table.SetRow(0, MakeRow({"Description"}));
    table.SetRow(1, MakeRow({"x"}));
    EXPECT_EQ(Draw(table), "╔═══════════╗\n"
                           "║Description║\n"
                           "╠═══════════╣\n"
                           "║x          ║\n"
                           "╚═══════════╝\n");
}

TEST(TConsoleTable, TextBordersBelowUnicodeCodePage)
{
    TTable table;
    table.AddRow({"Name", "Used"}).Cell(0).SetHorizontalAlignment(haCenter);
    table.AddRow({"help", "1,024"}).Cell(1).SetHorizontalAlignment(haRight);
    table.AddRow({"quit", "0"});
    TConsoleCapture capture(true);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    EXPECT_EQ(capture.Output(), "+----+-----+\n"
                                "|Name|Used |\n"
                                "+----+-----+\n"
                                "|help|1,024|\n"
                                "+----+-----+\n"
                                "|quit|0    |\n"
                                "+----+-----+\n");
}

TEST(TConsoleTable, WrapsLongTextsToTheConsole)
{
    TTable table;
    table.AddRow({"Name", "Description"});
    table.AddRow({"help", "Displays the list of all commands"});
    TConsoleCapture capture(true, 20);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    EXPECT_EQ(capture.Output(), "+----+------------+\n"
                                "|Name|Description |\n"
                                "+----+------------+\n"
                                "|help|Displays the|\n"
                                "|    |list of all |\n"
                                "|    |commands    |\n"
                                "+----+------------+\n");
    EXPECT_EQ(table.Row(1)->Cell(1).LineCount(), 1);  // the caller's table is not wrapped
}

TEST(TConsoleTable, CutsAWordLongerThanTheColumn)
{
    TTable table;
    table.AddRow({"Word"});
    table.AddRow({"abcdefghijklmnop"});
    TConsoleCapture capture(true, 12);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    EXPECT_EQ(capture.Output(), "+---------+\n"
                                "|Word     |\n"
                                "+---------+\n"
                                "|abcdefgh\u00bb|\n"
                                "+---------+\n");
}

TEST(TConsoleTable, RedirectedFrameStaysWithin255Characters)
{
    TTable table;
    table.AddRow({"Text"});
    table.AddRow({std::string(300, 'w')});
    std::istringstream lines(Draw(table));
    std::vector<std::size_t> widths;
    for (std::string line; std::getline(lines, line);)
        widths.push_back(TConsole::TextLength(line));
    EXPECT_EQ(widths, std::vector<std::size_t>(5, 255));
}

TEST(TConsoleTable, AlignsCellsOfDifferentHeights)
{
    TTable table;
    table.AddRow({"L", "T", "B", "C"});
    TRow& row = table.AddRow({"1\n2", "t", "b", "c"});
    row.Cell(2).SetVerticalAlignment(vaBottom);
    row.Cell(3).SetVerticalAlignment(vaCenter);
    TConsoleCapture capture(true);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    EXPECT_EQ(capture.Output(), "+-+-+-+-+\n"
                                "|L|T|B|C|\n"
                                "+-+-+-+-+\n"
                                "|1|t| |c|\n"
                                "|2| |b| |\n"
                                "+-+-+-+-+\n");
}

TEST(TConsoleTable, EmptyTablesAndSlots)
{
    EXPECT_EQ(Draw(TTable()), "╔╗\n╚╝\n");
    TTable table(3);
    table.SetRow(0, MakeRow({"a"}));
    table.SetRow(2, MakeRow({"b"}));
    EXPECT_EQ(Draw(table), "╔═╗\n"
                           "║a║\n"
                           "╠═╣\n"
                           "╠═╣\n"
                           "║b║\n"
                           "╚═╝\n");
}

TEST(TConsoleTable, HeaderOnGreyBandRestOnBlack)
{
    TTable table;
    table.AddRow({"H"});
    table.AddRow({"r"}).Cell(0).SetTextColor(ccGray);
    TConsoleCapture capture(false);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    const std::string onGrey  = "\x1b[97;100m";
    const std::string onBlack = "\x1b[97;49m";
    const std::string reset   = "\x1b[0m";
    const std::string header  = "\x1b[39;100mH";  // light gray on grey
    const std::string row     = "\x1b[90;49mr";   // grey on black
    EXPECT_EQ(capture.Output(), onGrey + "+-+" + reset + "\n"
                                + onGrey + "|" + reset + header + reset + onGrey + "|" + reset + "\n"
                                + onGrey + "+-+" + reset + "\n"
                                + onBlack + "|" + reset + row + reset + onBlack + "|" + reset + "\n"
                                + onBlack + "+-+" + reset + "\n");
}
}  // namespace app
