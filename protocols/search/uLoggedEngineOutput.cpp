/*
 * Gathers the text of one write bracket and logs it as a single entry when the bracket closes.
 */
#include "protocols/search/uLoggedEngineOutput.h"

#include "support/uLog.h"
#include "support/uTextUtilities.h"

namespace app {
void TLoggedEngineOutput::StopWrite()
{
    if (MainLogDebug())
        MainLogAdd(cOutputLogPrefix + FText, mlDebug);
    // Cleared even with debug off, so old text cannot slip into a later entry.
    FText.clear();
}

void TLoggedEngineOutput::Write(const std::string& AText, TTextType)
{
    if (MainLogDebug())
        FText += AText;
}

void TLoggedEngineOutput::WriteLine(const std::string& AText, TTextType)
{
    if (MainLogDebug()) {
        FText += AText;
        FText += '\n';
    }
}
}  // namespace app
