/*
 * Holds the cell text, the rows and the table, and renders a table in two ways. TableTextLines
 * pads the cells into plain strings, while TConsoleTable copies them, fits and wraps the columns
 * to the console and draws a frame. Both measure text with TConsole::TextLength, not in bytes, and
 * both ask GetLineString for the line of a cell that belongs at a given height of its row. Row 0
 * determines the number of columns in the framed form; the plain form takes each row at its own
 * length.
 */
#include "console/uTextTable.h"

#include <algorithm>

namespace app {
namespace {
// These are all ASCII, so in UTF-8 text none of them can match a byte inside a multi-byte
// character.
bool IsWrapSeparator(char AChar)
{
    return AChar == '\0' || AChar == '\t' || AChar == '\n' || AChar == '\v' || AChar == '\r'
        || AChar == ' ';
}
}  // namespace

// TTextLines

std::string TTextLines::Text() const
{
    std::string result;
    for (const std::string& line : FLines)
        result.append(line).append("\r\n");
    return result;
}

void TTextLines::SetText(const std::string& AValue)
{
    FLines.clear();
    std::size_t start = 0;
    // Empty text gives no lines at all, while "a\n\nb" gives three, the middle one empty.
    while (start < AValue.size()) {
        std::size_t end = AValue.find('\n', start);
        if (end == std::string::npos)
            end = AValue.size();
        std::string line = AValue.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The search resumes behind the eight blanks just inserted. The width is fixed and does
        // not go by tab stops: "a\tb" becomes ten characters.
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab + 8))
            line.replace(tab, 1, 8, ' ');
        FLines.push_back(std::move(line));
        // After a last line without a line feed this passes the size, which ends the loop.
        start = end + 1;
    }
}

int TTextLines::GetMaximalLineLength() const
{
    std::size_t result = 0;
    for (const std::string& line : FLines)
        result = std::max(result, TConsole::TextLength(line));
    return static_cast<int>(result);
}

std::string TTextLines::GetLineString(TVerticalAlignment AVerticalAlignment, int ALineIndex,
                                      int ALineCount) const
{
    int index = ALineIndex;
    if (AVerticalAlignment == vaBottom)
        index = ALineIndex + LineCount() - ALineCount;
    else if (AVerticalAlignment == vaCenter)
        index = ALineIndex - (ALineCount - LineCount()) / 2;
    if (index < 0 || index >= LineCount())
        return {};
    return FLines[static_cast<std::size_t>(index)];
}

void TTextLines::WordWrap(int AMaxWidth)
{
    // A width of zero or less becomes 0, which puts every word on a line of its own.
    const std::size_t maxWidth = AMaxWidth > 0 ? static_cast<std::size_t>(AMaxWidth) : 0;
    // An inserted line lands right after the current one, so the loop wraps it in turn.
    for (std::size_t lineIndex = 0; lineIndex < FLines.size(); ++lineIndex) {
        // A copy, because the entry is overwritten and the insertion may move the vector's strings
        // while the text is still needed.
        const std::string line       = FLines[lineIndex];
        std::size_t       i          = 0;
        std::size_t       characters = 0;
        bool              accepted   = false;
        while (i < line.size()) {
            // Each separator counts as one column, and those before a word count towards the
            // column where that word ends.
            for (; i < line.size() && IsWrapSeparator(line[i]); ++i)
                ++characters;
            // Trailing separators alone never cause a break.
            if (i == line.size())
                break;
            std::size_t wordStart = i;
            while (i < line.size() && !IsWrapSeparator(line[i]))
                ++i;
            characters += TConsole::TextLength(std::string_view(line).substr(wordStart, i - wordStart));
            // With a width of 9, "the quick fox" reaches 3, then 9, then 13 columns; "fox" begins
            // at byte 10, so the line becomes "the quick" and "fox" is inserted after it. The
            // first word is taken whatever its length, otherwise an overlong word would be split
            // off for ever. Only one separator is dropped at the break; further ones stay at the
            // end of the cut line.
            if (characters > maxWidth && accepted) {
                // A word was accepted before, so a separator precedes this word.
                FLines[lineIndex] = line.substr(0, wordStart - 1);
                FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(lineIndex) + 1,
                              line.substr(wordStart));
                break;
            }
            accepted = true;
        }
    }
}

// TCell

TCell::TCell(const std::string& AText, THorizontalAlignment AHorizontalAlignment,
             TConsoleColor ATextColor)
    : TTextLines(AText), FTextColor(ATextColor)
{
    FTextAlignment.Horizontal = AHorizontalAlignment;
}

