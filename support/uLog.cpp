#include "support/uLog.h"

namespace app {
// Placeholder until the file logger lands: no log exists, so nothing is written.
TLog* MainLog = nullptr;

void MainLogAdd(const std::string&, TMessageLevel) { }
bool MainLogIsLoggerFor(TMessageLevel) { return false; }
bool MainLogError() { return false; }
bool MainLogWarning() { return false; }
bool MainLogInformation() { return false; }
bool MainLogDebug() { return false; }
bool MainLogConfirmation() { return false; }
}  // namespace app
