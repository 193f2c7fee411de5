#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace app {
// Base of every worker thread: named, created without running, and terminated and joined by
// its owner. Terminate may be called from any thread, also before Start: a thread that never
// started is started once so that it ends without running its work.
class TVyThread {
public:
    explicit TVyThread(const std::string& AClassName);
    TVyThread(const TVyThread&)            = delete;
    TVyThread& operator=(const TVyThread&) = delete;
    // Terminates and joins: a thread must never outlive the objects its work uses.
    virtual ~TVyThread();

    void         Start();
    // Runs the work on the calling thread instead of a new one, for an owner that would only
    // start the thread and wait for it: the thread is then never started. Does nothing after
    // Start.
    void         RunHere();
    virtual void Terminate();
    void         WaitFor();
    void         TerminateAndWaitFor();

    bool               Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    bool               Finished() const { return FFinished.load(std::memory_order_acquire); }
    const std::string& Name() const { return FName; }
    void               SetName(const std::string& AValue);

protected:
    // Runs on the new thread; derived threads call it first.
    virtual void Execute() { }

private:
    void Run();

    std::string       FName;
    std::atomic<bool> FTerminated {false};
    std::atomic<bool> FFinished {false};
    std::atomic<bool> FStarted {false};
    std::mutex        FStartLock;  // guards FThread against Start racing Terminate and WaitFor
    std::thread       FThread;
};
}  // namespace app
