#include "support/uLog.h"

#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "support/uDateTime.h"
#include "support/uErrors.h"
#include "support/uNumberText.h"
#include "support/uOperatingSystem.h"
#include "support/uProjectInfo.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uUtf8.h"

namespace app {
namespace {
constexpr const char* cLevelNames[] = {"Confirmation", "Debug",       "Information", "Warning",
                                       "Error",        "Fatal Error", "None"};
constexpr const char  cHeader[]     = "\xEF\xBB\xBF;Local Date Time\tType\tMessage\r\n";

std::string ClassName(const std::exception& AError)
{
    const char* mangled = typeid(AError).name();
    int         status  = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const std::size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

TLogTime WallClockNow()
{
    return std::chrono::duration_cast<TLogTime>(
        std::chrono::system_clock::now().time_since_epoch());
}

std::string RotatedFileName(const std::string& AFileName)
{
    const std::time_t modified = FileLastWriteTime(AFileName);
    std::tm           local {};
    localtime_r(&modified, &local);
    return FileNameWithoutExtension(AFileName) + "_"
        + DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + ExtractFileExt(AFileName);
}
}  // namespace

std::string MessageLevelName(TMessageLevel ALevel)
{
    return ALevel <= mlNone ? cLevelNames[ALevel] : "";
}

TMessageLevel LoggingLevelFromText(const std::string& AText)
{
    if (!AText.empty() && AText[0] == '0')
        return mlNone;
    const std::string name = AText.size() > 1 ? FirstUpper(AText) : AText;
    for (int level = mlConfirmation; level <= mlNone; ++level)
        if (name == cLevelNames[level])
            return static_cast<TMessageLevel>(level);
    return mlDebug;
}

TMessageLevel LoggingLevelFromEnvironment()
{
    const char* value = std::getenv("LoggingLevel");
    return value == nullptr ? mlInformation : LoggingLevelFromText(value);
}

std::string LogLine(TLogTime ALogTime, const std::string& ALine, TMessageLevel ALevel,
                    int APrecisionDigits)
{
    constexpr std::int64_t cNanoseconds = 1000000000;
    std::int64_t           seconds      = ALogTime.count() / cNanoseconds;
    std::int64_t           fraction     = ALogTime.count() % cNanoseconds;
    if (fraction < 0) {
        fraction += cNanoseconds;
        --seconds;
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm    local {};
    localtime_r(&time, &local);
    const int digits = APrecisionDigits < 3 ? 3 : APrecisionDigits > 9 ? 9 : APrecisionDigits;
    std::uint64_t shown = static_cast<std::uint64_t>(fraction);
    for (int i = digits; i < 9; ++i)
        shown /= 10;
    const char letter = MessageLevelName(ALevel).empty() ? '?' : MessageLevelName(ALevel)[0];
    std::string line = DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + " "
        + ZeroPadded(static_cast<std::uint64_t>(local.tm_hour), 2) + ":"
        + ZeroPadded(static_cast<std::uint64_t>(local.tm_min), 2) + ":"
        + ZeroPadded(static_cast<std::uint64_t>(local.tm_sec), 2) + "." + ZeroPadded(shown, digits);
    line += '\t';
    line += letter;
    line += '\t';
    // After the design's escapes the remaining control characters are escaped too: a logged
    // input line must not carry a terminal's escape sequences into ShowLog.
    line += EscapeControlCharacters(EscapeText(ALine));
    line += "\r\n";
    return line;
}

TLogger::TLogger() : FLoggingLevel(LoggingLevelFromEnvironment()) { }

bool TLogger::IsLoggerFor(TMessageLevel AMessageLevel) const
{
    const TMessageLevel threshold = LoggingLevel();
    return threshold != mlNone && AMessageLevel >= threshold && AMessageLevel != mlNone;
}

void TLogger::LogEnter(const std::string& AName)
{
    if (Debug())
        Add(">" + AName, mlDebug);
}

void TLogger::LogLeave(const std::string& AName)
{
    if (Debug())
        Add("<" + AName, mlDebug);
}

void TLogger::LogException(const std::exception& AError)
{
    if (FatalError())
        Add(std::string(AError.what()) + " (" + ClassName(AError) + ")", mlFatalError);
}

TDateTimeLogger::TDateTimeLogger()
    : FCreatedTicks(MainTimer().Value()), FCreatedDateTime(WallClockNow())
{
}

TLogTime TDateTimeLogger::CurrentLogTime()
{
    TMainTimer&         timer   = MainTimer();
    const TTimeSpan     elapsed = timer.IntervalFrom(FCreatedTicks);
    const std::uint64_t frequency = timer.Frequency() == 0 ? 1 : timer.Frequency();
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const std::uint64_t nanoseconds
        = elapsed / frequency * 1000000000 + elapsed % frequency * 1000000000 / frequency;
    return FCreatedDateTime + TLogTime(static_cast<std::int64_t>(nanoseconds));
}

void TDateTimeLogger::Add(const std::string& ALine, TMessageLevel AMessageLevel)
{
    if (IsLoggerFor(AMessageLevel))
        Add(CurrentLogTime(), ALine, AMessageLevel);
}

TFileLogger::TFileLogger(const std::string& AFileName)
{
    FFile.SetLogger(nullptr);  // the log's own writes are not logged
    FFile.SetAskRetry(false);
    // A name is usable when it can be opened for reading and writing and no other process
    // holds its lock. GUIs leave engine processes behind, so more than ten instances may run:
    // after Marrow1 … Marrow9 further numbers are tried before giving up.
    for (int attempt = 0; attempt <= cMaxFileNumber && !FFile.Opened(); ++attempt) {
        const std::string name
            = attempt == 0 ? AFileName : FileNameWithSuffix(AFileName, std::to_string(attempt));
        try {
            FFile.SetCharset(fcUnknown);  // a new file's header below brings the mark
            FFile.Open(name, fmAppend);
            if (FFile.TryLock())
                FFileName = name;
            else
                FFile.Close();
        } catch (const EIOException&) {
            FFile.Close();
        }
    }
    if (!FFile.Opened())
        throw EIOException("Can not create logger file " + DoubleQuotedStr(AFileName));

    if (FFile.Size() > cRotateAboveSize) {
        const std::string rotated = RotatedFileName(FFileName);
        if (!FileExists(rotated)) {
            RenameFile(FFileName, rotated);
            FFile.SetCharset(fcUnknown);
            FFile.Open(FFileName, fmAppend);
            FFile.TryLock();
        }
    }
    FFileSize = FFile.Size();
    if (FFileSize == 0) {
        FFile.BlockWrite(cHeader, sizeof cHeader - 1);
        FFileSize = sizeof cHeader - 1;
    }
}

TFileLogger::~TFileLogger()
{
    try {
        Flush();
    } catch (const EError&) {
        // nothing left to report it to
    }
}

void TFileLogger::Add(TLogTime ALogTime, const std::string& ALine, TMessageLevel AMessageLevel)
{
    if (!IsLoggerFor(AMessageLevel))
        return;
    const std::string line = LogLine(ALogTime, ALine, AMessageLevel, MainTimer().PrecisionDigits());
    std::lock_guard   lock(FCriticalSection);
    if (!FFile.Opened() || LoggingLevel() == mlNone)
        return;
    if (FFileSize + line.size() > cMaxFileSize) {
        SetLoggingLevel(mlNone);  // the file is full: silent for the rest of the run
        return;
    }
    try {
        FFile.BlockWrite(line.data(), line.size());
        FFileSize += line.size();
    } catch (const EIOException&) {
        SetLoggingLevel(mlNone);  // a log that cannot be written stays silent
    }
}

void TFileLogger::Flush()
{
    std::lock_guard lock(FCriticalSection);
    FFile.Flush();
}

TLog::TLog(const std::string& AFileName) : TFileLogger(AFileName)
{
    Add("Started Version " + ProductVersion(), mlInformation);
    if (Debug())
        Add("Operating System Version: " + OperatingSystem().VersionAsString(), mlDebug);
}

TLog::~TLog()
{
    Add("Finished", mlInformation);
}

std::atomic<TLog*> MainLog = nullptr;

void MainLogAdd(const std::string& AText, TMessageLevel AMessageLevel)
{
    if (TLog* log = MainLog.load())
        log->Add(AText, AMessageLevel);
}

bool MainLogIsLoggerFor(TMessageLevel AMessageLevel)
{
    TLog* log = MainLog.load();
    return log != nullptr && log->IsLoggerFor(AMessageLevel);
}

bool MainLogError() { return MainLogIsLoggerFor(mlError); }
bool MainLogWarning() { return MainLogIsLoggerFor(mlWarning); }
bool MainLogInformation() { return MainLogIsLoggerFor(mlInformation); }
bool MainLogDebug() { return MainLogIsLoggerFor(mlDebug); }
bool MainLogConfirmation() { return MainLogIsLoggerFor(mlConfirmation); }

void MainLogException(const std::exception& AError)
{
    if (TLog* log = MainLog.load())
        log->LogException(AError);
}
}  // namespace app
