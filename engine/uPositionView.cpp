/*
 * Renders a position as a coloured console picture or as plain text lines, and a move generator's
 * score rows as a table. Both board renderers walk the ranks from SqY down to 0 and the files from
 * 0 up to SqX, both ends included, ask the board for labels and cell indices, and finish with the
 * hands text. Nothing is kept between calls.
 */
#include "engine/uPositionView.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/uConsole.h"
#include "console/uOutputInfo.h"
#include "console/uTextTable.h"
#include "game/uChessBoard.h"
#include "game/uChessEvaluation.h"
#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "support/uNumberText.h"
#include "support/uTextUtilities.h"

namespace app {

void WriteBoardToConsole(const TPosition& APosition)
{
    const TChessBoard&    board = APosition.Board();
    // Width in characters of a square, a rank label and a file label alike; the columns line up
    // only because all three share it.
    constexpr std::size_t cCell = 5;
    const std::string     blank(cCell, ' ');
    auto fileLine = [&]() {
        std::string line = blank;
        for (std::int64_t x = 0; x <= board.SqX(); ++x) {
            std::string file, rank;
            board.SquareToXYString(board.XYToI(x, 0), file, rank);
            line += PadBoth(file, cCell);
        }
        TConsole::WriteLine();
        TConsole::WriteLine(line);
        TConsole::WriteLine();
    };
    // Equal parity of file and rank gives the darker grey, so (0, 0) is ccGray and (1, 0) is
    // ccLightGray.
    auto squareColor = [](std::int64_t AX, std::int64_t AY) {
        return (AX % 2) == (AY % 2) ? ccGray : ccLightGray;
    };
    const TSquares& squares = board.Squares();
    fileLine();
    for (std::int64_t y = board.SqY(); y >= 0; --y) {
        // A square is three console lines high: this piece-free line above and below the one with
        // the pieces. It captures y by reference, so it colours the rank being drawn.
        auto edgeLine = [&]() {
            TConsole::Write(blank);
            for (std::int64_t x = 0; x <= board.SqX(); ++x)
                TConsole::Write(blank, ccBlack, squareColor(x, y));
            TConsole::Write(blank, ccBlack, ccBlack);
            TConsole::WriteLine();
        };
        std::string file, rankText;
        board.SquareToXYString(board.XYToI(0, y), file, rankText);
        const std::string rank = PadBoth(rankText, cCell);
        edgeLine();
        TConsole::Write(rank);
        for (std::int64_t x = 0; x <= board.SqX(); ++x) {
            const TConsoleColor color = squareColor(x, y);
            const std::int8_t   cell  = squares[static_cast<std::size_t>(board.XYToI(x, y))];
            if (!PieceOnSquare(cell)) {
                TConsole::Write(blank, ccBlack, color);
                continue;
            }
            TConsole::Write(" ", ccBlack, color);
            // One square-coloured space, the padded piece text and another such space fill the
            // five columns of cCell when the piece's text is one character: 1 + 3 + 1.
            const std::string text = " " + APosition.PieceToString(cell, plEnglish) + " ";
            // The sign of the cell tells the owner: above zero is the first player.
            if (cell > 0)
                TConsole::Write(text, ccBlack, ccWhite);
            else
                TConsole::Write(text, ccWhite, ccBlack);
            TConsole::Write(" ", ccBlack, color);
        }
        TConsole::WriteLine(rank);
        edgeLine();
    }
    fileLine();
    TConsole::WriteLine(APosition.HandsText());
}

std::vector<std::string> BoardTextLines(const TPosition& APosition)
{
    const TChessBoard& board = APosition.Board();
    std::vector<std::string> lines;
    // Two spaces stand over the rank labels, which PadLeft brings to the same width; each file
    // then adds a space and its name. With SqY 7 the result has 10 lines: this header, 8 ranks and
    // the hands.
    std::string              files = "  ";
    for (std::int64_t x = 0; x <= board.SqX(); ++x) {
        std::string file, rank;
        board.SquareToXYString(board.XYToI(x, 0), file, rank);
        files += " " + file;
    }
    lines.push_back(files);
    for (std::int64_t y = board.SqY(); y >= 0; --y) {
        std::string file, rank;
        board.SquareToXYString(board.XYToI(0, y), file, rank);
        std::string line = PadLeft(rank, 2);
        for (std::int64_t x = 0; x <= board.SqX(); ++x) {
            const std::int8_t cell = board.Squares()[static_cast<std::size_t>(board.XYToI(x, y))];
            line += " " + (PieceOnSquare(cell) ? APosition.PieceToString(cell, plEnglish) : std::string("."));
        }
        lines.push_back(line);
    }
    lines.push_back(APosition.HandsText());
    return lines;
}

void WriteScoresToOutput(const TMoveGenerator& AMoveGenerator)
{
    const TPreciseScores* scores = AMoveGenerator.EvaluationScores();
    if (scores == nullptr || CommonOutput == nullptr)
        return;
    TTable table;
    // The generator may have no position; the column titles then fall back to White and Black.
    const TPosition* position = AMoveGenerator.Position();
    table.AddRow({"Name", position != nullptr ? position->SideColorToString(0) : "White",
                  position != nullptr ? position->SideColorToString(1) : "Black", "Total"});
    for (const TScoreRow& score : scores->Rows()) {
        TRow& row = table.AddRow({score.Name, FormatDisplayNumber(score.White), FormatDisplayNumber(score.Black),
                                  FormatDisplayNumber(score.White - score.Black)});
        // Column 0, the name, keeps its default alignment; the three number columns are set right.
        for (int column = 1; column < 4; ++column)
            row.Cell(column).SetHorizontalAlignment(haRight);
    }
    CommonOutput->AddTable(table);
}
}  // namespace app
