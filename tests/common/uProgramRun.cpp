/*
 * Starts the built program as a child process with pipes on its standard streams and turns what it
 * writes and how it ends into a TProgramResult. Spawn prepares pipes, arguments and environment,
 * Collect reads until a condition holds, the streams close or 30 seconds pass, and Wait reaps the
 * process. Run and RunAndSignal take one child through all three steps. A session keeps the
 * process id, pipe ends and collected text in its fields between calls and lends them to the same
 * helpers through a temporary TChild.
 */
#include "tests/common/uProgramRun.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace app::test {
namespace {
// Closes neither end by itself: Spawn closes the child's ends and hands the others on in TChild.
// O_CLOEXEC keeps the raw ends out of the started program, which gets just the dup2 copies;
// holding a write end of its own input, it would never see that input end.
struct TPipe {
    int Read = -1, Write = -1;
    TPipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        Read  = ends[0];
        Write = ends[1];
    }
};

// A stuck program must fail the test, not hang the suite.
constexpr auto cDeadline = std::chrono::seconds(30);

// This process's side of a running program. -1 marks a stream that is missing or closed; Collect
// writes it back when a stream ends.
struct TChild {
    pid_t Pid = -1;
    int   Input = -1, Output = -1, Errors = -1;
};

// AMergeErrors: standard error goes to the output pipe; Errors stays closed. The program starts
// with every signal's default action (SIGXFSZ ends it unless it says otherwise) and with
// AFileSizeLimit, which the child takes over from this process at the spawn.
TChild Spawn(const std::string& AHome, const std::vector<std::string>& AArguments, bool AMergeErrors = false,
             rlim_t AFileSizeLimit = RLIM_INFINITY)
{
    TPipe input, output, errors;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.Read, 0);
    posix_spawn_file_actions_adddup2(&actions, output.Write, 1);
    posix_spawn_file_actions_adddup2(&actions, AMergeErrors ? output.Write : errors.Write, 2);

    // argv and envp hold pointers into the strings of these vectors, so each vector must be
    // complete before the first data() is taken.
    std::vector<std::string> arguments {ProgramPath()};
    arguments.insert(arguments.end(), AArguments.begin(), AArguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    // Inherited values of the names set below are dropped, so that each of them occurs once. rfind
    // with position 0 tests just the start of an entry.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // No desktop either: a run never opens a window on the developer's screen.
        if (text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("XDG_STATE_HOME=", 0) != 0
            && text.rfind("LoggingLevel=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0
            && text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("XDG_CONFIG_HOME=" + AHome + "/config");
    environment.push_back("XDG_STATE_HOME=" + AHome + "/state");
    environment.push_back("LoggingLevel=debug");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    TChild child;
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    if (AFileSizeLimit != RLIM_INFINITY) {
        rlimit limited = old;
        // Only the soft limit is lowered; the untouched hard limit lets setrlimit raise it again
        // after the spawn.
        limited.rlim_cur = AFileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);  // this process writes no file until it is restored
    }
    const int failed = posix_spawn(&child.Pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    if (AFileSizeLimit != RLIM_INFINITY)
        setrlimit(RLIMIT_FSIZE, &old);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process holds a write end too, reading the
    // output never reaches its end.
    close(input.Read);
    close(output.Write);
    close(errors.Write);
    if (AMergeErrors)
        close(errors.Read);
    if (failed != 0)
        throw std::runtime_error("cannot start " + ProgramPath());
    child.Input  = input.Write;
    child.Output = output.Read;
    child.Errors = AMergeErrors ? -1 : errors.Read;
    return child;
}

// Collects both output streams until the program closes them or the deadline passes; returns
// true as soon as AUntil (when given) holds for the output.
bool Collect(TChild& AChild, TProgramResult& AResult,
             const std::function<bool(const std::string&)>& AUntil = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + cDeadline;
    while (AChild.Output >= 0 || AChild.Errors >= 0) {
        if (AUntil && AUntil(AResult.Output))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // poll skips a negative descriptor and sets its revents to 0, so a closed stream needs no
        // special case. The 100 ms limit brings a silent program back to the deadline check.
        pollfd fds[2] = {{AChild.Output, POLLIN, 0}, {AChild.Errors, POLLIN, 0}};
        if (poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? AChild.Output : AChild.Errors;
            if (fd < 0 || fds[i].revents == 0)
                continue;
            char          buffer[4096];
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? AResult.Output : AResult.Errors).append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    // Also reached when both streams were closed before the call: text collected earlier can still
    // meet the condition.
    return AUntil ? AUntil(AResult.Output) : true;
}

// Returns the exit code, -1 when a signal ended the program and -2 when it was killed at the
// deadline: exit(3) gives 3, death by SIGTERM -1. WNOHANG keeps the deadline in force; the second
// waitpid reaps the killed process.
int Wait(TChild& AChild)
{
    const auto deadline = std::chrono::steady_clock::now() + cDeadline;
    int        status   = 0;
    while (waitpid(AChild.Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(AChild.Pid, SIGKILL);
            waitpid(AChild.Pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

std::string ProgramPath() { return std::string(MARROW_BINARY_DIR) + "/marrow"; }

// Returns the bytes unchanged, carriage returns included. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string ReadFile(const std::string& AFileName)
{
    std::ifstream     file(AFileName, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TProgramHome::TProgramHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "marrow-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    FFolder = pattern;
}

TProgramHome::~TProgramHome()
{
    // The overload with an error code reports a failed removal without throwing, which would end
    // the test process from inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

std::string TProgramHome::WriteFile(const std::string& AName, const std::string& AText) const
{
    const std::string fileName = FFolder + "/" + AName;
    std::ofstream(fileName, std::ios::binary) << AText;
    return fileName;
}

TProgramResult TProgramHome::Run(const std::vector<std::string>& AArguments, const std::string& AInput) const
{
    TChild child = Spawn(FFolder, AArguments, false, FFileSizeLimit);
    // Small inputs fit the pipe buffer, so writing first cannot block on a full output pipe.
    if (!AInput.empty() && write(child.Input, AInput.data(), AInput.size()) < 0 && errno != EPIPE)
        throw std::runtime_error("write");
    // Must come before Collect: a program that reads to the end of its input would otherwise run
    // on until the deadline.
    close(child.Input);
    TProgramResult result;
    Collect(child, result);
    result.ExitCode = Wait(child);
    return result;
}

TProgramResult TProgramHome::RunAndSignal(const std::string& AInput, int ASignal) const
{
    TChild child = Spawn(FFolder, {});
    if (write(child.Input, AInput.data(), AInput.size()) < 0)
        throw std::runtime_error("write");
    TProgramResult result;
    // The state command's answer shows that the reader is idle in its next read.
    Collect(child, result, [](const std::string& AOutput) { return AOutput.find("Run Count=") != std::string::npos; });
    kill(child.Pid, ASignal);
    Collect(child, result);
    result.ExitCode = Wait(child);
    // Input stays open until the program is reaped, so that the signal ends it and not the end of
    // input.
    close(child.Input);
    return result;
}

TProgramSession::TProgramSession(const TProgramHome& AHome, const std::vector<std::string>& AArguments)
{
    TChild child = Spawn(AHome.Folder(), AArguments, true);
    FPid         = child.Pid;
    FInput       = child.Input;
    FOutput      = child.Output;
}

TProgramSession::~TProgramSession()
{
    if (FInput >= 0)
        close(FInput);
    if (FOutput >= 0)
        close(FOutput);
    if (FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

void TProgramSession::Send(const std::string& ALine)
{
    const std::string text = ALine + "\n";
    if (write(FInput, text.data(), text.size()) < 0)
        throw std::runtime_error("write");
}

void TProgramSession::Signal(int ASignal)
{
    if (FPid > 0)
        kill(FPid, ASignal);
}

// Counts over all output since the session began, not since the last call: to wait for a second
// "ok", pass 2. With ALine "ok" and the output "info\nok 1" the loop looks at positions 0 and 5
// and counts 1; the last line counts without a line break.
bool TProgramSession::WaitFor(const std::string& ALine, std::size_t ACount)
{
    TChild child;
    child.Output = FOutput;
    const bool found = Collect(child, FResult, [&](const std::string& AOutput) {
        std::size_t count = 0;
        for (std::size_t at = 0; at < AOutput.size();) {
            count += AOutput.compare(at, ALine.size(), ALine) == 0;
            const std::size_t end = AOutput.find('\n', at);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return count >= ACount;
    });
    FOutput = child.Output;  // -1 once the program closed it
    return found;
}

TProgramResult TProgramSession::Finish()
{
    close(FInput);
    FInput = -1;
    TChild child;
    child.Pid    = FPid;
    child.Output = FOutput;
    Collect(child, FResult);
    FOutput         = child.Output;
    FResult.ExitCode = Wait(child);
    // Once reaped, the id may go to another process, so the destructor must not signal it.
    FPid            = -1;
    return FResult;
}
}  // namespace app::test
