#pragma once

// The message output: one interface through which components report to the user (captions,
// messages by severity, tables, confirmations). The application creates the console
// implementation at start, points CommonOutput at it and clears the pointer at the end;
// components never write such output to the console themselves.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/uMessageLevel.h"

namespace app {
class TTable;

// Answer buttons, in the order in which a confirmation offers them.
enum TDlgBtn : std::uint8_t {
    mbOK,
    mbYes,
    mbYesToAll,
    mbRetry,
    mbIgnore,
    mbAbort,
    mbDelete,
    mbDeleteAll,
    mbNo,
    mbNoToAll,
    mbCancel,
    mbAll,
    mbHelp,
    mbClose
};

// A set of buttons.
class TDlgButtons {
public:
    constexpr TDlgButtons() = default;
    constexpr TDlgButtons(std::initializer_list<TDlgBtn> AButtons)
    {
        for (TDlgBtn button : AButtons)
            FBits = static_cast<std::uint16_t>(FBits | Bit(button));
    }

    constexpr bool Contains(TDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr void Include(TDlgBtn AButton) { FBits = static_cast<std::uint16_t>(FBits | Bit(AButton)); }
    constexpr void Exclude(TDlgBtn AButton) { FBits = static_cast<std::uint16_t>(FBits & ~Bit(AButton)); }
    constexpr bool operator==(const TDlgButtons&) const = default;

private:
    static constexpr std::uint16_t Bit(TDlgBtn AButton)
    {
        return static_cast<std::uint16_t>(1u << AButton);
    }

    std::uint16_t FBits = 0;
};

// "&Yes", "N&o to All" ...: "&" marks the access letter.
std::string_view DlgBtnCaption(TDlgBtn AButton);
// The caption as shown and compared: without "&".
std::string DlgBtnText(TDlgBtn AButton);
// "Warning", "Error" ...; empty for the levels shown without a prefix.
std::string_view MessageLevelPrefix(TMessageLevel AMessageLevel);

// Where messages go. The owner keeps the object alive; CommonOutput only points to it.
class IOutputInfo {
public:
    virtual ~IOutputInfo() = default;

    virtual void        AddCaption(const std::string& ACaption)                             = 0;
    virtual void        AddMessage(const std::string& AMessage, TMessageLevel AMessageLevel) = 0;
    virtual void        AddFatalError(const std::string& AFatalMessage)                      = 0;
    virtual void        AddError(const std::string& AErrorMessage)                           = 0;
    virtual void        AddWarning(const std::string& AWarningMessage)                       = 0;
    virtual void        AddInfo(const std::string& AInfoMessage)                             = 0;
    virtual void        AddDebug(const std::string& ADebugMessage)                           = 0;
    virtual void        AddTable(const TTable& ATable)                                       = 0;
    virtual TDlgBtn     Confirmation(const std::string& AMessage, TDlgButtons AButtons)      = 0;
    virtual bool        ConfirmationYesNo(const std::string& AMessage)                       = 0;
    virtual bool        ConfirmationRetryIgnore(const std::string& AMessage)                 = 0;
    virtual void        Start()                                                              = 0;
    virtual void        Stop()                                                               = 0;
    virtual std::string GetLastCaption()                                                     = 0;
    virtual int         GetProgressValue()                                                   = 0;
    virtual void        SetProgressValue(int AValue)                                         = 0;
    virtual void        IncrementProgressValue()                                             = 0;
    virtual int         GetProgressMaximum()                                                 = 0;
    virtual void        SetProgressMaximum(int AValue)                                       = 0;
    virtual bool        GetAborted()                                                         = 0;
    virtual void        SetAborted(bool AValue)                                              = 0;
};

// The console implementation: stateless, so any thread may call it (a confirmation reads
// standard input, which only the reader thread should do). Creating it switches the console's
// output code page to UTF-8.
class TConsoleOutputInfo final : public IOutputInfo {
public:
    TConsoleOutputInfo();

    void        AddCaption(const std::string& ACaption) override;
    void        AddMessage(const std::string& AMessage, TMessageLevel AMessageLevel) override;
    void        AddFatalError(const std::string& AFatalMessage) override;
    void        AddError(const std::string& AErrorMessage) override;
    void        AddWarning(const std::string& AWarningMessage) override;
    void        AddInfo(const std::string& AInfoMessage) override;
    void        AddDebug(const std::string& ADebugMessage) override;
    void        AddTable(const TTable& ATable) override;
    // mbCancel at once when output is redirected or input has ended; otherwise asks until a
    // reply names one of the buttons, reporting every other reply as a parse error.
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
};

// The message output of the run; not owned (the application sets and clears it).
extern IOutputInfo* CommonOutput;
}  // namespace app
