/*
 * Runs real log files in temporary folders and checks their bytes after the log object is gone,
 * because its destructor writes the closing line. A TLog takes its threshold from the LoggingLevel
 * environment variable, so tests that count lines mostly set that variable before creating the
 * log. The helpers split a file into lines and check one line's stamp, level letter and message.
 * Other tests prepare locks, sizes or modification dates first, since the choice of file is made
 * on creation. The last one covers the module functions that go through the global MainLog
 * pointer.
 */
#include "support/uLog.h"

#include <ctime>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "support/uOperatingSystem.h"
#include "support/uProjectInfo.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
namespace {
// Starts with the UTF-8 byte order mark, which counts in the lengths taken from this text.
constexpr const char* cHeader = "\xEF\xBB\xBF;Local Date Time\tType\tMessage\r\n";

// Splits at CR LF only, so a stray LF stays visible inside its line. A closing CR LF adds no empty
// line at the end; a rest without one is still returned, as substr limits the oversized length.
std::vector<std::string> Lines(const std::string& AText)
{
    std::vector<std::string> lines;
    std::size_t              position = 0;
    while (position < AText.size()) {
        const std::size_t end = AText.find("\r\n", position);
        lines.push_back(AText.substr(position, end - position));
        position = end == std::string::npos ? AText.size() : end + 2;
    }
    return lines;
}

// "<date> <time with nine fraction digits>\t<letter>\t<message>"
bool IsLogLine(const std::string& ALine, char ALetter, const std::string& AMessage)
{
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9})");
    // The stamp takes 10 + 1 + 8 + 1 + 9 = 29 characters. The size is tested first because
    // substr(29) throws on a shorter line.
    return ALine.size() > 30 && std::regex_match(ALine.substr(0, 29), stamp)
        && ALine.substr(29) == std::string("\t") + ALetter + "\t" + AMessage;
}

// Gives nanoseconds since the epoch for a local wall-clock time, so the expected texts hold in
// whatever time zone the test runs.
TLogTime LocalTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond,
                   std::int64_t ANanoseconds)
{
    std::tm local {};
    local.tm_year  = AYear - 1900;
    local.tm_mon   = AMonth - 1;
    local.tm_mday  = ADay;
    local.tm_hour  = AHour;
    local.tm_min   = AMinute;
    local.tm_sec   = ASecond;
    // A negative value lets mktime find out whether daylight saving applies; 0 would shift summer
    // dates by an hour.
    local.tm_isdst = -1;
    return TLogTime(static_cast<std::int64_t>(std::mktime(&local)) * 1000000000 + ANanoseconds);
}

void SetModified(const std::string& AFileName, int AYear, int AMonth, int ADay)
{
    // TLogTime counts nanoseconds, while utime wants whole seconds.
    const std::time_t time = LocalTime(AYear, AMonth, ADay, 12, 0, 0, 0).count() / 1000000000;
    utimbuf           times {time, time};
    utime(AFileName.c_str(), &times);
}

const std::string cStarted = "Started Version " + ProductVersion();
}  // namespace

TEST(TLog, LoggingLevelFromText)
{
    struct TCase {
        const char*   Text;
        TMessageLevel Level;
    };
    // A text starting with 0 switches logging off, and names match in any letter case. Whatever is
    // not accepted falls back to mlDebug, the most talkative level; that includes the empty text
    // and both spellings of the fatal level.
    const TCase cases[] = {
        {"debug", mlDebug},         {"DEBUG", mlDebug},         {"Debug", mlDebug},
        {"0", mlNone},              {"0abc", mlNone},           {"none", mlNone},
        {"fatalerror", mlDebug},    {"Fatal Error", mlDebug},   {"warning", mlWarning},
        {"ERROR", mlError},         {"information", mlInformation},
        {"confirmation", mlConfirmation},
        {"e", mlDebug},             {"", mlDebug},              {"verbose", mlDebug},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(LoggingLevelFromText(c.Text), c.Level);
    }
    {
        // The inner block ends this variable's life before the next one takes the same name. A
        // null value leads to mlInformation, unlike the empty text above, which gives mlDebug.
        TEnvironmentVariable level("LoggingLevel", nullptr);
        EXPECT_EQ(LoggingLevelFromEnvironment(), mlInformation);
    }
    TEnvironmentVariable level("LoggingLevel", "Warning");
    EXPECT_EQ(LoggingLevelFromEnvironment(), mlWarning);
    EXPECT_EQ(MessageLevelName(mlFatalError), "Fatal Error");
}

