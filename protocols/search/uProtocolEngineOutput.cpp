/*
 * Sends protocol text to standard output under a lock held for the whole write bracket. A console
 * gets each piece at once in its colour, while redirected output gets uncoloured lines, joined
 * from the pieces of Write and ended by WriteLine. The same text also goes to the base class for
 * the log.
 */
#include "protocols/search/uProtocolEngineOutput.h"

#include "console/uConsole.h"

namespace app {
void TProtocolEngineOutput::StartWrite()
{
    inherited::StartWrite();
    FCriticalSection.lock();
}

void TProtocolEngineOutput::StopWrite()
{
    // The lock is released also when the log or the flush fails.
    std::unique_lock<std::recursive_mutex> lock(FCriticalSection, std::adopt_lock);
    // Runs before the lock is released, because the base class empties a buffer that both writing
    // threads use.
    inherited::StopWrite();
    if (TConsole::IsRedirected())
        TConsole::Flush();
}

void TProtocolEngineOutput::Write(const std::string& AText, TTextType ATextType)
{
    inherited::Write(AText, ATextType);
    if (AText.empty())
        return;
    // Held back until the line ends: "info depth " and then "12" go out as one line.
    if (TConsole::IsRedirected())
        FText += AText;
    else
        TConsole::Write(AText, TextTypeColor(ATextType));
}

void TProtocolEngineOutput::WriteLine(const std::string& AText, TTextType ATextType)
{
    inherited::WriteLine(AText, ATextType);
    if (TConsole::IsRedirected()) {
        TConsole::WriteLine(FText + AText);
        FText.clear();
    } else {
        TConsole::WriteLine(AText, TextTypeColor(ATextType));
    }
}

std::uint16_t TProtocolEngineOutput::TextTypeColor(TTextType ATextType)
{
    const TConsoleDarkTheme& theme      = ConsoleTheme();
    const TConsoleColor      background = theme.DefaultBackgroundColor();
    switch (ATextType) {
    case ccDebug:
        return theme.GetColorForMessageLevel(mlDebug);
    case ccError:
        return theme.GetColorForMessageLevel(mlError);
    case ccInfo:
        return theme.GetColorForMessageLevel(mlInformation);
    case ccKeyword:
        return theme.GetColor(ccAqua, background);
    case ccValue:
        return theme.GetColor(ccYellow, background);
    case ccFalseValue:
        return theme.GetColor(ccLightRed, background);
    case ccTrueValue:
        return theme.GetColor(ccLightGreen, background);
    }
    return theme.DefaultColor();
}
}  // namespace app
