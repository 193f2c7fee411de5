/*
 * Extends the inherited argument list with one switch that is a member of the application.
 */
#include "shell/uUIApplication.h"

namespace app {
void TUIApplication::AddArguments()
{
    TCommonApplication::AddArguments();
    FMinimizedArgument.SetShortcut("minimized");
    FMinimizedArgument.SetDescription("Minimizes application");
    FArguments->Add(&FMinimizedArgument);
}
}  // namespace app
