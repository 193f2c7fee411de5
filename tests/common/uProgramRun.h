#pragma once

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace app::test {
// Runs the built program as a GUI or a shell user would: arguments, standard input, and its
// settings folders pointed at a temporary home of the test's own.
struct TProgramResult {
    int         ExitCode = -1;
    std::string Output;
    std::string Errors;
};

class TProgramHome {
public:
    TProgramHome();
    ~TProgramHome();
    const std::string& Folder() const { return FFolder; }
    std::string        LocalIni() const { return FFolder + "/state/VySoft/Marrow/Marrow.ini"; }
    std::string        MainIni() const { return FFolder + "/config/VySoft/Marrow/Marrow.ini"; }
    std::string        LogFile() const { return FFolder + "/state/VySoft/Marrow/Log/Marrow.log"; }
    std::string        WriteFile(const std::string& AName, const std::string& AText) const;
    // A file-size limit for the programs started from now on (as `prlimit --fsize` sets one);
    // RLIM_INFINITY for none.
    void               SetFileSizeLimit(rlim_t AValue) { FFileSizeLimit = AValue; }

    // Feeds AInput and closes standard input, then waits for the end.
    TProgramResult Run(const std::vector<std::string>& AArguments, const std::string& AInput) const;
    // Keeps standard input open, sends ASignal after the program has answered AInput, then
    // waits for the end.
    TProgramResult RunAndSignal(const std::string& AInput, int ASignal) const;

private:
    std::string FFolder;
    rlim_t      FFileSizeLimit = RLIM_INFINITY;
};

// The program with standard input kept open: a test sends a line, waits for its answer and
// sends the next (a perft run answers in the background, and the end of input would end it).
// Standard error goes into Output too, in the order written. A program still running when the
// session goes is killed.
class TProgramSession {
public:
    explicit TProgramSession(const TProgramHome& AHome, const std::vector<std::string>& AArguments = {});
    TProgramSession(const TProgramSession&)            = delete;
    TProgramSession& operator=(const TProgramSession&) = delete;
    ~TProgramSession();

    void Send(const std::string& ALine);
    // Sends the program ASignal (a GUI ending an engine that no longer reads).
    void Signal(int ASignal);
    // Reads until ACount lines of the output begin with ALine; false at the end of the output or
    // when the program takes too long.
    bool WaitFor(const std::string& ALine, std::size_t ACount = 1);
    // Closes standard input, then collects the rest of the output and the exit code.
    TProgramResult Finish();

private:
    pid_t          FPid    = -1;
    int            FInput  = -1;
    int            FOutput = -1;
    TProgramResult FResult;
};

std::string ProgramPath();
std::string ReadFile(const std::string& AFileName);
}  // namespace app::test
