// marrow-perft FILE…: checks perft suites; exits non-zero on any mismatch or unreadable line.

#include <iostream>
#include <string>
#include <vector>

#include "perft/uPerftSuite.h"
#include "support/uErrors.h"

int main(int argc, char* argv[])
{
    app::TPerftSuite         suite(std::cout);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--max-depth" || argument == "--variant") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--variant") {
                suite.SetVariant(value);
                continue;
            }
            try {
                suite.SetMaxDepth(static_cast<int>(app::StrToInt64(value)));
            } catch (const app::EError& error) {
                std::cerr << error.what() << std::endl;
                return 2;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            files.clear();
            break;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        std::cerr << "usage: marrow-perft [--max-depth N] [--variant NAME] FILE..." << std::endl;
        return 2;
    }
    for (const std::string& file : files)
        suite.RunFile(file);
    std::cout << suite.Summary() << std::endl;
    return suite.Failed() == 0 ? 0 : 1;
}
