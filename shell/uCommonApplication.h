#pragma once

#include <atomic>
#include <memory>

namespace app {
class TApplicationStatistics;
class TArguments;

// The base of the application chain: a fixed initialisation sequence (log, INI files, run
// statistics, dictionary, command-line arguments), a main-loop hook, an orderly finalisation,
// termination and an optional restart. Terminate may be called from any thread; everything else
// runs on the main thread.
//
// C++ does not dispatch virtual calls from constructors and destructors, so the construction and
// destruction sequences are Create and Destroy, which TApplicationScope calls around the object's
// life.
class TCommonApplication {
public:
    TCommonApplication();
    TCommonApplication(const TCommonApplication&)            = delete;
    TCommonApplication& operator=(const TCommonApplication&) = delete;
    virtual ~TCommonApplication();

    // Runs the whole initialisation; never lets an error escape. Initialized then tells whether
    // the application may run.
    virtual void Create();
    // Runs the finalisation; errors inside it are reported, not raised.
    virtual void Destroy();

    virtual void Run();
    virtual void Terminate();

    TArguments*             Arguments() const { return FArguments.get(); }
    TApplicationStatistics* Statistics() const { return FStatistics.get(); }
    bool                    RestartAfterClose() const { return FRestartAfterClose; }
    void                    SetRestartAfterClose(bool AValue) { FRestartAfterClose = AValue; }
    bool                    Initialized() const { return FInitialized; }
    // Once a GUI speaks a protocol over standard input and output, no command may start another
    // program or a copy of this one on its pipes.
    bool                    ProtocolChosen() const { return FProtocolChosen; }
    void                    SetProtocolChosen(bool AValue) { FProtocolChosen = AValue; }
    // Whether the line being executed comes from the startup file.
    virtual bool            InStartupText() const { return false; }
    bool                    Terminated() const { return FTerminated.load(std::memory_order_acquire); }

    // The process exit code: 1 from the start of construction until Execute returns normally.
    static int  ExitCode();
    static void SetExitCode(int AValue);

protected:
    virtual void CreateLog();
    virtual void CreateMainIni();
    virtual void CreateLocalIni();
    virtual void CreateStatistics();
    virtual void CreateDictionary();
    virtual void CreateArguments();
    virtual void AddArguments() { }
    virtual void Initialize();
    virtual void Finalize();
    virtual void Execute() = 0;

    std::unique_ptr<TArguments> FArguments;

private:
    void RestartIfRequested();

    std::unique_ptr<TApplicationStatistics> FStatistics;
    bool                                    FRestartAfterClose = false;
    bool                                    FInitialized       = false;
    bool                                    FProtocolChosen    = false;
    std::atomic<bool>                       FTerminated {false};
};

// The application instance, set during construction; used by the control handler and commands.
extern TCommonApplication* CommonApplication;

// Creates the application, runs its initialisation and, when it goes out of scope, its
// finalisation: the object's whole life from the entry's point of view.
template <class TApplication>
class TApplicationScope {
public:
    TApplicationScope() { FApplication.Create(); }
    ~TApplicationScope() { FApplication.Destroy(); }
    TApplicationScope(const TApplicationScope&)            = delete;
    TApplicationScope& operator=(const TApplicationScope&) = delete;

    TApplication& operator*() { return FApplication; }
    TApplication* operator->() { return &FApplication; }

private:
    TApplication FApplication;
};
}  // namespace app
