/*
 * Implements the message output on the console. The Add functions for single severities all end in
 * AddMessage, which puts the level's prefix before the text and picks the stream. The two short
 * confirmations reduce Confirmation to a bool, so a cancelled question counts as the negative
 * answer. Button captions and level prefixes come from constant tables indexed by the enum values.
 */
#include "console/uOutputInfo.h"

#include <array>

#include "console/uConsole.h"
#include "console/uTextTable.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"

namespace app {
// Constant-initialised, so code running during static initialisation already reads a null pointer
// and not an indeterminate one.
IOutputInfo* CommonOutput = nullptr;

namespace {
// Indexed by TDlgBtn, so the order must follow the enum: mbNoToAll is 9 and selects "N&o to All".
// A new button needs its caption at the same position.
constexpr std::array<std::string_view, 14> cButtonCaptions = {
    "OK",     "&Yes",    "Yes to &All", "&Retry", "&Ignore", "&Abort", "&Delete",
    "Delete All", "&No", "N&o to All",  "Cancel", "&All",    "&Help",  "&Close",
};

// Indexed by the numeric value of TMessageLevel without a range check; reordering that enum means
// reordering this table.
constexpr std::array<std::string_view, 7> cLevelPrefixes = {
    "Confirm", "Debug", "", "Warning", "Error", "Fatal Error", "",
};
}  // namespace

std::string_view DlgBtnCaption(TDlgBtn AButton)
{
    return cButtonCaptions[AButton];
}

std::string DlgBtnText(TDlgBtn AButton)
{
    std::string result;
    for (char c : cButtonCaptions[AButton])
        if (c != '&')
            result += c;
    return result;
}

std::string_view MessageLevelPrefix(TMessageLevel AMessageLevel)
{
    return cLevelPrefixes[AMessageLevel];
}

TConsoleOutputInfo::TConsoleOutputInfo()
{
    TConsole::SetOutputCodePage(cCodePageUTF8);
}

void TConsoleOutputInfo::AddCaption(const std::string& ACaption)
{
    TConsole::WriteLine(ACaption);
}

void TConsoleOutputInfo::AddMessage(const std::string& AMessage, TMessageLevel AMessageLevel)
{
    std::string_view prefix = MessageLevelPrefix(AMessageLevel);
    std::string      text;
    if (!prefix.empty())
        text.append(prefix).append(": ");
    text += AMessage;
    // Errors go to standard error without a theme colour, the rest to standard output in the
    // colour of its level.
    if (AMessageLevel == mlError || AMessageLevel == mlFatalError)
        TConsole::WriteErrorLine(text);
    else
        TConsole::WriteLine(text, ConsoleTheme().GetColorForMessageLevel(AMessageLevel));
}

void TConsoleOutputInfo::AddFatalError(const std::string& AFatalMessage)
{
    AddMessage(AFatalMessage, mlFatalError);
}

void TConsoleOutputInfo::AddError(const std::string& AErrorMessage)
{
    AddMessage(AErrorMessage, mlError);
}

void TConsoleOutputInfo::AddWarning(const std::string& AWarningMessage)
{
    AddMessage(AWarningMessage, mlWarning);
}

void TConsoleOutputInfo::AddInfo(const std::string& AInfoMessage)
{
    AddMessage(AInfoMessage, mlInformation);
}

void TConsoleOutputInfo::AddDebug(const std::string& ADebugMessage)
{
    AddMessage(ADebugMessage, mlDebug);
}

void TConsoleOutputInfo::AddTable(const TTable& ATable)
{
    TConsoleTable(ATable).WriteToConsole();
}

TDlgBtn TConsoleOutputInfo::Confirmation(const std::string& AMessage, TDlgButtons AButtons)
{
    if (TConsole::IsRedirected())
        return mbCancel;
    std::string offered;
    // Walks the enum, so the buttons appear in enum order whatever order the caller listed: {mbNo,
    // mbYes} still gives "Yes|No".
    for (int i = mbOK; i <= mbClose; ++i) {
        auto button = static_cast<TDlgBtn>(i);
        if (AButtons.Contains(button)) {
            if (!offered.empty())
                offered += '|';
            offered += DlgBtnText(button);
        }
    }
    TConsole::WriteLine(AMessage + " [" + offered + "]",
                        ConsoleTheme().GetColorForMessageLevel(mlConfirmation));
    std::string reply;
    // The end of input would otherwise leave the question waiting forever.
    while (TConsole::ReadLine(reply)) {
        // The whole caption must match, ignoring case: "yes" selects mbYes, but its access letter
        // "y" alone does not.
        std::string upperReply = UpperCase(reply);
        for (int i = mbOK; i <= mbClose; ++i) {
            auto button = static_cast<TDlgBtn>(i);
            if (AButtons.Contains(button) && UpperCase(DlgBtnText(button)) == upperReply)
                return button;
        }
        // The exception is built only for its message and never thrown; the loop then reads the
        // next reply without repeating the question.
        AddMessage(EParseError({offered}, reply).what(), mlError);
    }
    return mbCancel;
}

bool TConsoleOutputInfo::ConfirmationYesNo(const std::string& AMessage)
{
    return Confirmation(AMessage, {mbYes, mbNo}) == mbYes;
}

bool TConsoleOutputInfo::ConfirmationRetryIgnore(const std::string& AMessage)
{
    return Confirmation(AMessage, {mbRetry, mbIgnore}) == mbRetry;
}
}  // namespace app
