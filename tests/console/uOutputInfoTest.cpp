/*
 * Checks how TConsoleOutputInfo turns messages, tables and questions into console text and how it
 * reads the replies. The tests capture the console and often compare both streams, because a
 * message's level decides which one it goes to. Questions need a terminal capture with injected
 * input, as a redirected console is never asked.
 */
#include "console/uOutputInfo.h"

#include <gtest/gtest.h>

#include "console/uConsole.h"
#include "console/uTextTable.h"

namespace app {
namespace {
constexpr bool cRedirected = true;
constexpr bool cTerminal   = false;

const std::string cAqua  = "\x1b[96;49m";  // light aqua: confirmations
const std::string cRed   = "\x1b[97;41m";  // white on red: errors
const std::string cReset = "\x1b[0m";
}  // namespace

TEST(TConsoleOutputInfo, RoutesMessagesWithTheirPrefixes)
{
    struct TCase {
        TMessageLevel Level;
        const char*   Output;
        const char*   Error;
    };
    // Errors and fatal errors go to the error stream, the other levels to the output.
    // mlInformation and mlNone carry no prefix.
    const TCase cases[] = {
        {mlConfirmation, "Confirm: Disk full\n", ""},
        {mlDebug, "Debug: Disk full\n", ""},
        {mlInformation, "Disk full\n", ""},
        {mlWarning, "Warning: Disk full\n", ""},
        {mlError, "", "Error: Disk full\n"},
        {mlFatalError, "", "Fatal Error: Disk full\n"},
        {mlNone, "Disk full\n", ""},
    };
    TConsoleOutputInfo output;
    TConsoleCapture    capture(cRedirected);
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Level));
        capture.Clear();
        output.AddMessage("Disk full", c.Level);
        EXPECT_EQ(capture.Output(), c.Output);
        EXPECT_EQ(capture.Error(), c.Error);
    }
    capture.Clear();
    // The short forms must give the same prefixes and streams as AddMessage with the matching
    // level; a caption has no prefix.
    output.AddFatalError("a");
    output.AddError("b");
    output.AddWarning("c");
    output.AddInfo("d");
    output.AddDebug("e");
    output.AddCaption("f");
    EXPECT_EQ(capture.Output(), "Warning: c\nd\nDebug: e\nf\n");
    EXPECT_EQ(capture.Error(), "Fatal Error: a\nError: b\n");
}

TEST(TConsoleOutputInfo, ColoursMessagesOnATerminal)
{
    TConsoleOutputInfo output;
    TConsoleCapture    capture(cTerminal);
    output.AddInfo("Done");
    output.AddWarning("Careful");
    output.AddCaption("Plain");
    output.AddError("Disk full");
    // A caption is written in the default colours and so gets no escape sequence.
    EXPECT_EQ(capture.Output(), "\x1b[94;49mDone" + cReset + "\n"
                                + "\x1b[93;49mWarning: Careful" + cReset + "\nPlain\n");
    EXPECT_EQ(capture.Error(), cRed + "Error: Disk full" + cReset + "\n");
}

TEST(TConsoleOutputInfo, DrawsTables)
{
    TTable table;
    table.AddRow({"Description"});
    table.AddRow({"x"});
    TConsoleOutputInfo output;
    TConsoleCapture    capture(cRedirected);
    // Must follow the constructor of output, which switches the code page to UTF-8 and would undo
    // this. Under 437 the frame is drawn in plain ASCII.
    TConsole::SetOutputCodePage(437);
    output.AddTable(table);
    // The column is as wide as its longest cell: 11 for "Description", so "x" is followed by ten
    // blanks.
    EXPECT_EQ(capture.Output(), "+-----------+\n|Description|\n+-----------+\n|x          |\n+-----------+\n");
}

TEST(TConsoleOutputInfo, SwitchesToUTF8)
{
    TConsoleCapture capture(cRedirected);
    TConsole::SetOutputCodePage(437);
    // The constructor alone makes the switch; nothing has been written yet.
    TConsoleOutputInfo output;
    EXPECT_EQ(TConsole::OutputCodePage(), cCodePageUTF8);
}

