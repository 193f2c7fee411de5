#pragma once

#include <csignal>
#include <string>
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

    // Feeds AInput and closes standard input, then waits for the end.
    TProgramResult Run(const std::vector<std::string>& AArguments, const std::string& AInput) const;
    // Keeps standard input open, sends ASignal after the program has answered AInput, then
    // waits for the end.
    TProgramResult RunAndSignal(const std::string& AInput, int ASignal) const;

private:
    std::string FFolder;
};

std::string ProgramPath();
std::string ReadFile(const std::string& AFileName);
}  // namespace app::test
