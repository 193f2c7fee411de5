#include "shell/uConsoleReader.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "console/uConsole.h"
#include "console/uMsg.h"
#include "support/uErrors.h"

namespace app {
namespace {
constexpr int cPollIntervalMs = 40;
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

TConsoleReader::TReadResult TConsoleReader::ReadLine(std::string& ALine)
{
    bool flushed = false;
    for (;;) {
        const std::size_t end = FBuffer.find('\n');
        if (end != std::string::npos) {
            ALine.assign(FBuffer, 0, end);
            FBuffer.erase(0, end + 1);
            if (!ALine.empty() && ALine.back() == '\r')
                ALine.pop_back();
            return rrLine;
        }
        if (Terminated())
            return rrTerminated;
        // Whoever waits for our answer must have it before we wait for their next line.
        if (!flushed) {
            TConsole::Flush();
            flushed = true;
        }
        pollfd input {FInputHandle, POLLIN, 0};
        const int ready = poll(&input, 1, cPollIntervalMs);
        if (ready < 0 && errno != EINTR)
            return rrEndOfInput;
        if (ready <= 0)
            continue;
        char          chunk[4096];
        const ssize_t count = read(FInputHandle, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0) {
            // A last line without its line end still counts as a line.
            if (FBuffer.empty())
                return rrEndOfInput;
            ALine.swap(FBuffer);
            FBuffer.clear();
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
    if (!FStartupText.empty())
        Deliver(FStartupText);
    std::string line;
    while (!Terminated()) {
        const TReadResult result = ReadLine(line);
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
