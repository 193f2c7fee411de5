#pragma once

#include <string>
#include <vector>

namespace app {
// The process command line as one text, program path first. The system hands the arguments
// over already split, so the entry stores them and they are joined back with quotes where a
// word needs them; the command-line parser then reads them as it would read a typed line.
class TStartState {
public:
    static void        SetArguments(int AArgc, const char* const* AArgv);
    static std::string CommandLine();
    // The program path: the first word of the command line.
    static std::string ProgramFile();
    // The arguments after the program path, as the system handed them over.
    static std::vector<std::string> Arguments();
    // Quotes one argument so that the command-line parser reads it back unchanged.
    static std::string QuoteArgument(const std::string& AArgument, bool AIsProgram);
};
}  // namespace app
