#include "shell/uCommonApplication.h"

#include "console/uMsg.h"
#include "shell/uApplicationStatistics.h"
#include "shell/uDefaultArguments.h"
#include "shell/uStartState.h"
#include "support/uDictionary.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uMainTimer.h"
#include "support/uNumberText.h"
#include "support/uOperatingSystem.h"
#include "support/uProjectInfo.h"
#include "support/uQIniFile.h"

namespace app {
TCommonApplication* CommonApplication = nullptr;

namespace {
std::atomic<int> GExitCode {1};

// The process-wide objects the application creates; the global references point into these.
struct TProcessObjects {
    std::unique_ptr<TLog>        Log;
    std::unique_ptr<TQIniFile>   MainIni;
    std::unique_ptr<TQIniFile>   LocalIni;
    std::unique_ptr<TDictionary> Dictionary;
};

TProcessObjects& ProcessObjects()
{
    static TProcessObjects objects;
    return objects;
}

std::unique_ptr<TQIniFile> OpenIni(const std::string& AFileName, const char* AWhat)
{
    // A folder that cannot be made (a read-only home, a file in the folder's place) is no
    // reason not to run: the program runs without that file and says so once.
    try {
        ForceDirectories(ExtractFilePath(AFileName));
    } catch (const EIOException& e) {
        ShowOnStandardError(mlWarning, std::string(e.what()) + " (running without the " + AWhat + " settings file)");
        return nullptr;
    }
    return std::make_unique<TQIniFile>(AFileName);
}
}  // namespace

int  TCommonApplication::ExitCode() { return GExitCode.load(); }
void TCommonApplication::SetExitCode(int AValue) { GExitCode.store(AValue); }

TCommonApplication::TCommonApplication() = default;

TCommonApplication::~TCommonApplication()
{
    if (CommonApplication == this)
        CommonApplication = nullptr;
}

void TCommonApplication::Create()
{
    CommonApplication = this;
    SetExitCode(1);
    try {
        Initialize();
        FInitialized = true;
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCommonApplication::Destroy()
{
    FInitialized = false;
    try {
        Finalize();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCommonApplication::CreateLog()
{
    const std::string fileName = LogFileName();
    // A state folder that cannot be written (a read-only home, a file in the folder's place)
    // must not keep the engine from running: it runs without a log and says so once.
    try {
        ForceDirectories(ExtractFilePath(fileName));
        ProcessObjects().Log = std::make_unique<TLog>(fileName);
    } catch (const EIOException& e) {
        ShowOnStandardError(mlWarning, std::string(e.what()) + " (running without a log)");
        return;
    }
    MainLog = ProcessObjects().Log.get();
    if (MainLogDebug())
        MainLogAdd("Initialization sequence time [s]: "
                       + FormatGeneral(TicksToSeconds(MainTimer().IntervalFrom(ProgramStartTicks()))),
                   mlDebug);
}

void TCommonApplication::CreateMainIni()
{
    ProcessObjects().MainIni = OpenIni(MainIniFileName(), "main");
    MainIni                  = ProcessObjects().MainIni.get();
}

void TCommonApplication::CreateLocalIni()
{
    ProcessObjects().LocalIni = OpenIni(LocalIniFileName(), "local");
    LocalIni                  = ProcessObjects().LocalIni.get();
}

void TCommonApplication::CreateStatistics() { FStatistics = std::make_unique<TApplicationStatistics>(); }

void TCommonApplication::CreateDictionary() { ProcessObjects().Dictionary = std::make_unique<TDictionary>(); }

void TCommonApplication::CreateArguments()
{
    FArguments = std::make_unique<TDefaultArguments>();
    AddArguments();
    FArguments->Parse();
    const std::string required = FArguments->ShowRequired();
    if (!required.empty())
        throw EArgumentException(required);
    const std::string check = FArguments->Check();
    if (!check.empty())
        throw EArgumentException(check);
}

void TCommonApplication::Initialize()
{
    CreateLog();
    CreateMainIni();
    CreateLocalIni();
    CreateStatistics();
    CreateDictionary();
    CreateArguments();
}

void TCommonApplication::Finalize()
{
    // Each release runs even when an earlier one failed; the first failure is raised at the end.
    std::exception_ptr failure;
    auto               release = [&failure](auto&& AStep) {
        try {
            AStep();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    release([this] { FArguments.reset(); });
    release([] { ProcessObjects().Dictionary.reset(); });
    release([this] { FStatistics.reset(); });
    release([] {
        LocalIni = nullptr;
        ProcessObjects().LocalIni.reset();
    });
    release([] {
        MainIni = nullptr;
        ProcessObjects().MainIni.reset();
    });
    release([] {
        MainLog = nullptr;
        ProcessObjects().Log.reset();
    });
    RestartIfRequested();
    if (failure)
        std::rethrow_exception(failure);
}

void TCommonApplication::RestartIfRequested()
{
    if (!FRestartAfterClose)
        return;
    try {
        // The same arguments, in the folder the program was started from.
        StartProgram(ProgramFileName(), TStartState::Arguments(), StartFolder());
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCommonApplication::Run()
{
    if (!FInitialized)
        return;
    try {
        Execute();
        SetExitCode(0);
        FArguments->WriteUnused();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCommonApplication::Terminate() { FTerminated.store(true, std::memory_order_release); }
}  // namespace app
