/*
 * Sends the program's messages to the main log and to the message output. The functions for
 * information, warnings and errors funnel through ShowMessageF into ShowMessage, which logs first
 * and then tests CommonOutput on every call, as the pointer may be set or cleared between calls.
 * The Ask functions log their text as well and hand back the user's answer. Two constants exist
 * only for their initialisers, which register ShowOnStandardError and AskIORetry with the support
 * library during static initialisation.
 */
#include "console/uMsg.h"

#include <cstring>

#include "console/uConsole.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uQIniFile.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
void Log(const std::string& AText, TMessageLevel AMessageLevel)
{
    if (MainLogIsLoggerFor(AMessageLevel))
        MainLogAdd(AText, AMessageLevel);
}

void AppendMessages(const std::exception& AException, std::string& AText)
{
    // The line feed follows every message, the last included, so the recursion need not know its
    // depth; ShowException cuts the final one.
    AText.append(AException.what()).append("\n");
    try {
        // Does nothing when no exception is nested, which ends the recursion.
        std::rethrow_if_nested(AException);
    } catch (const std::exception& inner) {
        AppendMessages(inner, AText);
    } catch (...) {
        // An inner object that is no std::exception carries no message.
    }
}

// Wherever the messages are linked, the settings files' problems reach the user on standard
// error: they arise at start-up, before a protocol is chosen, and at the end.
[[maybe_unused]] const bool cIniErrorsShown = (SetIniErrorReport(&ShowOnStandardError), true);
// And a failed system call on a file asks the person at the console whether to retry.
[[maybe_unused]] const bool cIORetryAsked = (SetIORetryQuestion(&AskIORetry), true);
}  // namespace

void ShowMessage(TMessageLevel AMessageLevel, const std::string& AText)
{
    Log(AText, AMessageLevel);
    if (CommonOutput != nullptr)
        CommonOutput->AddMessage(AText, AMessageLevel);
}

void ShowMessageF(TMessageLevel AMessageLevel, const std::string& AFormat,
                  const std::vector<std::string>& AArguments)
{
    // Without arguments the text is no format: a "%1" that happens to stand in a path or system
    // message stays as it is.
    ShowMessage(AMessageLevel, AArguments.empty() ? AFormat : FormatPlaceholders(AFormat, AArguments));
}

void ShowInformation(const std::string& AText)
{
    ShowMessageF(mlInformation, AText, {});
}

void ShowInformation(const std::string& AFormat, const std::vector<std::string>& AArguments)
{
    ShowMessageF(mlInformation, AFormat, AArguments);
}

void ShowWarning(const std::string& AText)
{
    ShowMessageF(mlWarning, AText, {});
}

void ShowWarning(const std::string& AFormat, const std::vector<std::string>& AArguments)
{
    ShowMessageF(mlWarning, AFormat, AArguments);
}

void ShowError(const std::string& AText)
{
    ShowMessageF(mlError, AText, {});
}

void ShowError(const std::string& AFormat, const std::vector<std::string>& AArguments)
{
    ShowMessageF(mlError, AFormat, AArguments);
}

void ShowOnStandardError(TMessageLevel AMessageLevel, const std::string& AText)
{
    Log(AText, AMessageLevel);
    const std::string_view prefix = MessageLevelPrefix(AMessageLevel);
    // Bypasses CommonOutput, so it works before one is set.
    TConsole::WriteErrorLine(prefix.empty() ? AText : std::string(prefix) + ": " + AText);
}

void ShowException(const std::exception& AException)
{
    // Only the outermost exception is tested; an EAbort nested in another error is still listed.
    if (dynamic_cast<const EAbort*>(&AException) != nullptr)
        return;
    std::string text;
    AppendMessages(AException, text);
    // The text cannot be empty here, as AppendMessages adds at least one line feed.
    text.pop_back();
    ShowMessage(mlFatalError, text);
}

std::string SystemErrorText(int AErrorCode)
{
    return IOErrorText(AErrorCode);
}

void ShowSystemError(int AErrorCode)
{
    if (AErrorCode != 0)
        ShowError(SystemErrorText(AErrorCode));
}

void ShowIOError(const std::string& APath, int AErrorCode)
{
    const std::string text = SystemErrorText(AErrorCode) + ": " + APath;
    Log(text, mlError);
    if (CommonOutput != nullptr)
        CommonOutput->AddError("I/O: " + text);
}

bool AskRetry(const std::string& AText)
{
    Log(AText, mlError);
    if (CommonOutput == nullptr)
        return false;
    // The question itself is just "Retry?", so the error has to be shown before it.
    CommonOutput->AddError(AText);
    return CommonOutput->ConfirmationRetryIgnore("Retry?");
}

bool AskIORetry(const std::string& APath, int AErrorCode)
{
    return AskRetry(SystemErrorText(AErrorCode) + ": " + APath);
}

TDlgBtn AskConfirmation(const std::string& AText, TDlgButtons AButtons)
{
    // Only the question is logged, not the answer.
    Log(AText, mlConfirmation);
    if (CommonOutput == nullptr)
        return mbCancel;
    return CommonOutput->Confirmation(AText, AButtons);
}
}  // namespace app