TEST(TLog, LineFormat)
{
    const TLogTime time = LocalTime(2024, 1, 31, 14, 5, 9, 123456789);
    EXPECT_EQ(LogLine(time, "Started Version 1.0.0.0", mlInformation, 7),
              "2024-01-31 14:05:09.1234567\tI\tStarted Version 1.0.0.0\r\n");
    EXPECT_EQ(LogLine(time, "x", mlFatalError, 9), "2024-01-31 14:05:09.123456789\tF\tx\r\n");
    // Fewer than three fraction digits are not written: 0 still gives .123. Digits beyond the
    // count are cut.
    EXPECT_EQ(LogLine(time, "x", mlConfirmation, 0), "2024-01-31 14:05:09.123\tC\tx\r\n");
    EXPECT_EQ(LogLine(LocalTime(2024, 2, 1, 0, 0, 0, 5000000), "two\nlines\\\ttab", mlWarning, 3),
              "2024-02-01 00:00:00.005\tW\ttwo\\nlines\\\\\\ttab\r\n");
    // An echoed input line keeps no control character a terminal would obey (ESC, C1 CSI, NUL).
    EXPECT_EQ(LogLine(time, std::string("<\x1B[2J\x01\xC2\x9B\0 x\xC3\xA9", 13), mlDebug, 3),
              "2024-01-31 14:05:09.123\tD\t<\\e[2J\\x01\\u009B\\x00 x\xC3\xA9\r\n");
}

TEST(TLog, WritesHeaderLinesAndThreshold)
{
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", nullptr);
    const std::string    name = folder.Path() + "Marrow.log";
    {
        TLog log(name);
        EXPECT_EQ(log.FileName(), name);
        EXPECT_TRUE(log.Information());
        EXPECT_FALSE(log.Debug());
        log.Add("not written", mlDebug);
        log.Add("a line\r\nbreak", mlWarning);
        log.LogException(EIOException("boom"));
    }
    const std::string text = ReadBytes(name);
    ASSERT_EQ(text.substr(0, std::string(cHeader).size()), cHeader);
    const std::vector<std::string> lines = Lines(text.substr(std::string(cHeader).size()));
    // Start, warning, exception and finish make four; the debug line is below the threshold. The
    // line break inside the warning is escaped, so one message stays one line.
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_TRUE(IsLogLine(lines[0], 'I', cStarted)) << lines[0];
    EXPECT_TRUE(IsLogLine(lines[1], 'W', "a line\\r\\nbreak")) << lines[1];
    EXPECT_TRUE(IsLogLine(lines[2], 'F', "boom (EIOException)")) << lines[2];
    EXPECT_TRUE(IsLogLine(lines[3], 'I', "Finished")) << lines[3];
    {
        TLog log(name);  // appends, no second header
    }
    // The header and the four lines from before, then the start and finish of the second log.
    EXPECT_EQ(Lines(ReadBytes(name)).size(), 1u + 4 + 2);
}

TEST(TLog, DebugLevelFromEnvironment)
{
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", "debug");
    const std::string    name = folder.Path() + "Marrow.log";
    {
        TLog log(name);
        log.LogEnter("Search");
    }
    const std::vector<std::string> lines = Lines(ReadBytes(name));
    // Header, start, system version, the entered name and finish. The header was not cut off here,
    // so the indexes are one higher than in the test above.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(IsLogLine(lines[2], 'D',
                          "Operating System Version: " + OperatingSystem().VersionAsString()))
        << lines[2];
    EXPECT_TRUE(IsLogLine(lines[3], 'D', ">Search"));
}

TEST(TLog, SwitchedOffByZero)
{
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", "0");
    const std::string    name = folder.Path() + "Marrow.log";
    {
        TLog log(name);
        EXPECT_FALSE(log.FatalError());
        log.Add("nothing", mlFatalError);
    }
    // With logging off the file is still created with its header, but start and finish are left
    // out.
    EXPECT_EQ(ReadBytes(name), cHeader);
}

TEST(TLog, LockedFileMovesToNumberedName)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "Marrow.log";
    TFile             holder;  // another process's lock
    holder.Open(name, fmAppend);
    // The holder lives in this same process, so the test relies on a lock that belongs to the open
    // file and not to the process.
    ASSERT_TRUE(holder.TryLock());
    {
        TLog first(name);
        EXPECT_EQ(first.FileName(), folder.Path() + "Marrow1.log");
        TLog second(name);
        EXPECT_EQ(second.FileName(), folder.Path() + "Marrow2.log");
    }
    // GUIs leave engine processes behind: with the ten names of the design held, further
    // numbers serve; only when every one is held does the creation fail (the application then
    // runs without a log).
    std::vector<std::unique_ptr<TFile>> others;
    // The files stay in the vector until the test ends, which keeps their locks held while the
    // logs below look for a free number.
    auto hold = [&](int ANumber) {
        others.push_back(std::make_unique<TFile>());
        others.back()->Open(folder.Path() + "Marrow" + std::to_string(ANumber) + ".log", fmAppend);
        return others.back()->TryLock();
    };
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(hold(i));
    // The temporary log is gone at the end of this statement, so number 10 is free again for the
    // loop that starts there.
    EXPECT_EQ(TLog(name).FileName(), folder.Path() + "Marrow10.log");
    for (int i = 10; i <= TFileLogger::cMaxFileNumber; ++i)
        ASSERT_TRUE(hold(i));
    try {
        TLog log(name);
        FAIL() << "no error";
    } catch (const EIOException& e) {
        // The message names the file that was asked for, not the last number tried.
        EXPECT_EQ(std::string(e.what()), "Can not create logger file \"" + name + "\"");
    }
}

