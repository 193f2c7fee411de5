/*
 * Checks the Show and Ask functions by what reaches the console and the log. The fixture points
 * the global CommonOutput at a console output and captures the text; one test also points the
 * global MainLog at a log file of its own. Both pointers refer to objects that live no longer than
 * a test, so each is cleared before its object goes.
 */
#include "console/uMsg.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "console/uConsole.h"
#include "support/uErrors.h"
#include "support/uLog.h"

namespace app {
namespace {
// Installs a console message output over a captured console for the test's duration.
class TMessageTest : public testing::Test {
protected:
    explicit TMessageTest(bool ARedirected = true) : FCapture(ARedirected) { CommonOutput = &FOutput; }
    ~TMessageTest() override { CommonOutput = nullptr; }

    TConsoleOutputInfo FOutput;
    TConsoleCapture    FCapture;
};

class TTerminalMessageTest : public TMessageTest {
protected:
    // A question is asked on a terminal only, so the tests that expect an answer need this
    // variant.
    TTerminalMessageTest() : TMessageTest(false) { }
};

// Builds three nested errors with the file error innermost. throw_with_nested stores the exception
// being handled, so each call must stand inside a catch block.
[[noreturn]] void ThrowChain()
{
    try {
        try {
            throw EFileNotFoundException("File 'a.ini' not found");
        } catch (...) {
            std::throw_with_nested(EIOException("Cannot read settings"));
        }
    } catch (...) {
        std::throw_with_nested(EArgumentException("Initialization failed"));
    }
}
}  // namespace

// The chain is written outermost first, one message per line, under a single prefix. EAbort shows
// nothing.
TEST_F(TMessageTest, ShowExceptionWritesTheChainOfInnerErrors)
{
    try {
        ThrowChain();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    ShowException(EError("Single"));
    ShowException(EAbort());
    EXPECT_EQ(FCapture.Error(), "Fatal Error: Initialization failed\nCannot read settings\n"
                                "File 'a.ini' not found\n"
                                "Fatal Error: Single\n");
    EXPECT_EQ(FCapture.Output(), "");
}

// Arguments are put in quotes where %1 and %2 stand. Text passed without arguments keeps its
// percent sign, as in "100% done".
TEST_F(TMessageTest, ShowFunctionsFormatAndRoute)
{
    ShowMessageF(mlWarning, "File %1 not found in %2", {"a.txt", "dir"});
    ShowWarning("Unsupported charset in file %1", {"x.txt"});
    ShowInformation("Enter 'help' for list of all commands.");
    ShowInformation("%1 commands", {"7"});
    ShowMessage(mlDebug, "100% done");
    ShowError("Disk full");
    ShowError("Variable %1 not found.", {"Temp"});
    EXPECT_EQ(FCapture.Output(), "Warning: File 'a.txt' not found in 'dir'\n"
                                 "Warning: Unsupported charset in file 'x.txt'\n"
                                 "Enter 'help' for list of all commands.\n"
                                 "'7' commands\n"
                                 "Debug: 100% done\n");
    EXPECT_EQ(FCapture.Error(), "Error: Disk full\nError: Variable 'Temp' not found.\n");
}

TEST_F(TMessageTest, SystemErrors)
{
    EXPECT_EQ(SystemErrorText(ENOENT), "I/O:  2 \u2013 No such file or directory");
    // Code 0 means no error and writes nothing.
    ShowSystemError(0);
    ShowSystemError(EACCES);
    ShowIOError("/tmp/x.ini", ENOENT);
    EXPECT_EQ(FCapture.Error(), "Error: I/O:  13 \u2013 Permission denied\n"
                                "Error: I/O: I/O:  2 \u2013 No such file or directory: /tmp/x.ini\n");
}

TEST_F(TMessageTest, LogsAtTheLogsThreshold)
{
    char folder[] = "/tmp/marrow-msg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fileName = std::string(folder) + "/test.log";
    {
        TLog log(fileName);
        log.SetLoggingLevel(mlWarning);
        MainLog = &log;
        ShowInformation("quiet");
        ShowWarning("w %1", {"x"});
        ShowIOError("/tmp/x.ini", ENOENT);
        try {
            ThrowChain();
        } catch (const std::exception& e) {
            ShowException(e);
        }
        // Must be cleared before the block ends, which destroys the log; the file is read after
        // that.
        MainLog = nullptr;
    }
    std::ifstream            file(fileName, std::ios::binary);
    std::vector<std::string> messages;  // the text after the time and the level letter
    for (std::string line; std::getline(file, line);) {
        std::size_t tab = line.find('\t');
        // Only lines with two tabs, one after the time and one after the level letter, count as
        // messages.
        if (tab != std::string::npos && line.find('\t', tab + 1) != std::string::npos)
            messages.push_back(line.substr(tab + 1));
    }
    std::remove(fileName.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(folder);
    ASSERT_GE(messages.size(), 4u);
    // The start entry must stand right before the three expected messages; an entry for "quiet"
    // would push it one place back.
    EXPECT_EQ(messages[messages.size() - 4].rfind("I\tStarted Version ", 0), 0u);  // not "quiet"
    const std::vector<std::string> last(messages.end() - 3, messages.end());
    // getline leaves the \r of the log's line ends. Breaks inside the chain are written as a
    // backslash and an n, so an error of three parts still takes one line.
    EXPECT_EQ(last, (std::vector<std::string> {
                        "W\tw 'x'\r",
                        "E\tI/O:  2 \u2013 No such file or directory: /tmp/x.ini\r",
                        "F\tInitialization failed\\nCannot read settings\\nFile 'a.ini' not found\r",
                    }));
}

TEST_F(TMessageTest, NothingWithoutMessageOutput)
{
    CommonOutput = nullptr;
    ShowError("Disk full");
    ShowException(EError("Lost"));
    EXPECT_FALSE(AskRetry("Disk full"));
    // Cancel comes back though it was not among the offered buttons, so callers must expect it.
    EXPECT_EQ(AskConfirmation("Hibernate?", {mbYes, mbNo}), mbCancel);
    EXPECT_EQ(FCapture.Output(), "");
    EXPECT_EQ(FCapture.Error(), "");
}

TEST_F(TTerminalMessageTest, AskFunctionsShowTheErrorAndAsk)
{
    // One reply for each question below, in order: "retry" gives true, "ignore" false and "no"
    // mbNo.
    FCapture.SetInput("retry\nignore\nno\n");
    EXPECT_TRUE(AskRetry("Disk full"));
    EXPECT_FALSE(AskIORetry("/tmp/x.ini", ENOENT));
    EXPECT_EQ(AskConfirmation("Hibernate?", {mbYes, mbNo}), mbNo);
    const std::string aqua  = "\x1b[96;49m";
    const std::string red   = "\x1b[97;41m";
    const std::string reset = "\x1b[0m";
    // The failure goes to the error stream, the question that follows it to the output.
    EXPECT_EQ(FCapture.Error(), red + "Error: Disk full" + reset + "\n"
                                + red + "Error: I/O:  2 \u2013 No such file or directory: /tmp/x.ini" + reset + "\n");
    EXPECT_EQ(FCapture.Output(), aqua + "Retry? [Retry|Ignore]" + reset + "\n"
                                 + aqua + "Retry? [Retry|Ignore]" + reset + "\n"
                                 + aqua + "Hibernate? [Yes|No]" + reset + "\n");
}
}  // namespace app
