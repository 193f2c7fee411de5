#pragma once

#include <string>

#include "support/uMessageLevel.h"

namespace app {
class TLog;

// The program's log file; set and cleared by the application, absent before and after.
extern TLog* MainLog;

// Module-level access to the main log; each does nothing (or answers false) without it.
// Callers test the predicate before composing an expensive message.
void MainLogAdd(const std::string& AText, TMessageLevel AMessageLevel);
bool MainLogIsLoggerFor(TMessageLevel AMessageLevel);
bool MainLogError();
bool MainLogWarning();
bool MainLogInformation();
bool MainLogDebug();
bool MainLogConfirmation();
}  // namespace app