TEST(TLog, LargeFileIsMovedAside)
{
    TTemporaryFolder folder;
    const std::string name = folder.Path() + "Marrow.log";
    WriteBytes(name, std::string(5000000, 'x'));
    // Has to follow the write, which sets the modification time to now. The dated name comes from
    // this time, not from today.
    SetModified(name, 2020, 3, 4);
    {
        TLog log(name);
    }
    EXPECT_EQ(FileSize(folder.Path() + "Marrow_2020-03-04.log"), 5000000u);
    EXPECT_EQ(ReadBytes(name).substr(0, std::string(cHeader).size()), cHeader);
    EXPECT_EQ(Lines(ReadBytes(name)).size(), 3u);

    // When the dated name is taken, the old file is kept and appended to.
    WriteBytes(name, std::string(4194304, 'y'));
    SetModified(name, 2020, 3, 4);
    {
        TLog log(name);
    }
    EXPECT_GT(FileSize(name), 4194304u);
    EXPECT_EQ(FileSize(folder.Path() + "Marrow_2020-03-04.log"), 5000000u);
}

TEST(TLog, StopsAtSizeLimit)
{
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", nullptr);
    const std::string    name    = folder.Path() + "Marrow.log";
    // The length of the start line the log will write. The time itself does not matter because the
    // stamp has a fixed width, but the precision must be the log's own.
    const std::size_t    started = LogLine(TLogTime(0), cStarted, mlInformation, MainTimer().PrecisionDigits()).size();
    // Taking the dated name keeps the big file from being moved aside, so the log has to append to
    // it.
    WriteBytes(folder.Path() + "Marrow_2020-03-04.log", "taken");
    WriteBytes(name, "");
    // Extends the empty file without writing its bytes, leaving just enough room for the start
    // line. The date is set afterwards because this call changes it.
    ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(TFileLogger::cMaxFileSize - started)), 0);
    SetModified(name, 2020, 3, 4);
    {
        TLog log(name);
        EXPECT_EQ(FileSize(name), TFileLogger::cMaxFileSize);  // the limit itself is allowed
        EXPECT_TRUE(log.Information());
        log.Add("x", mlError);  // would pass the limit: dropped, and the log falls silent
        EXPECT_EQ(log.LoggingLevel(), mlNone);
        EXPECT_FALSE(log.FatalError());
    }
    // The closing line is missing too, since the level was already mlNone when the log was
    // destroyed.
    EXPECT_EQ(FileSize(name), TFileLogger::cMaxFileSize);
}

TEST(TLog, ThreadsNeverInterleaveWithinALine)
{
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", nullptr);
    const std::string    name = folder.Path() + "Marrow.log";
    {
        TLog                     log(name);
        std::vector<std::thread> threads;
        // The thread number is captured by value, as the loop variable changes while the threads
        // run. They are joined inside the block, before the log they use is destroyed.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i)
                    log.Add("thread " + std::to_string(t) + " line " + std::to_string(i), mlInformation);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    const std::vector<std::string> lines = Lines(ReadBytes(name));
    ASSERT_EQ(lines.size(), 1u + 1 + 800 + 1);
    int threadLines = 0;
    // Skips the header and start line in front and the finish line at the end. Only whole lines
    // are checked, not their order, which depends on the scheduling.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::size_t tab = lines[i].rfind('\t');
        threadLines += IsLogLine(lines[i], 'I', lines[i].substr(tab + 1))
            && std::regex_match(lines[i].substr(tab + 1), std::regex(R"(thread \d line \d+)"));
    }
    EXPECT_EQ(threadLines, 800);
}

TEST(TLog, ModuleFunctionsFollowTheMainLog)
{
    ASSERT_EQ(MainLog.load(), nullptr);
    EXPECT_FALSE(MainLogError());
    EXPECT_FALSE(MainLogIsLoggerFor(mlFatalError));
    MainLogAdd("nowhere", mlFatalError);  // does nothing
    TTemporaryFolder     folder;
    TEnvironmentVariable level("LoggingLevel", "warning");
    {
        TLog log(folder.Path() + "Marrow.log");
        MainLog = &log;
        EXPECT_TRUE(MainLogError());
        EXPECT_TRUE(MainLogWarning());
        EXPECT_FALSE(MainLogInformation());
        EXPECT_FALSE(MainLogDebug());
        EXPECT_FALSE(MainLogConfirmation());
        MainLogAdd("kept", mlWarning);
        MainLogAdd("dropped", mlInformation);
        // Cleared before the log goes out of scope; otherwise the module functions would reach a
        // destroyed object.
        MainLog = nullptr;
    }
    const std::vector<std::string> lines = Lines(ReadBytes(folder.Path() + "Marrow.log"));
    ASSERT_EQ(lines.size(), 2u);  // the header and "kept": start and end are information
    EXPECT_TRUE(IsLogLine(lines[1], 'W', "kept"));
}
}  // namespace app
