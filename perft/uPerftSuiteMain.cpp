// marrow-perft FILE…: checks perft suites; exits 1 on any mismatch or unreadable line, 2 on a
// bad command line (an option refused, a file that is not a regular file or holds no line).

#include <iostream>
#include <string>
#include <vector>

#include <malloc.h>

#include "perft/uPerftSuite.h"
#include "perft/uPerftUnitsCommand.h"
#include "support/uErrors.h"

namespace {
constexpr const char* cUsage =
    "usage: marrow-perft [--max-depth N] [--variant NAME] [--threads N] [--hash MiB] FILE...\n"
    "  --threads N  count with the threaded calculator, N workers per root move (1..512);\n"
    "               0, the default, counts with the plain recursive perft\n"
    "  --hash MiB   size of the threaded calculator's table, shared by the whole run (default 64)";

// Applies one option with a value; raises EError for a value the suite refuses.
void SetOption(app::TPerftSuite& ASuite, const std::string& AOption, const std::string& AValue)
{
    if (AOption == "--variant")
        ASuite.SetVariant(AValue);
    else if (AOption == "--max-depth")
        ASuite.SetMaxDepth(app::StrToInt64(AValue));
    else if (AOption == "--threads")
        ASuite.SetThreads(app::StrToInt64(AValue));
    else
        ASuite.SetHashInMB(app::StrToInt64(AValue));
}
}  // namespace

int main(int argc, char* argv[])
{
    // Each threaded count makes its move generators anew, their 128 KiB stacks included: kept
    // in the heap and not given back, that memory serves the next line without the system
    // zeroing fresh pages for it (a suite of small lines ran four times faster).
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (argc > 1 && app::IsPerftUnitsCommand(argv[1]))
        return app::RunPerftUnitsCommand(std::vector<std::string>(argv + 1, argv + argc));
    app::TPerftSuite         suite(std::cout);
    std::vector<std::string> files;
    bool                     hashGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--max-depth" || argument == "--variant" || argument == "--threads" ||
             argument == "--hash") && i + 1 < argc) {
            try {
                SetOption(suite, argument, argv[++i]);
            } catch (const app::EError& error) {
                std::cerr << "Option " << argument << ": " << error.what() << std::endl;
                return 2;
            }
            hashGiven = hashGiven || argument == "--hash";
        } else if (!argument.empty() && argument[0] == '-') {
            files.clear();
            break;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        std::cerr << cUsage << '\n' << app::cPerftUnitsUsage << std::endl;
        return 2;
    }
    // The plain perft has no table: a size given for it would silently mean nothing.
    if (hashGiven && suite.Threads() == 0) {
        std::cerr << "Option --hash: only the threaded count (--threads 1 or more) uses a table." << std::endl;
        return 2;
    }
    // A file that checks nothing is a mistake on the command line, not a passed suite; all
    // are checked before any count starts.
    try {
        for (const std::string& file : files)
            app::TPerftSuite::CheckFile(file);
    } catch (const app::EError& error) {
        std::cerr << error.what() << std::endl;
        return 2;
    }
    for (const std::string& file : files) {
        const int failedBefore = suite.Failed();
        if (suite.RunFile(file) == 0 && suite.Failed() == failedBefore) {
            std::cerr << "File " << file << " holds no perft line." << std::endl;
            return 2;
        }
    }
    std::cout << suite.Summary() << std::endl;
    return suite.Failed() == 0 ? 0 : 1;
}