// TRow

int TRow::GetHeight() const
{
    int result = 0;
    for (const TCell& cell : FColumns)
        result = std::max(result, cell.LineCount());
    return result;
}

void TRow::SetFormat(THorizontalAlignment AHorizontalAlignment, TConsoleColor ATextColor)
{
    for (TCell& cell : FColumns) {
        cell.SetHorizontalAlignment(AHorizontalAlignment);
        cell.SetTextColor(ATextColor);
    }
}

std::unique_ptr<TRow> MakeRow(const std::vector<std::string>& ATexts)
{
    auto row = std::make_unique<TRow>(static_cast<int>(ATexts.size()));
    for (std::size_t i = 0; i < ATexts.size(); ++i)
        row->Cell(static_cast<int>(i)).SetText(ATexts[i]);
    return row;
}

// TTable

TRow& TTable::AddRow(const std::vector<std::string>& ATexts)
{
    FData.push_back(MakeRow(ATexts));
    // The row lives on the heap, so the reference stays valid when more rows are added, until its
    // slot is replaced or the table cleared.
    return *FData.back();
}

int TTable::ColumnCount() const
{
    // Slot 0 may exist and still be unfilled, hence the second test.
    return FData.empty() || !FData.front() ? 0 : FData.front()->ColumnCount();
}

