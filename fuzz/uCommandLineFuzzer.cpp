// Whole input lines through the program's command dispatcher, in-process and on this thread, as
// the console reader delivers them. Each input is one fresh program (the console engine and the
// random engine, as the entry assembles them) fed the mode's opening line and then the input's
// lines; a final "stop" and the program's own finalisation end any search or count it started.
//
// The mode is compiled in (MARROW_FUZZ_MODE): "shell" sends no opening line, any other mode is
// the protocol switch of that name. A new protocol is one word in fuzz/CMakeLists.txt plus its
// switch in AddProtocolSwitches below.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "console/uMsg.h"
#include "engine/uRandomEngine.h"
#include "protocols/search/uFaultModes.h"
#include "protocols/uConsoleEngine.h"
#include "protocols/uci/uUCICommand.h"
#include "protocols/usi/uUSICommand.h"
#include "protocols/winboard/uXBoardCommand.h"
#include "shell/uCommands.h"
#include "shell/uStartState.h"

#ifndef MARROW_FUZZ_MODE
#error "MARROW_FUZZ_MODE names the mode (shell, uci, …)"
#endif

namespace {
using namespace app;

constexpr const char* cMode = MARROW_FUZZ_MODE;

// Commands that take no text and only cost time or reach outside the process (a 15-second
// benchmark, the system's file opener, system figures) are switched off.
constexpr const char* cSwitchedOff[] = {"benchmark", "showlog", "showini", "showlocalini", "systeminfo"};

void AddProtocolSwitches(TConsoleEngine& AApplication)
{
    AApplication.AddProtocolSwitch(std::make_unique<TUCICommand>());
    AApplication.AddProtocolSwitch(std::make_unique<TUSICommand>());
    AApplication.AddProtocolSwitch(std::make_unique<TXBoardCommand>());
}

class TFuzzConsoleEngine final : public TConsoleEngine {
public:
    // As the console reader delivers a line: no failure ends the reading.
    void Deliver(const std::string& ALine)
    {
        try {
            ExecuteInput(ALine);
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }

protected:
    void Execute() override { }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program's folders and files go to a scratch home; its console text is not wanted.
    static std::string home = "/tmp/marrow-fuzz-" + std::to_string(getpid());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    unsetenv("LoggingLevel");
    static const char* arguments[] = {"marrow", nullptr};
    TStartState::SetArguments(1, arguments);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        dup2(devNull, STDOUT_FILENO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    if (ASize > 4096)
        return 0;
    const std::string          text(reinterpret_cast<const char*>(AData), ASize);
    std::unique_ptr<TRandomEngine> engine;
    {
        TApplicationScope<TFuzzConsoleEngine> application;
        if (!application->Initialized())
            std::abort();
        engine = std::make_unique<TRandomEngine>();
        // The perft table's default is sized to the machine (gigabytes): a small one keeps
        // each count fast. A size set through setoption still takes effect.
        engine->PerftHash().SetValue(1);
        // A fault's delay only costs time (up to ten minutes a line): a few milliseconds still
        // take every slow and late path.
        engine->FaultModes().Delay().NumericalInterval().SetMaximalValue(5);
        engine->FaultModes().Delay().SetValue(5);
        // Leaving would end, kill, mute or stop the fuzzer itself: refused as a dialect refuses
        // a kind it has no words for.
        engine->FaultModes().Bar({fkExit, fkSignal, fkCloseOutput, fkHang});
        AddProtocolSwitches(*application);
        application->SetInternalEngine(engine.get());
        for (const char* name : cSwitchedOff)
            if (TCustomCommand* command = application->Commands()->FindByString(name))
                application->Commands()->Disable(command);
        if (std::string(cMode) != "shell")
            application->Deliver(cMode);
        // The reader splits on CR, LF and CR LF; the dispatcher gets one line at a time.
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            application->Deliver(text.substr(start, end - start));
            start = end + 1;
        }
        application->Deliver("stop");
        application->SetRestartAfterClose(false);
    }
    return 0;
}
