#pragma once

#include <string>

#include "console/uOutputInfo.h"

namespace app {
class TEngineOutput;

// The message output once a GUI owns standard output: every message, caption and table line
// goes out as one of the protocol's own message lines (TellGUIInfo, TellGUIError,
// TellGUIDebug), and a confirmation is never asked, since the GUI's next line is no answer.
// Thread safety: that of the engine output, which serialises its writes.
class TEngineOutputInfo final : public IOutputInfo {
public:
    explicit TEngineOutputInfo(TEngineOutput& AOutput) : FOutput(AOutput) { }

    void        AddCaption(const std::string& ACaption) override;
    void        AddMessage(const std::string& AMessage, TMessageLevel AMessageLevel) override;
    void        AddFatalError(const std::string& AFatalMessage) override { AddMessage(AFatalMessage, mlFatalError); }
    void        AddError(const std::string& AErrorMessage) override { AddMessage(AErrorMessage, mlError); }
    void        AddWarning(const std::string& AWarningMessage) override { AddMessage(AWarningMessage, mlWarning); }
    void        AddInfo(const std::string& AInfoMessage) override { AddMessage(AInfoMessage, mlInformation); }
    void        AddDebug(const std::string& ADebugMessage) override { AddMessage(ADebugMessage, mlDebug); }
    void        AddTable(const TTable& ATable) override;
    // mbCancel, false and false: as a console whose input has ended.
    TDlgBtn     Confirmation(const std::string& AMessage, TDlgButtons AButtons) override;
    bool        ConfirmationYesNo(const std::string& AMessage) override;
    bool        ConfirmationRetryIgnore(const std::string& AMessage) override;
    void        Start() override { }
    void        Stop() override { }
    std::string GetLastCaption() override { return {}; }
    int         GetProgressValue() override { return 0; }
    void        SetProgressValue(int) override { }
    void        IncrementProgressValue() override { }
    int         GetProgressMaximum() override { return 0; }
    void        SetProgressMaximum(int) override { }
    bool        GetAborted() override { return false; }
    void        SetAborted(bool) override { }

private:
    TEngineOutput& FOutput;  // not owned: outlives this object
};
}  // namespace app
