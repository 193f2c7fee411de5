#pragma once

#include "shell/uArguments.h"

namespace app {
// The arguments every application has: the switch "h", which shows the argument table.
class TDefaultArguments : public TArguments {
public:
    TDefaultArguments();

    using TArguments::Parse;
    // Parses, then writes the argument table when help is asked for (or when nothing was given
    // although an argument is required); the program then goes on normally.
    void Parse(const std::string& ACommandLine) override;

    TSwitchArgument& HelpArgunment() { return FHelpArgument; }

private:
    TSwitchArgument FHelpArgument;
};
}  // namespace app
