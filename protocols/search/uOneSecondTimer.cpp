/*
 * Gives the engine's output a tick every second on the timer's thread, followed by the current
 * search line when that option is on.
 */
#include "protocols/search/uOneSecondTimer.h"

#include <exception>

#include "protocols/search/uEngineOutput.h"
#include "support/uLog.h"

namespace app {
TOneSecondTimer::TOneSecondTimer() : TVyThreadTimer("TOneSecondTimer")
{
    SetInterval(WholeSecondsToTicks(1));
}

TOneSecondTimer::~TOneSecondTimer() { TerminateAndWaitFor(); }

void TOneSecondTimer::DoTimer()
{
    TVyThreadTimer::DoTimer();
    if (FInternalEngine == nullptr)
        return;
    try {
        // Fetched once, so both calls of a tick reach the same output even if the engine changes
        // it in between.
        TEngineOutput* output = FInternalEngine->Output();
        if (output == nullptr || FInternalEngine->AnalysisInfo() == nullptr)
            return;
        output->OneSecond();
        if (FInternalEngine->ShowCurrLine())
            output->DrawCurrLine(FInternalEngine->GetCurrentLine());
    } catch (const std::exception& e) {
        if (MainLogError())
            MainLogAdd(e.what(), mlError);
    }
}
}  // namespace app
