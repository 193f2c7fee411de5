// End-to-end runs of the built program with piped input, as a GUI or a script drives it.
#include <csignal>
#include <gtest/gtest.h>

#include "tests/common/uProgramRun.h"

namespace app::test {
namespace {
// Positions of the texts in AText, in order; fails when one is missing or out of order.
::testing::AssertionResult InOrder(const std::string& AText, const std::vector<std::string>& AParts)
{
    // Offset just past the previous match. The next search starts here, so the parts have to
    // appear one after another, with other text allowed between them.
    std::size_t position = 0;
    for (const std::string& part : AParts) {
        const std::size_t found = AText.find(part, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "'" << part << "' missing or out of order in:\n" << AText;
        // Stepping over the whole match keeps parts from overlapping: a text listed twice has to
        // occur twice. An empty list passes, since the loop then has nothing to refuse.
        position = found + part.size();
    }
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(TConsoleEngine, HelpListsTheConsoleCommandsInRegistrationOrder)
{
    TProgramHome   home;
    TProgramResult result = home.Run({}, "help\nquit\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"Marrow [Version ", "Enter 'help' for list of all commands.",
                                        "Command name and parameters", "Description", "Used",
                                        "Help [{empty} or a valid command]", "Quit ", "Terminate application.",
                                        "Restart", "About", "State", "SystemInfo"}));
    // The console engine removes Exit; quit stays.
    EXPECT_EQ(result.Output.find("Exit"), std::string::npos);
    // An exact comparison with the empty string, so a single stray warning on standard error fails
    // the test as well.
    EXPECT_EQ(result.Errors, "");
}

// Neither run sends quit. The first gets no input whatever, the second stops in the middle of a
// line; both have to end with exit code 0 once the input is used up.
TEST(TConsoleEngine, EndOfInputEndsTheProgramNormally)
{
    TProgramHome home;
    EXPECT_EQ(home.Run({}, "").ExitCode, 0);
    TProgramResult result = home.Run({}, "about");  // a last line without its line end still runs
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"Product Name=Marrow", "Product Version=1"}));
}

// The about waiting on standard input is the probe: had the program read it, "Product Name" would
// show up in the output. The message is compared as a whole, so one error line is all that
// standard error may hold.
TEST(TConsoleEngine, CommandLineErrorsEndTheProgramBeforeInputIsRead)
{
    TProgramHome home;
    // In the second case the valid -h stands before the bad name and still does not save the run.
    // The names in the messages come without their dash.
    const struct {
        std::vector<std::string> Arguments;
        std::string              Message;
    } cases[] = {
        {{"-x"}, "Fatal Error: Unknown command line argument 'x'.\n"},
        {{"-h", "-bogus"}, "Fatal Error: Unknown command line argument 'bogus'.\n"},
        {{"-startup", home.Folder() + "/missing.txt"}, "Fatal Error: File " + home.Folder() + "/missing.txt not found.\n"},
        {{"-minimized:maybe"}, "Fatal Error: Argument 'minimized' is switch,  '{no value}', 'false', 'true', '0' "
                                "or '1' expected but token 'maybe' found.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        // The same home serves all the cases; only the arguments change between the runs.
        TProgramResult result = home.Run(c.Arguments, "about\n");
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Errors, c.Message);
        EXPECT_EQ(result.Output.find("Product Name"), std::string::npos);
    }
}

// -h does not end the program: the about from standard input still answers, after the table. The
// expected texts follow the table's rows, so a changed order of arguments fails here too.
TEST(TConsoleEngine, HelpArgumentShowsTheArgumentTableAndRuns)
{
    TProgramHome   home;
    TProgramResult result = home.Run({"-h"}, "about\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"Parameter", "Description", "Required", "-h", "Display this help.",
                                        "-minimized", "Minimizes application", "-startup <filename>",
                                        "File with startup commands.", "no", "Product Name=Marrow"}));
}

