// The retry question on a failed file operation: asked where a person is at the console, never
// where the input belongs to a GUI.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
std::size_t Count(const std::string& AText, const std::string& APart)
{
    std::size_t count = 0;
    for (std::size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1))
        ++count;
    return count;
}
}  // namespace

TEST(TFileRetry, AskedAtTheConsoleOnlyUntilAProtocolRuns)
{
    TTemporaryFolder   folder;
    const std::string  name = folder.Path() + "no/such/file.txt";
    const std::string  error = "I/O:  2 \u2013 No such file or directory: " + name;
    TConsoleOutputInfo output;
    CommonOutput = &output;
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "redirected");
        TConsoleCapture capture(!terminal);
        capture.SetInput("retry\nignore\nleft over\n");
        TFile file;
        file.SetProtection(false);
        try {
            file.Open(name, fmRewrite);
            FAIL() << "opened";
        } catch (const EIOException& e) {
            EXPECT_EQ(e.what(), error);
        }
        // Retried once, then ignored; a redirected console is never asked.
        EXPECT_EQ(Count(capture.Output(), "Retry? [Retry|Ignore]"), terminal ? 2u : 0u);
        std::string next;
        ASSERT_TRUE(TConsole::ReadLine(next));
        EXPECT_EQ(next, terminal ? "left over" : "retry");
    }
    {
        // What the console engine does when a protocol is chosen: a plain error, the input
        // left to the protocol.
        SetIORetryQuestion(nullptr);
        TConsoleCapture capture(false);
        capture.SetInput("isready\n");
        TFile file;
        file.SetProtection(false);
        EXPECT_THROW(file.Open(name, fmRewrite), EIOException);
        EXPECT_EQ(capture.Output(), "");
        std::string next;
        ASSERT_TRUE(TConsole::ReadLine(next));
        EXPECT_EQ(next, "isready");
        SetIORetryQuestion(&AskIORetry);
    }
    CommonOutput = nullptr;
}
}  // namespace app
