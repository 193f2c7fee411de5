#include "shell/uVyThread.h"

#include "console/uMsg.h"
#include "support/uSystemCalls.h"

namespace app {
TVyThread::TVyThread(const std::string& AClassName) : FName(AClassName) { }

TVyThread::~TVyThread() { TerminateAndWaitFor(); }

void TVyThread::SetName(const std::string& AValue)
{
    if (AValue == FName)
        return;
    FName = AValue;
    std::lock_guard<std::mutex> lock(FStartLock);
    if (FThread.joinable())
        SetThreadName(FThread, FName);
}

void TVyThread::Start()
{
    // Terminate calls this from any thread, also from the thread itself while its owner waits
    // for it: the common case returns without touching the lock.
    if (FStarted.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(FStartLock);
    if (FStarted.load(std::memory_order_relaxed))
        return;
    FThread = std::thread(&TVyThread::Run, this);
    FStarted.store(true, std::memory_order_release);
    SetThreadName(FThread, FName);
}

void TVyThread::RunHere()
{
    {
        std::lock_guard<std::mutex> lock(FStartLock);
        if (FStarted.load(std::memory_order_relaxed))
            return;
        // Counts as started: a Terminate from now on only sets the flag.
        FStarted.store(true, std::memory_order_release);
    }
    Run();
}

void TVyThread::Run()
{
    // An exception leaving a thread would end the process: it is reported, and the thread ends.
    try {
        if (!Terminated())
            Execute();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowError("Unknown exception in thread " + FName);
    }
    FFinished.store(true, std::memory_order_release);
}

void TVyThread::Terminate()
{
    FTerminated.store(true, std::memory_order_release);
    Start();
}

void TVyThread::WaitFor()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(FStartLock);
        if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id())
            return;
        thread = std::move(FThread);
    }
    thread.join();  // outside the lock: the thread may still call Terminate on itself
}

void TVyThread::TerminateAndWaitFor()
{
    Terminate();
    WaitFor();
}
}  // namespace app