TEST(TConsoleEngine, StartupFileRunsFirstSkippingCommentsAndReportingErrors)
{
    TProgramHome      home;
    // Seven lines, mostly ended by CR LF. The two comments and the blank line are skipped, about
    // runs, and three lines fail: bogus is unknown, " quit" gives an empty command name because of
    // its leading blank, and "quit now" has a parameter that Quit refuses. So the file does not
    // end the program, and standard input is read next.
    const std::string startup
        = home.WriteFile("startup.txt", "# comment\r\n\r\nbogus\r\n; another comment\r\nabout\r\n quit\r\nquit now");
    // The path is joined to the argument's name by a colon here; the restart test below passes it
    // as a separate word. Run Count=1 can only come from the state typed on standard input, which
    // shows that the file ran first.
    TProgramResult result = home.Run({"-startup:" + startup}, "state\nquit\nabout\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"Product Name=Marrow", "Run Count=1"}));
    // quit from standard input ends the program: the about after it never runs.
    EXPECT_EQ(result.Output.find("Product Name", result.Output.find("Run Count=1")), std::string::npos);
    // Before a protocol, failures go through the engine's console output.
    EXPECT_EQ(result.Errors, "");
    // This search starts again at the beginning of the output, so it fixes the order of the three
    // errors among themselves but not their place between the answers of about and state. The
    // empty token stands for " quit": the blank line comes before bogus in the file and would have
    // been reported earlier.
    EXPECT_TRUE(InOrder(result.Output, {"Parse: 'Valid command' expected but token 'bogus' found.\n",
                                        "Parse: 'Valid command' expected but token '' found.\n",
                                        "Command Quit: No parameters required.\n"}));
}

// Each bad line has a good one somewhere after it, and state closes the input, so its figures
// prove that reading went on. Failures inside a command carry the prefix "Command <name>: ", and
// the name appears as registered, however it was typed. HELP HELP shows that letter case matters
// neither for the command nor for its parameter.
TEST(TConsoleEngine, FailingCommandsAreReportedAndTheProgramGoesOn)
{
    TProgramHome   home;
    TProgramResult result = home.Run({}, "about me\nhelp nothing\nhelp quit\nHELP HELP\nstate\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_TRUE(InOrder(result.Output, {"Command About: No parameters required.\n",
                                        "Command Help: Parse: 'Valid command' expected but token 'nothing' found.\n",
                                        "Terminate application.\n", "Name and parameters: ",
                                        "Help [{empty} or a valid command]\n",
                                        "Displays name, parameters and description of all commands",
                                        "Run Count=", "Now Run Time=", "Total Run Time=", "I/O Read Count=",
                                        "I/O Read Bytes=", "I/O Write Count=", "I/O Write Bytes=",
                                        "Process memory="}));
}

// The runs share one home, so the counter carries over. The first run leaves 1 in the local file,
// the main file is then given 5, and the second run adds itself: 1 + 5 + 1 = 7.
TEST(TConsoleEngine, StatisticsCountRunsInTheLocalIni)
{
    TProgramHome home;
    EXPECT_EQ(home.Run({}, "quit\n").ExitCode, 0);
    // Counters left in the main file by older versions are added once and then removed there.
    home.WriteFile("config/VySoft/Marrow/Marrow.ini", "[Statistics]\nRunCount=5\n");
    // state already answers 7 while the run is still going on, because a run is counted when it
    // starts. The file is read only after the program has ended.
    TProgramResult second = home.Run({}, "state\n");
    EXPECT_TRUE(InOrder(second.Output, {"Run Count=7"}));
    const std::string local = ReadFile(home.LocalIni());
    EXPECT_TRUE(InOrder(local, {"[Statistics]", "Version=", "RunCount=7", "RunTime=", "ReadCount=", "ReadBytes=",
                                "WriteCount=", "WriteBytes="}));
    // The section was the main file's only content, and it must be gone after the merge; if it
    // stayed, the next start would add the 5 again.
    EXPECT_EQ(ReadFile(home.MainIni()).find("Statistics"), std::string::npos);
}

