/*
 * Checks how text is split, aligned and wrapped, how tables are built from rows, and how they are
 * drawn with their frames. The text and table tests call TTextLines and TTable directly, mostly
 * from small case arrays. The drawing tests build a table, open a TConsoleCapture, draw through
 * TConsoleTable and compare the captured text. The capture must exist before the drawing starts
 * and is read while it is still alive. The whole-frame layouts sit in one array that feeds a
 * parameterized test, so a new layout only needs a new entry.
 */
#include "console/uTextTable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/common/uTestLines.h"

namespace app {
namespace {
std::vector<std::string> LinesOf(const TTextLines& ALines)
{
    std::vector<std::string> result;
    for (int i = 0; i < ALines.LineCount(); ++i)
        result.push_back(ALines.Line(i));
    return result;
}

// Opens the capture as a redirected console without forcing a width, so the drawing falls back to
// the limit for redirected output.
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
    // A CR LF pair counts as one break and a lone CR as another; a break at the end adds no empty
    // line, but leading breaks do. A tab becomes eight spaces wherever it stands: after the x it
    // is still eight, not the seven that would reach the next tab stop.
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
        // Splitting the joined text again must give the same lines, even though Text() writes its
        // own line ends.
        TTextLines again(lines.Text());
        EXPECT_EQ(LinesOf(again), c.Lines);
    }
    // Joining ends the last line with CR LF too, which the splitting above does not turn into an
    // extra line.
    EXPECT_EQ(TTextLines("a\nb").Text(), "a\r\nb\r\n");
    // Length is counted in characters: the four umlauts take eight bytes in UTF-8 but count as 4.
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
    // Centering puts (BlockHeight - lines) / 2 empty lines on top, rounded down: one line in 2
    // gets 0 and stays at the top, one line in 3 gets 1, two lines in 4 get 1. Positions outside
    // the text give an empty string.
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
    // A line may fill the width exactly, as "aaa bbb" does with 7. A word longer than the width
    // stays whole on its own line; cutting it is left to the drawing. Leading spaces are kept,
    // existing line breaks stay, and the width counts characters, not bytes.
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
    // The format is set on the row but read back from its cells below; the second row keeps the
    // defaults, light gray and top.
    header.SetFormat(haCenter, ccWhite);
    table.AddRow({"Hash", "16\n32"});
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.Row(0)->Cell(1).HorizontalAlignment(), haCenter);
    EXPECT_EQ(table.Row(0)->Cell(1).TextColor(), ccWhite);
    EXPECT_EQ(table.Row(1)->Cell(0).TextColor(), ccLightGray);
    EXPECT_EQ(table.Row(1)->Cell(0).VerticalAlignment(), vaTop);
    // The tallest cell gives the row its height: "Hash" has one line, "16\n32" has two.
    EXPECT_EQ(table.Row(1)->GetHeight(), 2);
    // Creates two empty slots. The column count comes from row 0 alone: it stays 0 while only row
    // 1 is filled and becomes 1 afterwards, although row 1 has three cells.
    TTable slots(2);
    EXPECT_EQ(slots.ColumnCount(), 0);  // row 0 not filled yet
    slots.SetRow(1, MakeRow({"a", "b", "c"}));
    EXPECT_EQ(slots.ColumnCount(), 0);
    slots.SetRow(0, MakeRow({"a"}));
    EXPECT_EQ(slots.ColumnCount(), 1);
}

