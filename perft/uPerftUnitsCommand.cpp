/*
 * Parses the command line of split, count and merge, opens their streams and hands the work to
 * SplitPerft, CountPerftUnits or MergePerftUnits. RunPerftUnitsCommand picks the command, whose
 * function reads all its arguments before any unit is processed. A bad option or file travels as
 * an exception up to RunPerftUnitsCommand, which turns it into a message and exit code 2, while
 * code 1 for a failed count is an ordinary return value.
 */
#include "perft/uPerftUnitsCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "game/uHashKeySeed.h"
#include "perft/uPerftSuite.h"
#include "perft/uPerftUnitMerge.h"
#include "perft/uPerftUnits.h"
#include "support/uOperatingSystem.h"

namespace app {
const char* const cPerftUnitsUsage =
    "       marrow-perft split --depth D --at K [--variant NAME] [POSITION] > UNITS\n"
    "       marrow-perft count [--threads N] [--hash MiB] [--key-seed S] < UNITS > RESULTS\n"
    "       marrow-perft merge UNITS RESULTS...   (a RESULTS of '-' reads standard input)\n"
    "  split    the unique positions K plies down, each once with its paths per root move\n"
    "  count    one line '<id> <count>' per unit, as each finishes; --threads 1 by default,\n"
    "           --key-seed S counts with another set of hash keys (a verification run)\n"
    "  merge    checks every unit has one result (or agreeing ones), prints the divide and\n"
    "           the total in 128 bits";

namespace {
// The option's value; raises for a missing one.
const std::string& OptionValue(const std::vector<std::string>& AArguments, std::size_t& AIndex)
{
    if (AIndex + 1 >= AArguments.size())
        throw EArgumentException("Option " + AArguments[AIndex] + " needs a value.");
    // Leaves the caller's index on the value, so the loop's own increment steps past it: with
    // "--depth" at 1 and "7" at 2, parsing goes on at 3.
    return AArguments[++AIndex];
}

std::int64_t NumberOption(const std::vector<std::string>& AArguments, std::size_t& AIndex)
{
    // Taken before OptionValue moves the index, since the message below must name the option and
    // not its value.
    const std::string  option = AArguments[AIndex];
    const std::string& value  = OptionValue(AArguments, AIndex);
    // OptionValue stays outside the try: its message already names the option and must not get the
    // prefix as well.
    try {
        return StrToInt64(value);
    } catch (const EError& error) {
        throw EArgumentException("Option " + option + ": " + error.what());
    }
}

int Split(const std::vector<std::string>& AArguments)
{
    TPerftSplit split;
    std::string position;
    for (std::size_t i = 1; i < AArguments.size(); ++i) {
        const std::string& argument = AArguments[i];
        if (argument == "--depth")
            split.Depth = NumberOption(AArguments, i);
        else if (argument == "--at")
            split.At = NumberOption(AArguments, i);
        else if (argument == "--variant")
            split.Variant = OptionValue(AArguments, i);
        else if (argument.rfind("--", 0) == 0)
            throw EArgumentException("Unknown option " + argument + ".");
        else
            position += (position.empty() ? "" : " ") + argument;
    }
    // Words that are no option were joined with single blanks, so a position string needs no
    // quotes. Without such words the default "startpos" stays.
    if (!position.empty())
        split.Position = position;
    TPerftProgress progress(StandardErrorIsTerminal());
    SplitPerft(split, std::cout, progress);
    return 0;
}

int Count(const std::vector<std::string>& AArguments)
{
    TPerftSuite suite(std::cerr);
    suite.SetThreads(1);
    bool hashGiven = false;
    bool seedGiven = false;
    for (std::size_t i = 1; i < AArguments.size(); ++i) {
        const std::string argument = AArguments[i];
        if (argument != "--threads" && argument != "--hash" && argument != "--key-seed")
            throw EArgumentException("Unknown argument " + argument + ".");
        const std::int64_t value = NumberOption(AArguments, i);
        try {
            if (argument == "--threads")
                suite.SetThreads(value);
            else if (argument == "--hash")
                suite.SetHashInMB(value);
            else if (argument == "--key-seed") {
                // Checked before the cast, which would turn -1 into the seed 2^64 - 1 without an
                // error.
                if (value < 0)
                    throw EArgumentOutOfRangeException("Key seed " + std::to_string(value) + " is negative.");
                SetHashKeySeed(static_cast<std::uint64_t>(value));
            }
        } catch (const EArgumentOutOfRangeException& error) {
            throw EArgumentException("Option " + argument + ": " + error.what());
        }
        // Only remembered here and judged after the loop, because a later option can still change
        // the thread count: "--hash 64 --threads 0" is refused just like "--threads 0 --hash 64".
        hashGiven = hashGiven || argument == "--hash";
        seedGiven = seedGiven || argument == "--key-seed";
    }
    // Without threads nothing is hashed: the option would silently mean nothing.
    if ((hashGiven || seedGiven) && suite.Threads() == 0)
        throw EArgumentException(std::string("Option ") + (hashGiven ? "--hash" : "--key-seed") +
                                 ": only the threaded count (--threads 1 or more) uses a table.");
    // Has to precede the first input or output on the standard streams to take effect reliably; it
    // spares the unit lines the detour through C stdio.
    std::ios::sync_with_stdio(false);
    TPerftProgress progress(StandardErrorIsTerminal());
    return CountPerftUnits(suite, std::cin, std::cout, std::cerr, progress, StandardInputFileSize()) == 0 ? 0 : 1;
}

// The result points to a stream that AFiles owns, so AFiles must outlive it. The unique_ptr keeps
// each stream at its address while the vector grows.
TPerftMergeInput OpenInput(const std::string& AName, std::vector<std::unique_ptr<std::ifstream>>& AFiles)
{
    if (AName == "-")
        return {"standard input", &std::cin, StandardInputFileSize()};
    // Opening a directory can succeed on Linux and fail only on reading, hence the test
    // beforehand. A name that does not exist passes it and is refused by the open below.
    std::error_code error;
    if (std::filesystem::is_directory(AName, error))
        throw EPerftUnitsInput("File " + AName + " is a directory.");
    AFiles.push_back(std::make_unique<std::ifstream>(AName, std::ios::binary));
    if (!*AFiles.back())
        throw EPerftUnitsInput("File " + AName + " cannot be read.");
    // A size that cannot be taken, as for a pipe, is no error but becomes -1.
    const std::uintmax_t size = std::filesystem::file_size(AName, error);
    return {AName, AFiles.back().get(), error ? -1 : static_cast<std::int64_t>(size)};
}

int Merge(const std::vector<std::string>& AArguments)
{
    if (AArguments.size() < 3)
        throw EArgumentException("merge needs the unit file and at least one result file.");
    // Declared before the inputs and alive until MergePerftUnits returns, as they point into it.
    std::vector<std::unique_ptr<std::ifstream>> files;
    const TPerftMergeInput                      units = OpenInput(AArguments[1], files);
    std::vector<TPerftMergeInput>               results;
    for (std::size_t i = 2; i < AArguments.size(); ++i)
        results.push_back(OpenInput(AArguments[i], files));
    TPerftProgress progress(StandardErrorIsTerminal());
    return MergePerftUnits(units, results, std::cout, std::cerr, progress);
}
}  // namespace

bool IsPerftUnitsCommand(const std::string& AArgument)
{
    return AArgument == "split" || AArgument == "count" || AArgument == "merge";
}

int RunPerftUnitsCommand(const std::vector<std::string>& AArguments)
{
    try {
        if (AArguments[0] == "split")
            return Split(AArguments);
        if (AArguments[0] == "count")
            return Count(AArguments);
        // Takes any other name for merge, so callers ask IsPerftUnitsCommand first, and a new
        // command needs a branch here too.
        return Merge(AArguments);
    } catch (const EError& error) {
        // Pushes out the results written so far before the message appears.
        std::cout.flush();
        std::cerr << error.what() << std::endl;
        return 2;
    }
}
}  // namespace app
