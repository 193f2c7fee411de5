/*
 * Prints messages as single lines, each coloured by its kind, through one shared helper.
 */
#include "protocols/search/uNoProtocolEngineOutput.h"

namespace app {
void TNoProtocolEngineOutput::TellGUIInfo(const std::string& AMessage)
{
    WriteMessage(AMessage, ccInfo);
}

void TNoProtocolEngineOutput::TellGUIError(const std::string& AMessage)
{
    WriteMessage(AMessage, ccError);
}

void TNoProtocolEngineOutput::TellGUIDebug(const std::string& AMessage)
{
    WriteMessage(AMessage, ccDebug);
}

void TNoProtocolEngineOutput::WriteMessage(const std::string& AMessage, TTextType ATextType)
{
    // The inherited log buffer and pending line are shared between threads, so the write needs a
    // bracket.
    TWriteBracket bracket(*this);
    WriteLine(AMessage, ATextType);
}
}  // namespace app
