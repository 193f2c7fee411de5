#pragma once

#include <atomic>
#include <memory>

#include "shell/uUIApplication.h"

namespace app {
class TConsoleOutputInfo;

// Console set-up (message output, version banner), console control events and the optional
// pause at the end. AbortBySystem runs on the control thread and only sets flags.
class TConsoleApplication : public TUIApplication {
public:
    TConsoleApplication();
    ~TConsoleApplication() override;

    void Create() override;
    void Destroy() override;

    virtual void AbortBySystem();
    virtual void WaitForEnter();

    bool ShowVersionInfo() const { return FShowVersionInfo; }
    void SetShowVersionInfo(bool AValue) { FShowVersionInfo = AValue; }
    bool AbortedBySystem() const { return FAbortedBySystem.load(); }

protected:
    void Initialize() override;

private:
    void WriteVersionBanner() const;

    std::atomic<bool>                   FAbortedBySystem {false};
    bool                                FShowVersionInfo = true;
    std::unique_ptr<TConsoleOutputInfo> FOutput;
};
}  // namespace app
