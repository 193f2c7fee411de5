#pragma once

// One worker of a perft run: counts the subtree of one root move on its own position clone.

#include <cstdint>
#include <memory>

#include "perft/uPerftCalculator.h"
#include "shell/uVyThread.h"

namespace app {

// Created, started, waited for and freed by the coordinator within one root move; Terminate
// may come from any thread.
class TPerftCalculatorThread final : public TVyThread {
public:
    using inherited = TVyThread;

    // Without a calculator, it makes its own.
    explicit TPerftCalculatorThread(std::unique_ptr<TPerftCalculator> ACalculator = nullptr);
    // Joins first: the thread uses the calculator.
    ~TPerftCalculatorThread() override;

    // Stops the thread and its count; callable from any thread.
    void Terminate() override;

    // Properties (set before Start; Count is valid after WaitFor)
    std::int64_t      MaximalDepth() const { return FMaximalDepth; }
    void              SetMaximalDepth(std::int64_t AValue) { FMaximalDepth = AValue; }
    TPerftCalculator& PerftCalculator() { return *FPerftCalculator; }
    // The root move's items shared with the other workers (not owned); nullptr: the worker
    // counts the whole subtree by itself.
    void              SetWork(TPerftWork* AValue) { FWork = AValue; }
    // Waits for the end of the thread and hands its calculator over; the thread has none
    // afterwards.
    std::unique_ptr<TPerftCalculator> ReleaseCalculator();
    std::uint64_t     Count() const { return FCount; }

protected:
    void Execute() override;

private:
    std::unique_ptr<TPerftCalculator> FPerftCalculator;
    std::int64_t                      FMaximalDepth = 0;
    std::uint64_t                     FCount        = 0;
    TPerftWork*                       FWork         = nullptr;
};
}  // namespace app
