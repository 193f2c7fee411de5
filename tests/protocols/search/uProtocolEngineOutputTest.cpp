/*
 * Checks how engine output reaches the console and the log, using an output whose messages come
 * out as plain lines. The console is captured either as redirected, where a line arrives in one
 * piece without colours, or as a terminal, where the pieces carry colour codes. A TWriteBracket
 * groups several writes: other threads stay out until it closes, and the text written inside it
 * becomes a single log entry. The log tests read that entry back from a temporary log file.
 */
#include "protocols/search/uProtocolEngineOutput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "console/uConsole.h"
#include "protocols/search/uNoProtocolEngineOutput.h"
#include "support/uLog.h"
#include "support/uTextUtilities.h"
#include "tests/protocols/search/uProtocolsTestHelpers.h"

namespace app {
namespace {
constexpr bool cRedirected = true;
constexpr bool cTerminal   = false;

}  // namespace

TEST(TProtocolEngineOutput, RedirectedLineArrivesWhole)
{
    TConsoleCapture         capture(cRedirected);
    TNoProtocolEngineOutput output;
    {
        TWriteBracket bracket(output);
        output.Write("info depth ", ccKeyword);
        output.Write("7", ccValue);
        // An empty piece must leave no trace in the finished line.
        output.Write("", ccValue);
        output.Write(" nodes ", ccKeyword);
        EXPECT_EQ(capture.Output(), "");  // nothing before the line is complete
        output.WriteLine("42", ccValue);
        output.WriteLine("second line", ccInfo);
    }
    EXPECT_EQ(capture.Output(), "info depth 7 nodes 42\nsecond line\n");
}

TEST(TProtocolEngineOutput, TerminalGetsColouredPieces)
{
    TConsoleCapture         capture(cTerminal);
    TNoProtocolEngineOutput output;
    output.TellGUIError("bad move");
    EXPECT_EQ(capture.Output(), "\x1b[97;41mbad move\x1b[0m\n");  // the theme's error colour
    capture.Clear();
    {
        TWriteBracket bracket(output);
        output.Write("readyok", ccKeyword);
        output.WriteLine("", ccKeyword);
    }
    std::string expected;
    {
        // The expected bytes come from the console itself, so only the mapping is fixed here:
        // ccKeyword appears as ccAqua on the theme's default background. The reference has a scope
        // of its own, so that these writes stay apart from the capture under test.
        TConsoleCapture reference(cTerminal);
        TConsole::Write("readyok", ConsoleTheme().GetColor(ccAqua, ConsoleTheme().DefaultBackgroundColor()));
        TConsole::WriteLine("", ConsoleTheme().GetColor(ccAqua, ConsoleTheme().DefaultBackgroundColor()));
        expected = reference.Output();
    }
    // Without this check, two empty captures would compare equal and the test would pass with no
    // output at all.
    ASSERT_NE(expected.find("readyok"), std::string::npos);
    EXPECT_EQ(capture.Output(), expected);
}

TEST(TProtocolEngineOutput, BracketBecomesOneLogEntry)
{
    TConsoleCapture         capture(cRedirected);
    test::TScopedMainLog          log(mlDebug);
    TNoProtocolEngineOutput output;
    {
        TWriteBracket bracket(output);
        output.Write("id name ", ccKeyword);
        output.WriteLine("Marrow", ccValue);
        output.WriteLine("uciok", ccKeyword);
    }
    output.TellGUIInfo("hello");
    // Three writes inside the bracket give one entry, with each line end escaped as a backslash
    // and an n. The message sent outside a bracket gets its own entry.
    EXPECT_EQ(log.OutputEntries(),
              (std::vector<std::string> {cOutputLogPrefix + "id name Marrow\\nuciok\\n",
                                         cOutputLogPrefix + "hello\\n"}));
}

TEST(TProtocolEngineOutput, NothingBufferedWhileTheLogSkipsDebug)
{
    TConsoleCapture         capture(cRedirected);
    test::TScopedMainLog          log(mlInformation);
    TNoProtocolEngineOutput output;
    {
        TWriteBracket bracket(output);
        output.WriteLine("not mirrored", ccInfo);
        log.Log().SetLoggingLevel(mlDebug);  // from here on the mirror is active
        output.WriteLine("mirrored", ccInfo);
    }
    // The log level is looked at for each write, not once for the bracket: the first line is
    // missing from the entry, while the console gets both.
    EXPECT_EQ(log.OutputEntries(), (std::vector<std::string> {cOutputLogPrefix + "mirrored\\n"}));
    EXPECT_EQ(capture.Output(), "not mirrored\nmirrored\n");
}

TEST(TProtocolEngineOutput, MessagesInsideABracketDoNotBlock)
{
    TConsoleCapture         capture(cRedirected);
    TNoProtocolEngineOutput output;
    {
        TWriteBracket bracket(output);
        output.WriteLine("first", ccKeyword);
        output.TellGUIInfo("nested");  // takes the re-entrant lock again
        output.WriteLine("last", ccKeyword);
    }
    // The nested message appears at its place between the two lines, neither held back until the
    // bracket closes nor moved ahead of it.
    EXPECT_EQ(capture.Output(), "first\nnested\nlast\n");
}

TEST(TProtocolEngineOutput, ConcurrentBracketsNeverInterleave)
{
    TConsoleCapture         capture(cRedirected);
    TNoProtocolEngineOutput output;
    constexpr int           cLines = 300;
    // Each bracket covers four writes that make two lines, such as "alpha 7" and "alpha end". This
    // gives the other thread a chance to cut in both within a line and between the lines.
    auto writer = [&](const std::string& AName) {
        for (int i = 0; i < cLines; ++i) {
            TWriteBracket bracket(output);
            output.Write(AName, ccKeyword);
            output.Write(" ", ccKeyword);
            output.WriteLine(std::to_string(i), ccValue);
            output.WriteLine(AName + " end", ccKeyword);
        }
    };
    std::thread first(writer, "alpha");
    std::thread second(writer, "beta");
    first.join();
    second.join();
    std::istringstream lines(capture.Output());
    int                next[2] = {0, 0};
    // Lines are read in pairs, one pair for each bracket. The two writers may alternate in any
    // order, but each one's numbers must rise from 0 without a gap, which next tracks separately
    // for both.
    for (std::string line, end; std::getline(lines, line);) {
        ASSERT_TRUE(std::getline(lines, end));
        // A line that does not begin with "alpha " counts as beta's, so a garbled line fails the
        // comparison below rather than being skipped.
        const int writerIndex = line.rfind("alpha ", 0) == 0 ? 0 : 1;
        const std::string name = writerIndex == 0 ? "alpha" : "beta";
        EXPECT_EQ(line, name + " " + std::to_string(next[writerIndex]++));
        EXPECT_EQ(end, name + " end");
    }
    // The loop alone would accept output that ends early; the totals show that no pair was lost.
    EXPECT_EQ(next[0], cLines);
    EXPECT_EQ(next[1], cLines);
}
}  // namespace app
