#pragma once

#include <cstdint>
#include <functional>

namespace app {
// The console control events a program can be asked to end by, numbered as consoles number
// them. On Linux they come from signals: SIGINT is Ctrl+C, SIGQUIT Ctrl+Break, SIGHUP the close
// of the terminal and SIGTERM a shutdown.
enum TConsoleControlEvent : std::uint8_t {
    cceCtrlC    = 0,
    cceCtrlBreak = 1,
    cceClose    = 2,
    cceLogoff   = 5,
    cceShutdown = 6,
    cceUnknown  = 255
};

using TConsoleControlHandler = std::function<void(TConsoleControlEvent AEvent)>;

// Installs the handler: the signals are blocked for every thread created afterwards and taken
// by a thread of their own, on which the handler runs, so the handler may lock and log freely.
// SIGPIPE and SIGXFSZ are ignored from then on: a closed pipe or a file-size limit makes the
// write fail with an error instead of ending the process.
// REQUIRES: called on the main thread before any other thread is started.
void InstallConsoleControlHandler(TConsoleControlHandler AHandler);
// Stops that thread and restores the default handling of the signals.
void RemoveConsoleControlHandler();

// "Received Ctrl+C signal." and the other texts of the events.
const char* ConsoleControlEventMessage(TConsoleControlEvent AEvent);
}  // namespace app
