#pragma once

#include "shell/uArguments.h"
#include "shell/uCommonApplication.h"

namespace app {
// Adds the "minimized" switch. Without a window to minimise it is accepted and does nothing.
class TUIApplication : public TCommonApplication {
protected:
    void AddArguments() override;

    TSwitchArgument FMinimizedArgument;
};
}  // namespace app
