#pragma once

#include <functional>
#include <string>

#include "shell/uVyThread.h"

namespace app {
using TReadInputText = std::function<void(const std::string& AText)>;
using TEndOfInput    = std::function<void()>;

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
    const std::string&    StartupText() const { return FStartupText; }
    void                  SetStartupText(const std::string& AValue) { FStartupText = AValue; }

protected:
    void Execute() override;

private:
    enum TReadResult { rrLine, rrEndOfInput, rrTerminated };
    // Waits in short steps so that a terminate request is seen even while no input comes.
    TReadResult ReadLine(std::string& ALine);
    void        Deliver(const std::string& AText);

    TReadInputText FOnReadInputText;
    TEndOfInput    FOnEndOfInput;
    std::string    FStartupText;
    int            FInputHandle;
    std::string    FBuffer;  // bytes read past the last complete line
};
}  // namespace app
