/*
 * Adds a help switch to the base argument list and prints the argument table after parsing.
 */
#include "shell/uDefaultArguments.h"

#include "console/uOutputInfo.h"

namespace app {
TDefaultArguments::TDefaultArguments()
{
    FHelpArgument.SetShortcut("h");
    FHelpArgument.SetDescription("Display this help.");
    Add(&FHelpArgument);
}

void TDefaultArguments::Parse(const std::string& ACommandLine)
{
    TArguments::Parse(ACommandLine);
    // Without a required argument, an empty command line prints no table.
    const bool nothingGiven = ExistsCount() == 0 && RequiredArgumentCount() > 0;
    if ((FHelpArgument.Exists() || nothingGiven) && CommonOutput != nullptr)
        WriteToCommonOutput();
}
}  // namespace app
