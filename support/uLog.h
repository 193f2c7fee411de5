#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>

#include "support/uFiles.h"
#include "support/uMainTimer.h"
#include "support/uMessageLevel.h"

namespace app {
// Log time: nanoseconds since the Unix epoch (UTC); shown in local time.
using TLogTime = std::chrono::nanoseconds;

// "Confirmation", "Debug", "Information", "Warning", "Error", "Fatal Error", "None".
std::string MessageLevelName(TMessageLevel ALevel);
// The level a "LoggingLevel" text selects: a text beginning with "0" → mlNone; otherwise the
// text with its first letter upper-cased and the rest lower-cased (one character is left as
// it is) matched with the level names; no match (also an empty text) → mlDebug.
TMessageLevel LoggingLevelFromText(const std::string& AText);
// mlInformation, or what the environment variable "LoggingLevel" selects when it is set.
TMessageLevel LoggingLevelFromEnvironment();
// One log line: "2024-01-31 14:05:09.123" with further fraction digits up to APrecisionDigits
// (3 … 9 in all), TAB, the level's letter, TAB, the escaped message, CR LF.
std::string LogLine(TLogTime ALogTime, const std::string& ALine, TMessageLevel ALevel,
                    int APrecisionDigits);

// Base of the loggers: a threshold and the predicates callers test before composing a text.
// The threshold may be read and changed from any thread.
class TLogger {
public:
    TLogger();  // threshold from the environment (LoggingLevelFromEnvironment)
    TLogger(const TLogger&)            = delete;
    TLogger& operator=(const TLogger&) = delete;
    virtual ~TLogger()                 = default;

    virtual void Add(const std::string& ALine, TMessageLevel AMessageLevel)                    = 0;
    virtual void Add(TLogTime ALogTime, const std::string& ALine, TMessageLevel AMessageLevel) = 0;

    // Whether a message of AMessageLevel is written: at or above the threshold, never at mlNone.
    bool IsLoggerFor(TMessageLevel AMessageLevel) const;
    bool FatalError() const { return IsLoggerFor(mlFatalError); }
    bool Error() const { return IsLoggerFor(mlError); }
    bool Warning() const { return IsLoggerFor(mlWarning); }
    bool Information() const { return IsLoggerFor(mlInformation); }
    bool Debug() const { return IsLoggerFor(mlDebug); }
    bool Confirmation() const { return IsLoggerFor(mlConfirmation); }

    void LogEnter(const std::string& AName);  // ">" + name at mlDebug
    void LogLeave(const std::string& AName);  // "<" + name at mlDebug
    // The message, " (", the error's class name and ")" at mlFatalError.
    void LogException(const std::exception& AError);

    TMessageLevel LoggingLevel() const { return FLoggingLevel.load(std::memory_order_relaxed); }
    void SetLoggingLevel(TMessageLevel AValue) { FLoggingLevel.store(AValue, std::memory_order_relaxed); }
    void SetLoggingLevel(const std::string& AText) { SetLoggingLevel(LoggingLevelFromText(AText)); }

private:
    std::atomic<TMessageLevel> FLoggingLevel;
};

// A logger whose time stamps come from the main timer: the wall-clock time at creation plus
// the timer's ticks since then, so stamps have the timer's resolution and never run backwards.
class TDateTimeLogger : public TLogger {
public:
    TDateTimeLogger();
    using TLogger::Add;
    void Add(const std::string& ALine, TMessageLevel AMessageLevel) override;

protected:
    TLogTime CurrentLogTime();

private:
    TTimeSpan FCreatedTicks;
    TLogTime  FCreatedDateTime;
};

// Writes log lines to a file, each at once, under a lock; any thread may log.
class TFileLogger : public TDateTimeLogger {
public:
    static constexpr std::uint64_t cRotateAboveSize = 4194303;   // bytes
    static constexpr std::uint64_t cMaxFileSize     = 16777216;  // bytes; the file stays at most this
    static constexpr int           cMaxFileNumber   = 99;

    // Chooses AFileName or, when another process holds it (or it is no plain file), AFileName
    // with 1 … cMaxFileNumber before the extension; moves a large file aside to
    // "<name>_<YYYY-MM-DD>.<ext>"; raises EIOException "Can not create logger file \"name\""
    // when no name is usable (the application then runs without a log).
    explicit TFileLogger(const std::string& AFileName);
    ~TFileLogger() override;

    using TDateTimeLogger::Add;
    void Add(TLogTime ALogTime, const std::string& ALine, TMessageLevel AMessageLevel) override;
    void Flush();

    const std::string& FileName() const { return FFileName; }

private:
    std::mutex    FCriticalSection;  // guards FFile and FFileSize
    std::string   FFileName;
    TFile         FFile;
    std::uint64_t FFileSize = 0;
};

// The program's main log: "Started Version …" at creation, "Finished" at the end.
class TLog : public TFileLogger {
public:
    explicit TLog(const std::string& AFileName);
    ~TLog() override;
};

// The program's log file; set and cleared by the application, absent before and after. Atomic:
// the signal watcher's thread reads it while the main thread sets and clears it.
extern std::atomic<TLog*> MainLog;

// Module-level access to the main log; each does nothing (or answers false) without it.
// Callers test the predicate before composing an expensive message.
void MainLogAdd(const std::string& AText, TMessageLevel AMessageLevel);
bool MainLogIsLoggerFor(TMessageLevel AMessageLevel);
bool MainLogError();
bool MainLogWarning();
bool MainLogInformation();
bool MainLogDebug();
bool MainLogConfirmation();
void MainLogException(const std::exception& AError);
}  // namespace app
