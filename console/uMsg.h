#pragma once

// User-visible messages of the support library and the application. Each function writes to
// the main log first (when the log takes the level) and then, when CommonOutput is set, to the
// message output. Safe to call before and after the application's lifetime: without a log
// or an output the respective half does nothing.

#include <exception>
#include <string>
#include <vector>

#include "console/uOutputInfo.h"
#include "support/uMessageLevel.h"

namespace app {
void ShowMessage(TMessageLevel AMessageLevel, const std::string& AText);
// Every "%1", "%2" … of the format is replaced by that argument in single quotes.
void ShowMessageF(TMessageLevel AMessageLevel, const std::string& AFormat,
                  const std::vector<std::string>& AArguments);

void ShowInformation(const std::string& AText);
void ShowInformation(const std::string& AFormat, const std::vector<std::string>& AArguments);
void ShowWarning(const std::string& AText);
void ShowWarning(const std::string& AFormat, const std::vector<std::string>& AArguments);
void ShowError(const std::string& AText);
void ShowError(const std::string& AFormat, const std::vector<std::string>& AArguments);

// For messages that may come before a protocol is chosen, or while one runs, about the
// program's own files (settings, log, statistics): written to the log and, with the level's
// prefix, to standard error, never to standard output, which belongs to a GUI's protocol.
void ShowOnStandardError(TMessageLevel AMessageLevel, const std::string& AText);

// The message of the error and of each nested one (std::throw_with_nested), one per line,
// at mlFatalError. An EAbort is not reported.
void ShowException(const std::exception& AException);

// "I/O:  <code> – <system message>".
std::string SystemErrorText(int AErrorCode);
// Nothing for 0.
void ShowSystemError(int AErrorCode);
void ShowIOError(const std::string& APath, int AErrorCode);

// Shows the error and asks "Retry?"; false without a message output.
bool    AskRetry(const std::string& AText);
bool    AskIORetry(const std::string& APath, int AErrorCode);
// mbCancel without a message output.
TDlgBtn AskConfirmation(const std::string& AText, TDlgButtons AButtons);
}  // namespace app