namespace {
// A table drawn to a redirected console: its rows, the console's width (0: not forced) and code
// page (0: the console's own, with Unicode borders), and the whole drawing.
struct TDrawCase {
    // Becomes part of the GoogleTest test name, so it must be unique and made of letters and
    // digits.
    const char* Name;
    // The table is built inside the running test, not during static initialization; only lambdas
    // without captures convert to this pointer.
    TTable (*Make)();
    int         Columns;
    unsigned    CodePage;
    const char* Drawn;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in messages instead
// of the struct's raw bytes.
void PrintTo(const TDrawCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

const TDrawCase cDrawCases[] = {
    {"FitsColumnToWidestText",
     [] {
         TTable table;
         table.AddRow({"Description"});
         table.AddRow({"x"});
         return table;
     },
     0, 0,
     "╔═══════════╗\n"
     "║Description║\n"
     "╠═══════════╣\n"
     "║x          ║\n"
     "╚═══════════╝\n"},
    {"TextBordersBelowUnicodeCodePage",
     [] {
         // The columns are 4 and 5 wide, set by "Name" and "1,024". The aligned cells fill their
         // columns, so padding shows only in the left-aligned "Used" and "0".
         TTable table;
         table.AddRow({"Name", "Used"}).Cell(0).SetHorizontalAlignment(haCenter);
         table.AddRow({"help", "1,024"}).Cell(1).SetHorizontalAlignment(haRight);
         table.AddRow({"quit", "0"});
         return table;
     },
     0, 437,
     "+----+-----+\n"
     "|Name|Used |\n"
     "+----+-----+\n"
     "|help|1,024|\n"
     "+----+-----+\n"
     "|quit|0    |\n"
     "+----+-----+\n"},
    {"WrapsLongTextsToTheConsole",
     [] {
         // The frame takes one column less than the console: 3 borders + 4 + 12 = 19 of 20. The
         // second column therefore wraps at 12, which "Displays the" fills exactly.
         TTable table;
         table.AddRow({"Name", "Description"});
         table.AddRow({"help", "Displays the list of all commands"});
         return table;
     },
     20, 437,
     "+----+------------+\n"
     "|Name|Description |\n"
     "+----+------------+\n"
     "|help|Displays the|\n"
     "|    |list of all |\n"
     "|    |commands    |\n"
     "+----+------------+\n"},
    {"CutsAWordLongerThanTheColumn",
     [] {
         // With 12 columns the frame is 11 wide and leaves 9 for text. Wrapping cannot split the
         // 16 letters, so 8 of them are shown and the ninth place holds the mark for cut text.
         TTable table;
         table.AddRow({"Word"});
         table.AddRow({"abcdefghijklmnop"});
         return table;
     },
     12, 437,
     "+---------+\n"
     "|Word     |\n"
     "+---------+\n"
     "|abcdefgh\u00bb|\n"
     "+---------+\n"},
    {"AlignsCellsOfDifferentHeights",
     [] {
         // The first cell makes the row two lines high. The bottom cell moves to the second line,
         // while the centered one stays on the first because half of the one spare line rounds
         // down to 0.
         TTable table;
         table.AddRow({"L", "T", "B", "C"});
         TRow& row = table.AddRow({"1\n2", "t", "b", "c"});
         row.Cell(2).SetVerticalAlignment(vaBottom);
         row.Cell(3).SetVerticalAlignment(vaCenter);
         return table;
     },
     0, 437,
     "+-+-+-+-+\n"
     "|L|T|B|C|\n"
     "+-+-+-+-+\n"
     "|1|t| |c|\n"
     "|2| |b| |\n"
     "+-+-+-+-+\n"},
    {"WideCharactersTakeTwoColumns",
     [] {
         // The two ideographs fill four columns, so "ab" gets two spaces; the combining accent
         // takes no column, so the last cell needs no padding.
         TTable table;
         table.AddRow({"\u540d\u524d", "x"});
         table.AddRow({"ab", "e\u0301"});
         return table;
     },
     0, 437,
     "+----+-+\n"
     "|\u540d\u524d|x|\n"
     "+----+-+\n"
     "|ab  |e\u0301|\n"
     "+----+-+\n"},
    {"EmptyTable", [] { return TTable(); }, 0, 0, "╔╗\n╚╝\n"},
    {"EmptySlotsKeepTheirSeparators",
     [] {
         // Slot 1 is never filled. It gives no text line but still gets its separator, hence two
         // separators in a row.
         TTable table(3);
         table.SetRow(0, MakeRow({"a"}));
         table.SetRow(2, MakeRow({"b"}));
         return table;
     },
     0, 0,
     "╔═╗\n"
     "║a║\n"
     "╠═╣\n"
     "╠═╣\n"
     "║b║\n"
     "╚═╝\n"},
};

// The line count of every cell: drawing must leave the caller's table as it was (wrapping
// works on a copy).
std::vector<int> CellLineCounts(const TTable& ATable)
{
    std::vector<int> counts;
    // An unfilled slot gives a null row and is skipped, which the case with empty slots relies on.
    for (int r = 0; r < ATable.RowCount(); ++r)
        if (const TRow* row = ATable.Row(r))
            for (int c = 0; c < row->ColumnCount(); ++c)
                counts.push_back(row->Cell(c).LineCount());
    return counts;
}

class TConsoleTableDrawing : public testing::TestWithParam<TDrawCase> {};
}  // namespace

TEST_P(TConsoleTableDrawing, DrawsTheWholeFrame)
{
    TTable                 table = GetParam().Make();
    // Taken before drawing: in the wrapping case the description has one line here and three in
    // the drawing, so wrapping the caller's own cells would show up in the last check.
    const std::vector<int> before = CellLineCounts(table);
    TConsoleCapture        capture(true, GetParam().Columns);
    if (GetParam().CodePage != 0)
        TConsole::SetOutputCodePage(GetParam().CodePage);
    TConsoleTable(table).WriteToConsole();
    EXPECT_EQ(capture.Output(), GetParam().Drawn);
    EXPECT_EQ(CellLineCounts(table), before);
}

INSTANTIATE_TEST_SUITE_P(Tables, TConsoleTableDrawing, testing::ValuesIn(cDrawCases),
                         [](const testing::TestParamInfo<TDrawCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(TConsoleTable, RedirectedFrameStaysWithin255Characters)
{
    TTable table;
    table.AddRow({"Text"});
    // 300 letters without a separator cannot wrap, so only the width limit can hold the line back.
    table.AddRow({std::string(300, 'w')});
    std::vector<std::size_t> widths;
    for (const std::string& line : test::SplitLines(Draw(table)))
        widths.push_back(TConsole::TextLength(line));
    // Five lines: top border, header, separator, text and bottom border. Of the 255 characters,
    // 253 are left for the text between the two borders.
    EXPECT_EQ(widths, std::vector<std::size_t>(5, 255));
}

TEST(TConsoleTable, HeaderOnGreyBandRestOnBlack)
{
    TTable table;
    table.AddRow({"H"});
    table.AddRow({"r"}).Cell(0).SetTextColor(ccGray);
    // Not redirected, so the colors appear in the output as escape sequences.
    TConsoleCapture capture(false);
    TConsole::SetOutputCodePage(437);
    TConsoleTable(table).WriteToConsole();
    const std::string onGrey  = "\x1b[97;100m";
    const std::string onBlack = "\x1b[97;49m";
    const std::string reset   = "\x1b[0m";
    const std::string header  = "\x1b[39;100mH";  // light gray on grey
    const std::string row     = "\x1b[90;49mr";   // grey on black
    // Borders are white on the row's background, and every colored run is reset before the next
    // one starts or the line ends. The separator under the header still belongs to the grey band;
    // the bottom border is drawn on black.
    EXPECT_EQ(capture.Output(), onGrey + "+-+" + reset + "\n"
                                + onGrey + "|" + reset + header + reset + onGrey + "|" + reset + "\n"
                                + onGrey + "+-+" + reset + "\n"
                                + onBlack + "|" + reset + row + reset + onBlack + "|" + reset + "\n"
                                + onBlack + "+-+" + reset + "\n");
}
}  // namespace app
