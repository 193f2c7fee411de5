#pragma once

// Framed text tables: a TTable of TRows of TCells, each cell a block of text lines, drawn by
// TConsoleTable with columns as wide as their widest line but never wider than the console,
// long texts wrapped at blanks. Row 0 is the header, drawn on a grey band.
// Tables are plain data owned by whoever builds them; drawing does not change them.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/uConsole.h"

namespace app {
// Lines of text; widths are counted in terminal columns (wide characters 2, combining marks 0).
class TTextLines {
public:
    TTextLines() = default;
    explicit TTextLines(const std::string& AText) { SetText(AText); }

    // Every line followed by CR LF.
    std::string Text() const;
    // Split at line feeds (a final line feed ends the last line and opens no new one), a
    // carriage return before the line feed dropped, every tab made eight blanks.
    void SetText(const std::string& AValue);

    int                LineCount() const { return static_cast<int>(FLines.size()); }
    const std::string& Line(int AIndex) const { return FLines.at(static_cast<std::size_t>(AIndex)); }

    int GetMaximalLineLength() const;
    // The line shown as line ALineIndex of a block ALineCount lines high; empty out of range.
    std::string GetLineString(TVerticalAlignment AVerticalAlignment, int ALineIndex,
                              int ALineCount) const;
    // Cuts lines at separators so that words end within AMaxWidth; a single word longer than
    // that stays whole.
    void WordWrap(int AMaxWidth);

private:
    std::vector<std::string> FLines;
};

struct TTextAlignment {
    THorizontalAlignment Horizontal = haLeft;
    TVerticalAlignment   Vertical   = vaTop;
};

class TCell : public TTextLines {
public:
    TCell() = default;
    explicit TCell(const std::string& AText, THorizontalAlignment AHorizontalAlignment = haLeft,
                   TConsoleColor ATextColor = ccLightGray);

    TTextAlignment       TextAlignment() const { return FTextAlignment; }
    void                 SetTextAlignment(TTextAlignment AValue) { FTextAlignment = AValue; }
    THorizontalAlignment HorizontalAlignment() const { return FTextAlignment.Horizontal; }
    void SetHorizontalAlignment(THorizontalAlignment AValue) { FTextAlignment.Horizontal = AValue; }
    TVerticalAlignment   VerticalAlignment() const { return FTextAlignment.Vertical; }
    void SetVerticalAlignment(TVerticalAlignment AValue) { FTextAlignment.Vertical = AValue; }
    TConsoleColor        TextColor() const { return FTextColor; }
    void                 SetTextColor(TConsoleColor AValue) { FTextColor = AValue; }

private:
    TTextAlignment FTextAlignment;
    TConsoleColor  FTextColor = ccLightGray;
};

class TRow {
public:
    explicit TRow(int AColumnCount)
        : FColumns(static_cast<std::size_t>(AColumnCount > 0 ? AColumnCount : 0))
    {
    }

    int          ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TCell&       Cell(int AIndex) { return FColumns.at(static_cast<std::size_t>(AIndex)); }
    const TCell& Cell(int AIndex) const { return FColumns.at(static_cast<std::size_t>(AIndex)); }
    // The largest line count of its cells.
    int GetHeight() const;
    // Sets the alignment and colour of every cell.
    void SetFormat(THorizontalAlignment AHorizontalAlignment, TConsoleColor ATextColor);

private:
    std::vector<TCell> FColumns;
};

// One cell per text, each left aligned in light gray.
std::unique_ptr<TRow> MakeRow(const std::vector<std::string>& ATexts);

// Row slots, empty until filled; owns the rows it holds.
class TTable {
public:
    explicit TTable(int ARowCount = 0) : FData(static_cast<std::size_t>(ARowCount > 0 ? ARowCount : 0)) { }

    int         RowCount() const { return static_cast<int>(FData.size()); }
    TRow*       Row(int AIndex) { return FData.at(static_cast<std::size_t>(AIndex)).get(); }
    const TRow* Row(int AIndex) const { return FData.at(static_cast<std::size_t>(AIndex)).get(); }
    void        SetRow(int AIndex, std::unique_ptr<TRow> ARow)
    {
        FData.at(static_cast<std::size_t>(AIndex)) = std::move(ARow);
    }
    // Appends a slot holding a row of the texts; returns it for formatting.
    TRow& AddRow(const std::vector<std::string>& ATexts);
    // The column count of row 0; 0 without it.
    int  ColumnCount() const;
    void Clear() { FData.clear(); }

private:
    std::vector<std::unique_ptr<TRow>> FData;
};

enum TItemType : std::uint8_t {
    itHorizontal,
    itVertical,
    itVerticalAndRight,
    itVerticalAndLeft,
    itVerticalAndHorizontal,
    itDownAndRight,
    itDownAndHorizontal,
    itDownAndLeft,
    itUpAndRight,
    itUpAndHorizontal,
    itUpAndLeft
};

class TTableBorderSet {
public:
    virtual ~TTableBorderSet() = default;
    virtual std::string_view Get(TItemType AItemType) const = 0;
};

// "-", "|" and "+": for output code pages that have no box-drawing characters.
class TTableBorderTextSet final : public TTableBorderSet {
public:
    std::string_view Get(TItemType AItemType) const override;
};

// The double-line box-drawing characters.
class TTableBorderDoubleLineSet final : public TTableBorderSet {
public:
    std::string_view Get(TItemType AItemType) const override;
};

// The table as plain text lines without a frame: the cells of a row padded to their column's
// width and joined by two blanks, trailing blanks cut; for outputs that are no console (a
// protocol's message lines).
std::vector<std::string> TableTextLines(const TTable& ATable);

// Draws a table through TConsole. The border set follows the output code page at creation.
class TConsoleTable {
public:
    TConsoleTable();
    explicit TConsoleTable(const TTable& ATable) : TConsoleTable() { FTable = &ATable; }

    const TTable*          Table() const { return FTable; }
    void                   SetTable(const TTable* AValue) { FTable = AValue; }
    const TTableBorderSet& TableBorderSet() const { return *FTableBorderSet; }
    void                   SetTableBorderSet(std::unique_ptr<TTableBorderSet> AValue)
    {
        FTableBorderSet = std::move(AValue);
    }

    void WriteToConsole() const;

private:
    std::unique_ptr<TTableBorderSet> FTableBorderSet;
    const TTable*                    FTable = nullptr;  // not owned
};
}  // namespace app
