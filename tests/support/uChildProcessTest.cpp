// A driven child process: shell-like word splitting, lines both ways, bounded waits, and no
// process or zombie left behind.
#include "support/uChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {
using std::chrono::milliseconds;

// Whether a process of that id runs or waits to be reaped by us; a zombie that only a
// container's init would reap counts as gone.
bool ProcessExists(int APid)
{
    std::ifstream stat("/proc/" + std::to_string(APid) + "/stat");
    std::string   pid, name, state;
    if (!(stat >> pid >> name >> state))
        return false;
    return state != "Z" || getppid() == 0;
}
}  // namespace

TEST(SplitShellWords, SplitsAsAPosixShellWithoutExpanding)
{
    struct TCase {
        std::string              Line;
        std::vector<std::string> Words;
    };
    const TCase cases[] = {
        {"  stockfish  ", {"stockfish"}},
        {"node mock.mjs --fault illegal", {"node", "mock.mjs", "--fault", "illegal"}},
        {"sh -c 'echo a; exit 3'", {"sh", "-c", "echo a; exit 3"}},
        {R"(say "a \"b\" \$HOME \x" it\'s)", {"say", R"(a "b" $HOME \x)", "it's"}},
        {R"(a''b "" '')", {"ab", "", ""}},
        {"$HOME *", {"$HOME", "*"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(SplitShellWords(c.Line), c.Words);
    }
    EXPECT_THROW(SplitShellWords("sh -c 'open"), EConvertError);
    EXPECT_THROW(SplitShellWords("say \"open"), EConvertError);
}

TEST(TChildProcess, TalksInLinesAndReportsHowTheChildEnded)
{
    TChildProcess child;
    child.Start({"sh", "-c", "read a; echo \"got $a\"; echo oops >&2; printf 'last'; exit 4"});
    EXPECT_TRUE(child.WriteLine("hello"));
    std::string line;
    ASSERT_EQ(child.ReadLine(line, milliseconds(5000)), TChildProcess::rrLine);
    EXPECT_EQ(line, "got hello");
    ASSERT_EQ(child.ReadLine(line, milliseconds(5000)), TChildProcess::rrLine);
    EXPECT_EQ(line, "last");  // a last line without line feed
    EXPECT_EQ(child.ReadLine(line, milliseconds(5000)), TChildProcess::rrEnded);
    ASSERT_TRUE(child.WaitForExit(milliseconds(5000)));
    EXPECT_EQ(child.ExitDescription(), "exited with code 4");
    EXPECT_EQ(child.ErrorText(), "oops\n");
    EXPECT_FALSE(child.WriteLine("anyone?"));  // no reader any more, and no SIGPIPE for us

    child.Start({"sh", "-c", "kill -SEGV $$"});
    EXPECT_EQ(child.ReadLine(line, milliseconds(5000)), TChildProcess::rrEnded);
    ASSERT_TRUE(child.WaitForExit(milliseconds(5000)));
    EXPECT_EQ(child.ExitDescription().rfind("was killed by signal 11", 0), 0u) << child.ExitDescription();

    EXPECT_THROW(child.Start({"/nonexistent/program"}), EChildProcess);
    EXPECT_THROW(child.Start({"no-such-program-on-the-path"}), EChildProcess);
}

TEST(TChildProcess, WaitsNoLongerThanTheTimeoutAndKillsTheWholeGroup)
{
    int childPid = 0, grandchildPid = 0;
    {
        TChildProcess child;
        // A script that starts a program of its own and never answers.
        child.Start({"sh", "-c", "sleep 60 & echo $$ $!; wait"});
        std::string line;
        ASSERT_EQ(child.ReadLine(line, milliseconds(5000)), TChildProcess::rrLine);
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &childPid, &grandchildPid), 2);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(child.ReadLine(line, milliseconds(200)), TChildProcess::rrTimeout);
        EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
        EXPECT_FALSE(child.WaitForExit(milliseconds(50)));
        EXPECT_EQ(child.ExitDescription(), "is still running");
    }
    // The destructor killed both and reaped the child: it is not even a zombie of ours.
    EXPECT_NE(kill(childPid, 0), 0);
    for (int i = 0; i < 100 && ProcessExists(grandchildPid); ++i)  // reaped by init, not by us
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(ProcessExists(grandchildPid));
}
}  // namespace app