// The set of commands depends on the files found by the run, so the main file is written between
// two runs and not during one. The search for "ShowIni" is not misled by "ShowLocalIni", which
// does not contain that text.
TEST(TConsoleEngine, ShowFileCommandsExistOnlyForFilesThatExist)
{
    TProgramHome   home;
    // The run is counted in the local file as it starts, so that file exists from the first run.
    TProgramResult first = home.Run({}, "help\n");
    EXPECT_EQ(first.Output.find("ShowIni"), std::string::npos);
    EXPECT_TRUE(InOrder(first.Output, {"ShowLog", "Show log file.", "ShowLocalIni", "Show local configuration file."}));
    home.WriteFile("config/VySoft/Marrow/Marrow.ini", "[Mine]\n");
    TProgramResult second = home.Run({}, "help\n");
    EXPECT_TRUE(InOrder(second.Output, {"ShowIni", "Show main configuration file.", "ShowLocalIni"}));
}

// A signal has to lead to an orderly end: exit code 0, a log that goes on to "Finished" after the
// signal's own message, and saved statistics. By default each of these signals would kill the
// process and leave none of that.
TEST(TConsoleEngine, ControlSignalsEndTheProgramInOrder)
{
    const struct {
        int         Signal;
        const char* Message;
    } cases[] = {{SIGTERM, "Received shutdown event."}, {SIGINT, "Received Ctrl+C signal."},
                 {SIGHUP, "Received close event."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        // A new home for each signal keeps the logs apart and makes RunCount=1 right for every
        // case; a shared home would count up to 3.
        TProgramHome   home;
        TProgramResult result = home.RunAndSignal("state\n", c.Signal);
        EXPECT_EQ(result.ExitCode, 0);
        const std::string log = ReadFile(home.LogFile());
        EXPECT_TRUE(InOrder(log, {"Started Version", "\tD\t<\u2013: state\r\n", std::string("\tW\t") + c.Message,
                                  "Finished"}));
        EXPECT_TRUE(InOrder(ReadFile(home.LocalIni()), {"RunCount=1"}));
    }
}

TEST(TConsoleEngine, BinaryInputIsReportedWholeAndReadingGoesOn)
{
    TProgramHome         home;
    // The length is given because the input holds a zero byte, at which a plain literal would be
    // cut to "abo". The lines take 7, 6 and 6 bytes, 19 together, so a change of the text needs a
    // new count. In the answers the zero and escape bytes come back as \x00 and \x1B, while the
    // byte FF passes through unchanged.
    const TProgramResult result = home.Run({}, std::string("abo\0ut\n\xFF\x1B[2J\nabout\n", 19));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"token 'abo\\x00ut' found.\n", "token '\xFF\\x1B[2J' found.\n",
                                        "Product Name=Marrow"}));
}

TEST(TConsoleEngine, RunsWhenItsStateFolderCannotBeMade)
{
    TProgramHome home;
    // A file where the state folder goes: neither the log nor the local INI file can be written.
    home.WriteFile("state", "");
    // The handshake has to work although both files are unavailable, so a missing log or settings
    // file costs a warning and not the run.
    const TProgramResult result = home.Run({}, "uci\nisready\nquit\n");
    EXPECT_EQ(result.ExitCode, 0);
    // The warnings go to standard error: the GUI's protocol on standard output stays clean.
    const std::string notAFolder = "Warning: I/O:  20 \u2013 Not a directory: " + home.Folder() + "/state";
    // The full comparison fixes the order, the log's warning before that of the settings file, and
    // that each is given once. The number 20 is the system's error code for "not a directory" on
    // Linux.
    EXPECT_EQ(result.Errors, notAFolder + " (running without a log)\n" + notAFolder
                                 + " (running without the local settings file)\n");  // nothing more at the end
    EXPECT_TRUE(InOrder(result.Output, {"uciok", "readyok"}));
    EXPECT_EQ(result.Output.find("Warning"), std::string::npos);
}

