#include "shell/uConsoleReader.h"

#include <cstddef>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "support/uErrors.h"
#include "support/uSystemCalls.h"

namespace app {
namespace {
constexpr int cPollIntervalMs = 40;
// While work is waited for, its end is looked for this often.
constexpr int cBusyPollIntervalMs = 2;
const char* const cOverlongLineMessage = "Input line longer than 1 MiB dropped.";
}

TConsoleReader::TConsoleReader(int AInputHandle) : TVyThread("TConsoleReader"), FInputHandle(AInputHandle)
{
    // The thread priority one step above normal needs privileges on Linux; lines are executed as
    // soon as they are read either way, so the default priority is kept.
}

TConsoleReader::~TConsoleReader() { TerminateAndWaitFor(); }

void TConsoleReader::Deliver(const std::string& AText)
{
    if (!FOnReadInputText)
        return;
    try {
        FOnReadInputText(AText);
    } catch (const std::exception& e) {
        // No failure of one input text may end the reading.
        ShowException(e);
    } catch (...) {
        ShowError("Unknown exception");
    }
}

bool TConsoleReader::Idle()
{
    try {
        return FOnIdle && FOnIdle();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowError("Unknown exception");
    }
    return false;
}

void TConsoleReader::ReportInputError(const std::string& AMessage)
{
    try {
        if (FOnInputError)
            FOnInputError(AMessage);
        else
            ShowError(AMessage);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowError("Unknown exception");
    }
}

bool TConsoleReader::TakeLine(std::string& ALine)
{
    // Only the bytes not yet scanned are searched for the line end: a long line arriving in many
    // reads costs linear time, and it never holds more than the longest line allowed.
    for (;;) {
        const std::size_t end = FBuffer.find('\n', FScanned);
        if (end == std::string::npos) {
            FScanned = FBuffer.size();
            if (!FDropping && FBuffer.size() > cMaxInputLineLength) {
                FDropping = true;
                ReportInputError(cOverlongLineMessage);
            }
            if (FDropping) {
                FBuffer.clear();
                FScanned = 0;
            }
            return false;
        }
        const std::size_t length  = end > 0 && FBuffer[end - 1] == '\r' ? end - 1 : end;
        const bool        dropped = FDropping || length > cMaxInputLineLength;
        if (!dropped)
            ALine.assign(FBuffer, 0, length);
        FBuffer.erase(0, end + 1);
        FScanned = 0;
        if (!dropped)
            return true;
        if (!FDropping)
            ReportInputError(cOverlongLineMessage);
        FDropping = false;
    }
}

TConsoleReader::TReadResult TConsoleReader::ReadLine(std::string& ALine, bool AIdle)
{
    bool flushed = false;
    bool busy    = AIdle && Idle();
    for (;;) {
        if (TakeLine(ALine))
            return rrLine;
        if (Terminated())
            return rrTerminated;
        // Whoever waits for our answer must have it before we wait for their next line.
        if (!flushed) {
            TConsole::Flush();
            flushed = true;
        }
        const TInputWait wait = WaitForInput(FInputHandle, busy ? cBusyPollIntervalMs : cPollIntervalMs);
        if (wait == iwFailed)
            return rrEndOfInput;
        if (wait == iwNothing) {
            if (AIdle) {
                busy = Idle();
                // What the idle work wrote is owed before the next wait.
                flushed = false;
            }
            continue;
        }
        char                 chunk[4096];
        const std::ptrdiff_t count = ReadInput(FInputHandle, chunk, sizeof chunk);
        if (count < 0)
            continue;
        if (count == 0) {
            // A last line without its line end still counts as a line (an over-long one was
            // dropped as it came).
            if (FBuffer.empty())
                return rrEndOfInput;
            ALine.swap(FBuffer);
            FBuffer.clear();
            FScanned = 0;
            if (!ALine.empty() && ALine.back() == '\r')
                ALine.pop_back();
            return rrLine;
        }
        FBuffer.append(chunk, static_cast<std::size_t>(count));
    }
}

void TConsoleReader::Execute()
{
    TVyThread::Execute();
    // A command that asks the user (a confirmation) runs on this thread and must read through
    // the same buffer, or it would miss lines already read ahead.
    TConsole::SetLineReader([this](std::string& ALine) { return ReadLine(ALine) == rrLine; });
    if (!FStartupText.empty()) {
        FInStartupText = true;
        Deliver(FStartupText);
        FInStartupText = false;
    }
    std::string line;
    while (!Terminated()) {
        const TReadResult result = ReadLine(line, true);
        if (result == rrTerminated)
            break;
        if (result == rrEndOfInput) {
            if (FOnEndOfInput)
                FOnEndOfInput();
            break;
        }
        Deliver(line);
    }
    TConsole::SetLineReader(nullptr);
}
}  // namespace app
