// A command's failure of any kind is reported and reading goes on: nothing a command throws may
// end the process.
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <unistd.h>

#include "shell/uCommandConsoleApplication.h"
#include "shell/uCommands.h"
#include "shell/uConsoleReader.h"

namespace app {
namespace {
// A command whose action is passed in, so one class can fail in as many ways as the test needs.
// Its name for typing comes from the class name given: TAllocCommand answers to alloc.
class TThrowingCommand final : public TSimpleCommand {
public:
    TThrowingCommand(const std::string& AClassName, std::function<void()> AThrow)
        : TSimpleCommand(AClassName), FThrow(std::move(AThrow))
    {
    }

protected:
    void ExecuteNoParam() override { FThrow(); }

private:
    std::function<void()> FThrow;
};

// The command layer alone: no log, INI files, statistics or command line.
class TProbeApplication final : public TCommandConsoleApplication {
public:
    // Initialize runs in the constructor's body, where calls to the virtual Create methods already
    // reach the empty versions below. From the base class constructor they would not.
    TProbeApplication()
    {
        SetShowVersionInfo(false);
        Initialize();
    }
    // Destroy is called here for the same reason: during the base class destructor these overrides
    // and Reports would be gone.
    ~TProbeApplication() override { Destroy(); }
    using TCommandConsoleApplication::ExecuteInput;

    std::vector<std::string> Reports;  // "<command>: <message>", the command empty when none

protected:
    void CreateLog() override { }
    void CreateMainIni() override { }
    void CreateLocalIni() override { }
    void CreateStatistics() override { }
    void CreateDictionary() override { }
    void CreateArguments() override { }
    void Execute() override { }
    // Collects the failures instead of printing them. A line that names no known command arrives
    // with a null pointer, and its report then begins with the bare colon.
    void ReportCommandError(TCustomCommand* ACommand, const std::exception& AError) override
    {
        Reports.push_back((ACommand != nullptr ? ACommand->Shortcut() : std::string()) + ": " + AError.what());
    }
};
}  // namespace

// A successful run follows every failing line, so the count of 5 shows that no failure stopped the
// lines after it. The thrown int has no message of its own and is reported as "Unknown exception".
TEST(TCommandConsoleApplication, EveryKindOfCommandFailureIsReportedAgainstItsCommand)
{
    TProbeApplication application;
    int               runs = 0;
    application.Commands()->Add(std::make_unique<TThrowingCommand>("TAllocCommand", [] { throw std::bad_alloc(); }));
    application.Commands()->Add(std::make_unique<TThrowingCommand>(
        "TLengthCommand", [] { throw std::length_error("basic_string::_M_create"); }));
    application.Commands()->Add(
        std::make_unique<TThrowingCommand>("TRuntimeCommand", [] { throw std::runtime_error("library failure"); }));
    application.Commands()->Add(std::make_unique<TThrowingCommand>("TIntCommand", [] { throw 42; }));
    application.Commands()->Add(std::make_unique<TThrowingCommand>("TRunCommand", [&runs] { ++runs; }));

    for (const char* line : {"alloc", "run", "length", "run", "runtime", "run", "int", "run", "bogus", "run"})
        application.ExecuteInput(line);
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(application.Reports,
              (std::vector<std::string> {"Alloc: std::bad_alloc", "Length: basic_string::_M_create",
                                         "Runtime: library failure", "Int: Unknown exception",
                                         ": Parse: 'Valid command' expected but token 'bogus' found."}));
}

// Feeds the reader through a pipe, with a handler that throws on the first three of four lines.
// Getting "next" as well as the end notice proves that no exception stopped the reading.
TEST(TConsoleReader, ReadsOnAfterAnyFailureOfTheHandler)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string input = "alloc\nruntime\nint\nnext\n";
    // The 23 bytes fit in the pipe's buffer, so writing them before anyone reads does not block.
    ASSERT_EQ(write(pipeEnds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Without this close the pipe would never report its end, and WaitFor below would have nothing
    // to wait for.
    close(pipeEnds[1]);

    // Declared outside the block because the handlers hold references to both; they have to
    // outlive the reader.
    std::vector<std::string> lines;
    bool                     ended = false;
    {
        TConsoleReader reader(pipeEnds[0]);
        reader.SetOnReadInputText([&lines](const std::string& AText) {
            // The line is stored before any throw, so failed lines are in the list too.
            lines.push_back(AText);
            if (AText == "alloc")
                throw std::bad_alloc();
            if (AText == "runtime")
                throw std::runtime_error("library failure");
            if (AText == "int")
                throw 42;
        });
        reader.SetOnEndOfInput([&ended] { ended = true; });
        reader.Start();
        reader.WaitFor();
    }
    // The reading end is closed only after the reader has been destroyed, as it uses this
    // descriptor until then.
    close(pipeEnds[0]);
    EXPECT_EQ(lines, (std::vector<std::string> {"alloc", "runtime", "int", "next"}));
    EXPECT_TRUE(ended);
}
}  // namespace app