TEST(TConsoleOutputInfo, ConfirmationYesNoAcceptsCaptionsInAnyCase)
{
    struct TCase {
        const char*              Input;
        bool                     Answer;
        std::vector<std::string> Refused;
    };
    // A reply must be the whole caption: case does not matter and a carriage return is dropped,
    // but "y", an empty line and a leading blank are refused. In the last case two replies are
    // refused before "NO" answers false.
    const TCase cases[] = {
        {"yes\n", true, {}},
        {"YES\n", true, {}},
        {"Yes\r\n", true, {}},
        {"no\n", false, {}},
        {"y\nYes\n", true, {"y"}},
        {"\n yes\nNO\n", false, {"", " yes"}},
    };
    TConsoleOutputInfo output;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Input);
        // A new capture for each case, so that neither output nor unread input carries over.
        TConsoleCapture capture(cTerminal);
        capture.SetInput(c.Input);
        EXPECT_EQ(output.ConfirmationYesNo("Overwrite?"), c.Answer);
        // The question is written once, however many replies were refused.
        EXPECT_EQ(capture.Output(), cAqua + "Overwrite? [Yes|No]" + cReset + "\n");
        std::string errors;
        for (const std::string& reply : c.Refused)
            errors += cRed + "Error: Parse: 'Yes|No' expected but token '" + reply + "' found." + cReset + "\n";
        EXPECT_EQ(capture.Error(), errors);
    }
}

TEST(TConsoleOutputInfo, ConfirmationOffersButtonsInEnumerationOrder)
{
    TConsoleOutputInfo output;
    TConsoleCapture    capture(cTerminal);
    capture.SetInput("n&o to all\nno to all\nretry\nignore\n");
    // The buttons appear in enumeration order, not in the order listed here. Replies are compared
    // with the text without its &, so "n&o to all" is refused and the next line answers.
    EXPECT_EQ(output.Confirmation("Replace?", {mbNoToAll, mbRetry, mbYesToAll, mbIgnore}), mbNoToAll);
    EXPECT_TRUE(output.ConfirmationRetryIgnore("Again?"));
    EXPECT_FALSE(output.ConfirmationRetryIgnore("Again?"));
    EXPECT_EQ(capture.Output(), cAqua + "Replace? [Yes to All|Retry|Ignore|No to All]" + cReset + "\n"
                                + cAqua + "Again? [Retry|Ignore]" + cReset + "\n"
                                + cAqua + "Again? [Retry|Ignore]" + cReset + "\n");
    EXPECT_EQ(capture.Error(),
              cRed + "Error: Parse: 'Yes to All|Retry|Ignore|No to All' expected but token 'n&o to all' found."
                  + cReset + "\n");
}

TEST(TConsoleOutputInfo, ConfirmationCancelsWithoutAConsoleOrInput)
{
    TConsoleOutputInfo output;
    {
        TConsoleCapture capture(cRedirected);
        capture.SetInput("yes\n");
        // Without a terminal nothing is asked, and the Cancel that Confirmation returns counts as
        // false here.
        EXPECT_FALSE(output.ConfirmationYesNo("Overwrite?"));
        EXPECT_EQ(output.Confirmation("Overwrite?", {mbYes, mbNo}), mbCancel);
        EXPECT_EQ(capture.Output(), "");
        std::string unread;
        ASSERT_TRUE(TConsole::ReadLine(unread));  // the answer was never read
        EXPECT_EQ(unread, "yes");
    }
    {
        // The end of input answers Cancel instead of waiting forever.
        TConsoleCapture capture(cTerminal);
        capture.SetInput("maybe\n");
        // "maybe" is refused with an error, then the input ends and Cancel comes back although
        // only Yes and No were offered.
        EXPECT_EQ(output.Confirmation("Overwrite?", {mbYes, mbNo}), mbCancel);
        EXPECT_EQ(capture.Error(), cRed + "Error: Parse: 'Yes|No' expected but token 'maybe' found." + cReset + "\n");
    }
}

TEST(TDlgButtons, NamesButtons)
{
    // The caption keeps the & that marks the access key; DlgBtnText drops it, which gives the form
    // shown in questions.
    EXPECT_EQ(DlgBtnCaption(mbNoToAll), "N&o to All");
    EXPECT_EQ(DlgBtnText(mbNoToAll), "No to All");
    EXPECT_EQ(DlgBtnText(mbDeleteAll), "Delete All");
    EXPECT_EQ(DlgBtnText(mbClose), "Close");
    TDlgButtons buttons {mbYes, mbNo};
    EXPECT_TRUE(buttons.Contains(mbNo));
    EXPECT_FALSE(buttons.Contains(mbCancel));
    buttons.Exclude(mbNo);
    buttons.Include(mbCancel);
    // Sets compare by content, whatever the order in which the buttons are listed.
    EXPECT_EQ(buttons, (TDlgButtons {mbCancel, mbYes}));
}
}  // namespace app