// The limit is 1,048,576 bytes without the line end: that length is still read, one byte more is
// dropped. A dropped line gives one message however far it runs over, and the neighbouring lines
// are answered as usual.
TEST(TConsoleEngine, OverLongInputLinesAreReportedOnceAndDropped)
{
    const std::string mib(1024 * 1024, 'x');
    const std::string dropped = "Input line longer than 1 MiB dropped.\n";
    const struct {
        const char* Name;
        std::string Input;
        std::string Answer;  // what the line after the dropped one gives
        std::size_t Dropped;
    } cases[] = {
        {"2 MiB line", mib + mib + "\nabout\nquit\n", "Product Name=Marrow", 1},
        {"2 MiB line ended by CR LF", mib + mib + "\r\nabout\r\n", "Product Name=Marrow", 1},
        {"1 MiB and one byte", mib + "x\nabout\n", "Product Name=Marrow", 1},
        {"2 MiB at the end of input, no line end", "about\n" + mib + mib, "Product Name=Marrow", 1},
        {"protocol mode", "uci\n" + mib + mib + "\nisready\nquit\n",
         "info string Error: Input line longer than 1 MiB dropped.\nreadyok\n", 1},
        // A line of exactly 1 MiB is read: its word comes back shortened in the error line.
        {"exactly 1 MiB", mib + "\nabout\n",
         "Parse: 'Valid command' expected but token '" + std::string(100, 'x') + "\xE2\x80\xA6' found.\n"
             "File Version=",
         0},
    };
    // The cases share one home, which is fine here because nothing checked depends on the run
    // count.
    TProgramHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramResult result = home.Run({}, c.Input);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Errors, "");
        std::size_t count = 0;
        // Counts the occurrences of the message by searching on from one byte after the previous
        // hit. In protocol mode it is found too, since the "info string Error: " in front does not
        // change the text itself.
        for (std::size_t at = result.Output.find(dropped); at != std::string::npos;
             at = result.Output.find(dropped, at + 1))
            ++count;
        EXPECT_EQ(count, c.Dropped);
        // The failure text is cut to 2000 characters, so that an echoed line of a megabyte would
        // not flood the test report.
        EXPECT_NE(result.Output.find(c.Answer), std::string::npos) << result.Output.substr(0, 2000);
        // No line of the input comes back whole.
        EXPECT_LT(result.Output.size(), 100'000u);
    }
}
// The limit applies to the token and not to the whole line. The illegal move keeps e2e4 and 96 of
// its q's, 100 characters together, and the go error shortens both of its copies separately.
TEST(TConsoleEngine, ErrorLinesEchoAtMostAHundredCharactersOfAToken)
{
    // The three UTF-8 bytes of the character "…". It is added after the hundred characters and not
    // counted among them.
    const std::string ellipsis = "\xE2\x80\xA6";
    TProgramHome      home;
    TProgramResult    result = home.Run({}, std::string(300, 'b') + "\nuci\nposition startpos moves e2e4"
                                                + std::string(300, 'q') + "\ngo " + std::string(300, 'g')
                                                + "\nsetoption name " + std::string(300, 'o') + " value 1\nquit\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(InOrder(result.Output, {"token '" + std::string(100, 'b') + ellipsis + "' found.\n",
                                        "Illegal move e2e4" + std::string(96, 'q') + ellipsis + "\n",
                                        "token '" + std::string(100, 'g') + ellipsis + "' found. Ignored: "
                                            + std::string(100, 'g') + ellipsis + ".\n",
                                        "Option '" + std::string(100, 'o') + ellipsis + "' not found.\n"}));
}

// The input ends right after the command, while the count may still be running. The total for
// depth 5 from the start position appears only if the run was left to finish, which quit would not
// allow.
TEST(TShellPerft, TheEndOfInputLetsTheCountFinish)
{
    TProgramHome home;
    const auto   result = home.Run({}, "perft 5\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Output.find("Nodes Searched: 4865609"), std::string::npos) << result.Output;
}

TEST(TShell, ShowLogWritesTheLogWhereNoDesktopOpensIt)
{
    TProgramHome home;
    const auto   result = home.Run({}, "showlog\nquit\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors, "");
    // The log's own record of this very line (the runs log at the debug level).
    EXPECT_NE(result.Output.find(": showlog"), std::string::npos) << result.Output;
}

// The refusal is an ordinary command error: the program carries on, takes quit from standard input
// and ends with code 0.
TEST(TShell, RestartFromTheStartupFileIsRefused)
{
    TProgramHome      home;
    const std::string startup = home.WriteFile("startup.txt", "restart\n");
    const auto        result  = home.Run({"-startup", startup}, "quit\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Output.find("Command Restart: Not available in a startup file."), std::string::npos)
        << result.Output << result.Errors;
}
}  // namespace app::test
