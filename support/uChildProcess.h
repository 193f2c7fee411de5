#pragma once

// A program run as a child process and spoken to through pipes, line by line, with every wait
// bounded: the driver of another program that may crash, hang or print anything. The child
// runs in a process group of its own, so a script and the programs it starts end together;
// the group is killed and the child reaped on every way out (Kill, a new Start, destruction),
// so no process and no zombie outlives the object. Belongs to one thread.

#include <chrono>
#include <string>
#include <vector>

#include "support/uErrors.h"

namespace app {
// A program that cannot be started, or a pipe to it that fails.
class EChildProcess : public EError {
public:
    using EError::EError;
};

// The words of a command line as a POSIX shell splits them: blanks separate, single quotes
// keep everything, double quotes keep everything but a backslash before " \ $ `, a backslash
// outside quotes keeps the next character. Nothing is expanded. Raises EConvertError for an
// unterminated quote.
std::vector<std::string> SplitShellWords(const std::string& ALine);

class TChildProcess {
public:
    using TDuration = std::chrono::milliseconds;
    enum TReadResult { rrLine, rrTimeout, rrEnded };

    TChildProcess() = default;
    TChildProcess(const TChildProcess&)            = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    // Starts AArguments[0] (searched on PATH when it has no "/") with the rest as its
    // arguments, without a shell; standard input and output become pipes, standard error is
    // collected apart (ErrorText). Raises EChildProcess when the program cannot be started.
    void Start(const std::vector<std::string>& AArguments);
    // Writes the line and a line feed; false when the child no longer reads (it ended).
    bool WriteLine(const std::string& ALine);
    // Closes the child's standard input: a child that reads it sees its end.
    void CloseInput();
    // The next line of the child's output without its line end; waits at most ATimeout.
    // rrEnded when the output is closed (the child ended) and no line is left; a last line
    // without line feed is still returned as a line.
    TReadResult ReadLine(std::string& ALine, TDuration ATimeout);
    // Ends the child's process group at once and reaps the child (no-op when none runs).
    void Kill();
    // Waits up to ATimeout for the child to end by itself; true when it did.
    bool WaitForExit(TDuration ATimeout);
    bool Running() const { return FPid > 0 && !FExited; }
    // "exited with code N", "was killed by signal N (name)" or "is still running".
    std::string ExitDescription() const;
    // What the child wrote to standard error so far (the last 4 KiB at most).
    const std::string& ErrorText() const { return FErrorText; }

private:
    // Moves what the pipes hold into the buffers, waiting at most ATimeout for something.
    void Pump(TDuration ATimeout);
    // Reaps the child if it has ended (without waiting).
    void Reap();
    void CloseAll();

    int         FPid     = -1;
    int         FInput   = -1;  // our end of the child's standard input
    int         FOutput  = -1;  // our end of its standard output
    int         FErrors  = -1;  // our end of its standard error
    bool        FExited  = false;
    bool        FKilled  = false;  // the group has been sent SIGKILL
    int         FStatus  = 0;  // waitpid status once FExited
    std::string FBuffer;       // output read but not yet returned as lines
    std::string FErrorText;
};
}  // namespace app
