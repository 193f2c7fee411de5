// The POSIX side of a driven child process: posix_spawn into a process group of its own,
// three pipes, poll with deadlines, SIGKILL to the group and waitpid.
#include "support/uChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace app {
namespace {
constexpr std::size_t cErrorTextLimit = 4096;

// Resets the descriptor to -1, which the class reads as closed, so a second call cannot close a
// number the system has since reused.
void CloseEnd(int& AEnd)
{
    if (AEnd >= 0)
        close(AEnd);
    AEnd = -1;
}

// A pipe whose both ends are closed on exec; the child's end is dup2-ed onto its stream.
void MakePipe(int (&AEnds)[2])
{
    // Without O_CLOEXEC the child would inherit our end of its own input and never see it end
    // after CloseInput.
    if (pipe2(AEnds, O_CLOEXEC) != 0)
        throw EChildProcess(std::string("Cannot create a pipe: ") + std::strerror(errno));
}
}  // namespace

std::vector<std::string> SplitShellWords(const std::string& ALine)
{
    std::vector<std::string> words;
    std::string              word;
    // Kept apart from the word's text so that empty quotes still count: a '' b gives three words.
    bool                     inWord = false;
    for (std::size_t i = 0; i < ALine.size(); ++i) {
        const char c = ALine[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (++i < ALine.size())
                word += ALine[i];
        } else if (c == '\'') {
            const std::size_t end = ALine.find('\'', i + 1);
            if (end == std::string::npos)
                throw EConvertError("Unterminated ' in command " + ALine);
            word += ALine.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= ALine.size())
                    throw EConvertError("Unterminated \" in command " + ALine);
                if (ALine[i] == '"')
                    break;
                // Before other characters the backslash stays: "a\"b" gives a"b, but "a\nb" keeps
                // all four characters.
                if (ALine[i] == '\\' && i + 1 < ALine.size() && std::strchr("\"\\$`", ALine[i + 1]) != nullptr)
                    ++i;
                word += ALine[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

TChildProcess::~TChildProcess() { Kill(); }

void TChildProcess::Start(const std::vector<std::string>& AArguments)
{
    // One object drives one child at a time, so the previous group ends and its pipes close first.
    Kill();
    if (AArguments.empty())
        throw EChildProcess("No program to start");
    // A child that ends while we write must not end us with SIGPIPE; the write reports it.
    signal(SIGPIPE, SIG_IGN);
    int input[2], output[2], errors[2];
    MakePipe(input);
    try {
        MakePipe(output);
    } catch (...) {
        close(input[0]), close(input[1]);
        throw;
    }
    try {
        MakePipe(errors);
    } catch (...) {
        close(input[0]), close(input[1]), close(output[0]), close(output[1]);
        throw;
    }
    std::vector<char*> argv;
    // The pointers borrow the strings of AArguments, which outlive the spawn call; the list must
    // end with a null pointer.
    for (const std::string& argument : AArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from input[0] and writes to output[1] and errors[1]. The copies made by dup2
    // do not carry close-on-exec, so they survive as its standard streams.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 asks for a new group whose id is the child's own pid; Kill relies on this when it
    // signals -FPid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The child starts with the default SIGPIPE action, not the one ignored above.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t       child = 0;
    const char* file  = AArguments[0].c_str();
    // Both spawn calls return the error number instead of setting errno, hence strerror(error)
    // below.
    const int   error = AArguments[0].find('/') != std::string::npos
        ? posix_spawn(&child, file, &actions, &attributes, argv.data(), environ)
        : posix_spawnp(&child, file, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our copies of the child's ends must go: while we held output[1] open, reading output[0]
    // would never report the end. Done before the error check, as both paths need it.
    close(input[0]), close(output[1]), close(errors[1]);
    if (error != 0) {
        close(input[1]), close(output[0]), close(errors[0]);
        throw EChildProcess("Cannot start " + AArguments[0] + ": " + std::strerror(error));
    }
    // Set only after a successful spawn; after a failed one Running() stays false.
    FPid    = child;
    FInput  = input[1];
    FOutput = output[0];
    FErrors = errors[0];
    FExited = false;
    FKilled = false;
    FStatus = 0;
    FBuffer.clear();
    FErrorText.clear();
}

bool TChildProcess::WriteLine(const std::string& ALine)
{
    if (FInput < 0)
        return false;
    const std::string text = ALine + "\n";
    std::size_t       done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop continues from what was written.
        const ssize_t count = write(FInput, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Closing here makes later calls return false at once.
            CloseEnd(FInput);
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

void TChildProcess::CloseInput() { CloseEnd(FInput); }

void TChildProcess::Pump(TDuration ATimeout)
{
    // poll skips negative descriptors and leaves their revents at 0, so an end already closed
    // needs no special case.
    pollfd ends[2] = {{FOutput, POLLIN, 0}, {FErrors, POLLIN, 0}};
    const int ready = poll(ends, 2, static_cast<int>(ATimeout.count()));
    if (ready <= 0)
        return;
    char buffer[65536];
    // Any event counts, not just POLLIN: a hang-up may come alone, and the read then returns 0 and
    // closes the end.
    if (ends[0].revents != 0) {
        const ssize_t count = read(FOutput, buffer, sizeof buffer);
        if (count > 0)
            FBuffer.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            CloseEnd(FOutput);
    }
    if (ends[1].revents != 0) {
        const ssize_t count = read(FErrors, buffer, sizeof buffer);
        if (count > 0) {
            FErrorText.append(buffer, static_cast<std::size_t>(count));
            // Drops the oldest bytes, since the last messages before a failure tell the most.
            if (FErrorText.size() > cErrorTextLimit)
                FErrorText.erase(0, FErrorText.size() - cErrorTextLimit);
        } else if (count == 0 || errno != EINTR) {
            CloseEnd(FErrors);
        }
    }
}

TChildProcess::TReadResult TChildProcess::ReadLine(std::string& ALine, TDuration ATimeout)
{
    // Fixed once, so output that trickles in without a line feed cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    for (;;) {
        const std::size_t end = FBuffer.find('\n');
        if (end != std::string::npos) {
            // Drops a carriage return before the line feed: "ok\r\n" is returned as "ok".
            ALine = FBuffer.substr(0, end > 0 && FBuffer[end - 1] == '\r' ? end - 1 : end);
            FBuffer.erase(0, end + 1);
            return rrLine;
        }
        // The unfinished rest is handed out as a last line; the next call finds the buffer empty
        // and returns rrEnded.
        if (FOutput < 0) {
            if (FBuffer.empty())
                return rrEnded;
            ALine = FBuffer;
            FBuffer.clear();
            return rrLine;
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked before pumping, so a zero timeout returns only a line already buffered.
        if (now >= deadline)
            return rrTimeout;
        // Rounded up: a wait cut short by the rounding would end before the deadline.
        Pump(std::chrono::ceil<TDuration>(deadline - now));
    }
}

void TChildProcess::Reap()
{
    // A child may be reaped only once; afterwards the system may give its pid to another process.
    if (FPid <= 0 || FExited)
        return;
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, and nothing changes.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FExited = true;
        FStatus = status;
    }
}

bool TChildProcess::WaitForExit(TDuration ATimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    for (;;) {
        Reap();
        // Having no child counts as exited. Tested before the deadline, so a zero timeout still
        // checks once.
        if (FPid <= 0 || FExited)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Draining the pipes keeps a child that writes on its way out from blocking.
        if (FOutput >= 0 || FErrors >= 0)
            Pump(TDuration(10));
        else
            usleep(10000);
    }
}

void TChildProcess::Kill()
{
    // Tests FKilled rather than FExited: when the child has ended by itself, programs it started
    // may still run in its group.
    if (FPid > 0 && !FKilled) {
        // The whole group: a script's own children (an engine it drives) end with it.
        kill(-FPid, SIGKILL);
        FKilled = true;
        if (!FExited) {
            int status = 0;
            // SIGKILL cannot be caught, so this wait has no deadline; it is repeated only when a
            // signal interrupts it.
            while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) { }
            FExited = true;
            FStatus = status;
        }
    }
    // FBuffer and FErrorText are kept, so ReadLine still returns lines read before the kill.
    CloseAll();
}

void TChildProcess::CloseAll()
{
    CloseEnd(FInput);
    CloseEnd(FOutput);
    CloseEnd(FErrors);
}

std::string TChildProcess::ExitDescription() const
{
    // Goes by the recorded status: a child that has ended counts as running until WaitForExit or
    // Kill reaps it.
    if (FPid <= 0 || !FExited)
        return "is still running";
    if (WIFEXITED(FStatus))
        return "exited with code " + std::to_string(WEXITSTATUS(FStatus));
    if (WIFSIGNALED(FStatus)) {
        const int signal = WTERMSIG(FStatus);
        const char* name = strsignal(signal);
        return "was killed by signal " + std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : "");
    }
    return "ended";
}
}  // namespace app
