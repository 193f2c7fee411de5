/*
 * Forwards the program's general messages to the engine output, which words them for the protocol
 * in use. The severity picks the error, debug or information channel, and a table goes out line by
 * line. Confirmations are shown as information and answered at once with the declining value, so
 * the caller is not kept waiting.
 */
#include "protocols/search/uEngineOutputInfo.h"

#include "console/uTextTable.h"
#include "protocols/search/uEngineOutput.h"

namespace app {
void TEngineOutputInfo::AddCaption(const std::string& ACaption) { FOutput.TellGUIInfo(ACaption); }

void TEngineOutputInfo::AddMessage(const std::string& AMessage, TMessageLevel AMessageLevel)
{
    switch (AMessageLevel) {
    case mlError:
    case mlFatalError:
        FOutput.TellGUIError(AMessage);
        break;
    case mlDebug:
        FOutput.TellGUIDebug(AMessage);
        break;
    // The output has no warning channel, so the level travels as a prefix in the text.
    case mlWarning:
        FOutput.TellGUIInfo(std::string(MessageLevelPrefix(mlWarning)) + ": " + AMessage);
        break;
    default:
        FOutput.TellGUIInfo(AMessage);
        break;
    }
}

void TEngineOutputInfo::AddTable(const TTable& ATable)
{
    for (const std::string& line : TableTextLines(ATable))
        FOutput.TellGUIInfo(line);
}

TDlgBtn TEngineOutputInfo::Confirmation(const std::string& AMessage, TDlgButtons)
{
    FOutput.TellGUIInfo(AMessage);
    return mbCancel;
}

bool TEngineOutputInfo::ConfirmationYesNo(const std::string& AMessage)
{
    FOutput.TellGUIInfo(AMessage);
    return false;
}

bool TEngineOutputInfo::ConfirmationRetryIgnore(const std::string& AMessage)
{
    FOutput.TellGUIInfo(AMessage);
    return false;
}
}  // namespace app