std::vector<std::string> TableTextLines(const TTable& ATable)
{
    std::vector<int> widths;
    for (int r = 0; r < ATable.RowCount(); ++r)
        if (const TRow* row = ATable.Row(r))
            for (int c = 0; c < row->ColumnCount(); ++c) {
                // Rows may differ in length; the list grows to the longest one.
                if (widths.size() <= static_cast<std::size_t>(c))
                    widths.resize(static_cast<std::size_t>(c) + 1, 0);
                int& width = widths[static_cast<std::size_t>(c)];
                width      = std::max(width, row->Cell(c).GetMaximalLineLength());
            }
    std::vector<std::string> lines;
    for (int r = 0; r < ATable.RowCount(); ++r) {
        const TRow* row = ATable.Row(r);
        if (row == nullptr)
            continue;
        // A row whose cells hold no text still yields one empty line.
        const int height = std::max(row->GetHeight(), 1);
        for (int l = 0; l < height; ++l) {
            std::string line;
            for (int c = 0; c < row->ColumnCount(); ++c) {
                const TCell&      cell    = row->Cell(c);
                const std::string text    = cell.GetLineString(cell.VerticalAlignment(), l, height);
                // The subtraction is unsigned; capping the length at the column width keeps it
                // from wrapping round to a huge padding.
                const auto        padding = static_cast<std::size_t>(widths[static_cast<std::size_t>(c)])
                                   - std::min(TConsole::TextLength(text), static_cast<std::size_t>(widths[static_cast<std::size_t>(c)]));
                if (c > 0)
                    line += "  ";
                // Any alignment other than haRight is padded on the right here. With column widths
                // 5 and 3, "ab" and a right-aligned "7" give "ab", five blanks, two more blanks
                // and "7".
                if (cell.HorizontalAlignment() == haRight)
                    line += std::string(padding, ' ') + text;
                else
                    line += text + std::string(padding, ' ');
            }
            // For a line of blanks only, the search returns npos, and npos + 1 is 0, so the whole
            // line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
    }
    return lines;
}

// Border sets

std::string_view TTableBorderTextSet::Get(TItemType AItemType) const
{
    if (AItemType == itHorizontal)
        return "-";
    if (AItemType == itVertical)
        return "|";
    // Corners and junctions all share one character.
    return "+";
}

std::string_view TTableBorderDoubleLineSet::Get(TItemType AItemType) const
{
    // Indexed by TItemType, so the pieces must keep the order of that enum. Each takes several
    // bytes in UTF-8, which is why the sets return strings and not single characters.
    static constexpr std::array<std::string_view, 11> cPieces = {
        "\u2550", "\u2551", "\u2560", "\u2563", "\u256C", "\u2554",
        "\u2566", "\u2557", "\u255A", "\u2569", "\u255D",
    };
    return cPieces[AItemType];
}

// TConsoleTable

TConsoleTable::TConsoleTable()
{
    if (TConsole::OutputCodePage() < cCodePageUnicode)
        FTableBorderSet = std::make_unique<TTableBorderTextSet>();
    else
        FTableBorderSet = std::make_unique<TTableBorderDoubleLineSet>();
}

void TConsoleTable::WriteToConsole() const
{
    if (FTable == nullptr)
        return;
    const TTable&   table    = *FTable;
    const int       rowCount = table.RowCount();
    const auto      columns  = static_cast<std::size_t>(table.ColumnCount());
    const TTableBorderSet& set = *FTableBorderSet;

    // Wrapping works on copies: the caller's table stays as built.
    std::vector<std::vector<TCell>> cells(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        if (const TRow* row = table.Row(r)) {
            auto& rowCells = cells[static_cast<std::size_t>(r)];
            // Gives every filled row exactly the columns of row 0: shorter rows get empty cells,
            // surplus cells are not drawn. Unfilled slots keep an empty list, which the measuring
            // and wrapping loops pass over.
            rowCells.resize(columns);
            for (std::size_t c = 0; c < columns && static_cast<int>(c) < row->ColumnCount(); ++c)
                rowCells[c] = row->Cell(static_cast<int>(c));
        }
    }

    std::vector<int> widths(columns, 0);
    // Leaves the last console column free.
    const int        available = TConsole::Columns() - 1;
    // Measures the columns anew and, while the frame is too wide, takes one column at a time from
    // the widest. Widths 10, 30 and 20 need 64 with their four vertical lines; with 60 available
    // they become 10, 26 and 20.
    auto             fitWidths = [&] {
        std::fill(widths.begin(), widths.end(), 0);
        for (const auto& rowCells : cells)
            for (std::size_t c = 0; c < rowCells.size(); ++c)
                widths[c] = std::max(widths[c], rowCells[c].GetMaximalLineLength());
        int frame = 0;
        for (int width : widths)
            frame += width;
        frame += static_cast<int>(columns) + 1;
        while (available < frame) {
            auto widest = std::max_element(widths.begin(), widths.end());  // leftmost of equals
            // Stops when there are no columns or all are down to 0; the frame cannot get any
            // narrower then.
            if (widest == widths.end() || *widest == 0)
                break;
            --*widest;
            --frame;
        }
    };
    // The first pass sets the limits for wrapping. The second measures the wrapped text, since
    // breaking at words often leaves a column narrower than its limit, and a word too long to
    // break can leave it wider.
    fitWidths();
    for (auto& rowCells : cells)
        for (std::size_t c = 0; c < rowCells.size(); ++c)
            rowCells[c].WordWrap(widths[c]);
    fitWidths();

    TConsoleColor background = ccGray;
    // Captures the background by reference, so a rule takes the colour in force when it is drawn.
    // Widths 2 and 3 give "+--+---+" with the text set.
    auto          ruleLine   = [&](TItemType ALeft, TItemType AJoin, TItemType ARight) {
        std::string line(set.Get(ALeft));
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0)
                line += set.Get(AJoin);
            for (int i = 0; i < widths[c]; ++i)
                line += set.Get(itHorizontal);
        }
        line += set.Get(ARight);
        TConsole::WriteLine(line, ccWhite, background);
    };
    const std::string vertical(set.Get(itVertical));

    ruleLine(itDownAndRight, itDownAndHorizontal, itDownAndLeft);
    for (int r = 0; r < rowCount; ++r) {
        // Changes only once row 1 begins, so the rule below the header still belongs to the grey
        // band.
        if (r > 0)
            background = ccBlack;
        // An unfilled slot draws no text lines, but the rule after it still appears.
        if (table.Row(r) != nullptr) {
            const auto& rowCells = cells[static_cast<std::size_t>(r)];
            // If no cell of the row has a line, the height stays 0 and its two rules follow each
            // other directly, unlike in TableTextLines.
            int         height   = 0;
            for (const TCell& cell : rowCells)
                height = std::max(height, cell.LineCount());
            for (int lineIndex = 0; lineIndex < height; ++lineIndex) {
                for (std::size_t c = 0; c < columns; ++c) {
                    const TCell& cell = rowCells[c];
                    // Each cell brings the line on its left; the one after the loop closes the row
                    // and ends the console line.
                    TConsole::Write(vertical, ccWhite, background);
                    TConsole::WriteAligned(cell.GetLineString(cell.VerticalAlignment(), lineIndex, height),
                                           widths[c], cell.HorizontalAlignment(), cell.TextColor(),
                                           background);
                }
                TConsole::WriteLine(vertical, ccWhite, background);
            }
        }
        if (r + 1 < rowCount)
            ruleLine(itVerticalAndRight, itVerticalAndHorizontal, itVerticalAndLeft);
    }
    // Replaces the joining rule after the last row. A table without rows consists of just the top
    // and bottom rules.
    ruleLine(itUpAndRight, itUpAndHorizontal, itUpAndLeft);
}
}  // namespace app
