#include "support/uConsoleControl.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace app {
namespace {
struct TControlState {
    TConsoleControlHandler Handler;
    std::thread            Thread;
    std::atomic<bool>      Stop {false};
};

TControlState& State()
{
    static TControlState state;
    return state;
}

sigset_t ControlSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGQUIT);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGTERM);
    return signals;
}

TConsoleControlEvent EventOfSignal(int ASignal)
{
    switch (ASignal) {
    case SIGINT: return cceCtrlC;
    case SIGQUIT: return cceCtrlBreak;
    case SIGHUP: return cceClose;
    case SIGTERM: return cceShutdown;
    default: return cceUnknown;
    }
}

void WatchSignals()
{
    const sigset_t signals = ControlSignals();
    // A short timeout lets RemoveConsoleControlHandler end the thread without a signal of its own.
    const timespec step {0, 40 * 1000 * 1000};
    while (!State().Stop.load()) {
        const int signal = sigtimedwait(&signals, nullptr, &step);
        if (signal > 0 && State().Handler)
            State().Handler(EventOfSignal(signal));
    }
}
}  // namespace

void InstallConsoleControlHandler(TConsoleControlHandler AHandler)
{
    RemoveConsoleControlHandler();
    // A GUI that closes its end of the pipe must not kill the engine in the middle of a write.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor may a file-size limit (a user's or a batch system's): a write past it then fails with
    // an error that is reported, and a protected write leaves the file whole.
    std::signal(SIGXFSZ, SIG_IGN);
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    State().Handler = std::move(AHandler);
    State().Stop.store(false);
    State().Thread = std::thread(WatchSignals);
}

void RemoveConsoleControlHandler()
{
    TControlState& state = State();
    if (!state.Thread.joinable())
        return;
    state.Stop.store(true);
    state.Thread.join();
    state.Handler = nullptr;
    const sigset_t signals = ControlSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

const char* ConsoleControlEventMessage(TConsoleControlEvent AEvent)
{
    switch (AEvent) {
    case cceCtrlC: return "Received Ctrl+C signal.";
    case cceCtrlBreak: return "Received Ctrl+Break signal.";
    case cceClose: return "Received close event.";
    case cceLogoff: return "Received logoff event.";
    case cceShutdown: return "Received shutdown event.";
    default: return "Received unknown close event.";
    }
}
}  // namespace app
