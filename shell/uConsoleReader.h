#pragma once

#include <functional>
#include <string>

#include "shell/uVyThread.h"

namespace app {
using TReadInputText = std::function<void(const std::string& AText)>;
using TEndOfInput    = std::function<void()>;
using TInputError    = std::function<void(const std::string& AMessage)>;
// Called on the reader thread when no input came within a wait step; true asks for the next
// call soon (work is waited for) rather than after the usual step.
using TInputIdle     = std::function<bool()>;

// The longest line read; a longer one is reported and dropped up to its line end.
constexpr std::size_t cMaxInputLineLength = 1024 * 1024;

// The only place where input enters the program: runs the startup text, then every line of
// standard input, each on this thread and completely before the next is read. A GUI that closes
// the pipe, or the end of a redirected file, is reported once through OnEndOfInput.
class TConsoleReader final : public TVyThread {
public:
    // AInputHandle is the file descriptor read from (standard input unless a test says else).
    explicit TConsoleReader(int AInputHandle = 0);
    ~TConsoleReader() override;

    const TReadInputText& OnReadInputText() const { return FOnReadInputText; }
    void                  SetOnReadInputText(TReadInputText AValue) { FOnReadInputText = std::move(AValue); }
    const TEndOfInput&    OnEndOfInput() const { return FOnEndOfInput; }
    void                  SetOnEndOfInput(TEndOfInput AValue) { FOnEndOfInput = std::move(AValue); }
    // Reports an input line that is dropped (shown as an error when not set).
    void                  SetOnInputError(TInputError AValue) { FOnInputError = std::move(AValue); }
    void                  SetOnIdle(TInputIdle AValue) { FOnIdle = std::move(AValue); }
    const std::string&    StartupText() const { return FStartupText; }
    // Whether the text being executed is the startup text (reader thread only).
    bool                  InStartupText() const { return FInStartupText; }
    void                  SetStartupText(const std::string& AValue) { FStartupText = AValue; }

protected:
    void Execute() override;

private:
    enum TReadResult { rrLine, rrEndOfInput, rrTerminated };
    // Waits in short steps so that a terminate request is seen even while no input comes.
    // AIdle: OnIdle is called between the steps (not for a command's own question).
    TReadResult ReadLine(std::string& ALine, bool AIdle = false);
    // Takes the next complete line out of the buffer, dropping over-long ones; false when the
    // buffer holds no complete line.
    bool        TakeLine(std::string& ALine);
    void        ReportInputError(const std::string& AMessage);
    void        Deliver(const std::string& AText);
    bool        Idle();

    TReadInputText FOnReadInputText;
    TEndOfInput    FOnEndOfInput;
    std::string    FStartupText;
    int            FInputHandle;
    TInputError    FOnInputError;
    TInputIdle     FOnIdle;
    bool           FInStartupText = false;
    std::string    FBuffer;           // bytes read past the last complete line
    std::size_t    FScanned  = 0;     // FBuffer holds no line end before this
    bool           FDropping = false; // the rest of an over-long line is skipped up to its line end
};
}  // namespace app
