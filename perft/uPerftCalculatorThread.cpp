/*
 * Runs one perft calculator on a thread of its own and keeps its count; stopping has to reach the
 * calculator too, and the thread must have ended before the calculator is handed over or freed.
 */
#include "perft/uPerftCalculatorThread.h"

#include <exception>
#include <utility>

namespace app {

TPerftCalculatorThread::TPerftCalculatorThread(std::unique_ptr<TPerftCalculator> ACalculator)
    : TVyThread("TPerftCalculatorThread"),
      FPerftCalculator(ACalculator != nullptr ? std::move(ACalculator) : std::make_unique<TPerftCalculator>())
{
}

std::unique_ptr<TPerftCalculator> TPerftCalculatorThread::ReleaseCalculator()
{
    WaitFor();
    return std::move(FPerftCalculator);
}

TPerftCalculatorThread::~TPerftCalculatorThread() { TerminateAndWaitFor(); }

void TPerftCalculatorThread::Terminate()
{
    inherited::Terminate();
    // After ReleaseCalculator the pointer is null, yet Terminate can still be called on this
    // object.
    if (FPerftCalculator != nullptr)
        FPerftCalculator->Terminate();
}

void TPerftCalculatorThread::Execute()
{
    inherited::Execute();
    try {
        FCount = FWork != nullptr ? FPerftCalculator->CalculateWork(*FWork)
                                  : FPerftCalculator->CalculateTotal(FMaximalDepth);
    } catch (const std::exception&) {
        // The count stays 0; the coordinator reports the disagreement between the workers.
    }
}
}  // namespace app
