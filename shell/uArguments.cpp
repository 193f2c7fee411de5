/*
 * Turns a command line into the values of registered argument objects and reports on them as text
 * or tables. Parsing cuts the line into name and value pairs, looks each name up in the list and
 * gives the value text to that argument, which converts it and raises when it does not fit. Each
 * argument carries an exists and a used flag, which the reports read, so parsing comes before
 * them. The report methods return an empty text when they have nothing to say.
 */
#include "shell/uArguments.h"

#include "console/uMsg.h"
#include "console/uOutputInfo.h"
#include "console/uTextTable.h"
#include "shell/uStartState.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uNumberText.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// Reads a double-quoted token starting after the opening quote at APosition; a backslash before
// a quote is dropped and the quote kept. An unterminated token runs to the end of the text.
std::string ReadQuoted(const std::string& AText, std::size_t& APosition)
{
    std::string token;
    while (APosition < AText.size()) {
        const char c = AText[APosition++];
        if (c == '"') {
            // The backslash is already in the token when its quote arrives, so it is overwritten
            // by the quote: a\"b" gives a"b. A backslash before another character stays as it is.
            if (!token.empty() && token.back() == '\\') {
                token.back() = '"';
                continue;
            }
            // APosition is already past the closing quote here, so the caller goes on with the
            // character after it.
            return token;
        }
        token += c;
    }
    return token;
}
}  // namespace

// --- TCustomArgument ---------------------------------------------------------------------------

std::string TCustomArgument::GetRequired() const
{
    switch (FRequireCheck) {
    case rcRequired: return "yes";
    case rcOptional: return "no";
    default: return "";
    }
}

std::string TCustomArgument::GetRequiredOrOptional() const
{
    switch (FRequireCheck) {
    case rcRequired: return "required";
    case rcOptional: return "optional";
    default: return "";
    }
}

std::string TCustomArgument::Check() const
{
    std::string result;
    for (const TCustomArgument* companion : FRequires)
        if (!companion->Exists())
            result += "Argument \"" + FShortcut + "\" requires argument \"" + companion->Shortcut() + "\"\n";
    return result;
}

// Starts with a line break because the table of parameters appends it to the "yes" or "no" of the
// same cell. Companions a and b give: requires: "a";"b"; on a line of its own.
std::string TCustomArgument::GetRequireList() const
{
    if (FRequires.empty())
        return "";
    std::string result = "\n  requires: ";
    for (const TCustomArgument* companion : FRequires)
        result += "\"" + companion->Shortcut() + "\";";
    return result;
}

// An argument without a syntax shows just its name. A numeric argument "depth" without a numerical
// set gives "-depth <number>".
std::string TCustomArgument::GetArgumentShortcutAndSyntax() const
{
    const std::string syntax = GetSyntax();
    return syntax.empty() ? "-" + FShortcut : "-" + FShortcut + " " + syntax;
}

std::string TCustomArgument::Preview() const
{
    if (FRequireCheck == rcDisabled)
        return "";
    std::string result = GetArgumentShortcutAndSyntax() + " " + FDescription;
    const std::string requiredOrOptional = GetRequiredOrOptional();
    if (!requiredOrOptional.empty())
        result += " (" + requiredOrOptional + ")";
    result += "\n";
    if (!FRequires.empty()) {
        result += "  Requires: ";
        for (const TCustomArgument* companion : FRequires)
            result += "\"" + companion->Shortcut() + "\";";
        result += "\r\n";
    }
    return result;
}

// --- Value classes -----------------------------------------------------------------------------

void TSwitchArgument::SetValue(bool AValue)
{
    // Changed() runs only when the value really differs, so setting the same value again has no
    // effect. The other SetValue methods here keep the same rule.
    if (AValue == FValue)
        return;
    FValue = AValue;
    Changed();
}

void TSwitchArgument::SetValueFromString(const std::string& AValue)
{
    // An empty text means true, because a switch given by its name alone, such as "-log", arrives
    // from SplitCommandLine() with an empty value. The text is upper-cased first, so "False" and
    // "false" are the same.
    const std::string text = UpperCase(AValue);
    if (text == "FALSE" || text == "0")
        SetValue(false);
    else if (text.empty() || text == "TRUE" || text == "1")
        SetValue(true);
    else
        throw EParseError({"{no value}", "false", "true", "0", "1"}, AValue,
                          "Argument " + QuotedStr(Shortcut()) + " is switch, ");
}

void TStringArgument::SetValue(const std::string& AValue)
{
    if (AValue == FValue)
        return;
    FValue = AValue;
    Changed();
}

void TFileNameArgument::SetValueFromString(const std::string& AValue)
{
    const std::string path = ResolvePath(AValue);
    // Stored before the check for existence, so the argument keeps the resolved path even when the
    // exception below is raised. The directory argument does likewise.
    StoreSilently(path);
    if (FMustExists && !FileExists(path))
        throw EFileNotFoundException("File " + path + " not found.");
}

void TDirectoryArgument::SetValueFromString(const std::string& AValue)
{
    std::string path = ResolvePath(AValue);
    // Gives the stored directory a closing slash whether or not the user typed one, so "/data" and
    // "/data/" end up as the same value.
    if (path.empty() || path.back() != '/')
        path += '/';
    StoreSilently(path);
    if (FMustExists && !DirectoryExists(path))
        throw EDirectoryNotFoundException("Directory " + path + " not found.");
}

std::string TNumericalInterval::Description() const
{
    return "Interval [" + FormatDisplayNumber(FMinimalValue) + ".." + FormatDisplayNumber(FMaximalValue) + "]";
}

// The text between the angle brackets is the description of the permitted numbers; without a
// numerical set it is just "number".
std::string TNumericArgument::GetSyntax() const
{
    return "<" + (FNumericalSet != nullptr ? FNumericalSet->Description() : std::string("number")) + ">";
}

std::string TNumericArgument::GetValueAsString() const { return std::to_string(Value()); }

void TNumericArgument::SetValue(std::int64_t AValue)
{
    if (AValue == FValue)
        return;
    FValue = AValue;
    Changed();
}

void TNumericArgument::SetValueFromString(const std::string& AValue)
{
    const std::int64_t number = StrToInt64(AValue);
    // The number is set before the range is checked: with an interval of 1 to 9, the text "12"
    // leaves 12 as the value and then raises. A caller that catches the exception must not take
    // the old value to be still there. Without a numerical set no range is checked.
    SetValue(number);
    if (FNumericalSet != nullptr && !FNumericalSet->Contains(number))
        throw EArgumentOutOfRangeException("Invalid argument '" + Shortcut() + "' value '"
                                           + std::to_string(number) + "'. "
                                           + FNumericalSet->Description() + " expected.");
}

std::string TComboArgument::GetSyntax() const
{
    std::string result = "[";
    for (const std::string& caption : FCaptions)
        result += caption + "|";
    return result + "]";
}

std::string TComboArgument::GetValueAsString() const
{
    // The value is an index into the captions. One outside them, negative included, has no caption
    // to show.
    if (FValue < 0 || static_cast<std::size_t>(FValue) >= FCaptions.size())
        return "N/A";
    return FCaptions[static_cast<std::size_t>(FValue)];
}

void TComboArgument::SetValue(std::ptrdiff_t AValue)
{
    if (AValue == FValue)
        return;
    FValue = AValue;
    Changed();
}

void TComboArgument::SetValueFromString(const std::string& AValue)
{
    // The value becomes the position of the first caption that matches, so the order of the
    // captions fixes the numbers the program sees: the second caption gives 1. A text that matches
    // none raises with the whole list of captions.
    for (std::size_t i = 0; i < FCaptions.size(); ++i)
        if (SameText(FCaptions[i], AValue)) {
            SetValue(static_cast<std::ptrdiff_t>(i));
            return;
        }
    throw EParseError(FCaptions, AValue, "Invalid argument " + QuotedStr(Shortcut()) + " value, ");
}

// --- TArguments --------------------------------------------------------------------------------

TArguments::~TArguments() { DeleteAll(); }

// The objects are deleted only when this list owns them, but the list is emptied in both cases.
// With ownership, pointers got earlier from FindByString() are dangling afterwards.
void TArguments::DeleteAll()
{
    if (FOwnsObjects)
        for (TCustomArgument* argument : FArguments)
            delete argument;
    FArguments.clear();
}

// Resets only the two flags. The arguments stay registered and keep their values, so one that the
// next Parse() does not meet still holds what it was given before.
void TArguments::Clear()
{
    for (TCustomArgument* argument : FArguments) {
        argument->SetExists(false);
        argument->SetUsed(false);
    }
}

// Searches in list order, so of two arguments with the same shortcut the first is found. Null
// means that there is none, which Parse() reports as an unknown argument.
TCustomArgument* TArguments::FindByString(const std::string& AArgumentShortcut) const
{
    for (TCustomArgument* argument : FArguments)
        if (SameText(argument->Shortcut(), AArgumentShortcut))
            return argument;
    return nullptr;
}

std::vector<TArgumentPair> SplitCommandLine(const std::string& ACommandLine)
{
    const std::string& text     = ACommandLine;
    std::size_t        position = 0;
    SkipBlanks(text, position);
    // The program's own name comes first and is dropped. Quoted, it may contain blanks; otherwise
    // it ends at the first blank.
    if (position < text.size() && text[position] == '"') {
        ++position;
        ReadQuoted(text, position);
    } else {
        while (position < text.size() && text[position] != ' ')
            ++position;
        if (position < text.size())
            ++position;
    }

    std::vector<TArgumentPair> pairs;
    // True while the next token is a name, false while it may be the value of the last pair. For
    // "prog -depth 12 -log", "depth" opens a pair, "12" becomes its value and "log" opens a second
    // pair, whose value stays empty.
    bool                       nameExpected = true;
    while (position < text.size()) {
        const char c = text[position];
        // At the start of a token these characters announce a name even where a value could
        // follow, which is how a name without a value ends. A value that begins with one must be
        // quoted: -n "-5" gives n the value -5, while -n -5 gives two names, n and 5. Inside a
        // token they are ordinary characters.
        if (c == '-' || c == '/') {
            nameExpected = true;
            ++position;
            continue;
        }
        if (c == ' ') {
            ++position;
            continue;
        }
        std::string token;
        if (c == '"') {
            ++position;
            token = ReadQuoted(text, position);
        } else {
            const std::size_t start = position;
            // A colon ends a name but not a value: "-hash:64" splits into hash and 64, while the
            // value in "-out a:b" stays whole.
            while (position < text.size() && text[position] != ' ' && !(nameExpected && text[position] == ':'))
                ++position;
            token = text.substr(start, position - start);
            if (position < text.size())
                ++position;  // the blank or ":" that ended the token
        }
        if (nameExpected) {
            pairs.push_back({token, ""});
            nameExpected = false;
        } else {
            // There is a pair to fill here, because nameExpected turns false only right after one
            // was added. A pair takes one value, so the next token is a name again even without a
            // dash: "a 1 b 2" gives a=1 and b=2.
            pairs.back().Value = token;
            nameExpected       = true;
        }
    }
    return pairs;
}

void TArguments::Parse(const std::string& ACommandLine)
{
    // Pairs are applied one by one in the order of the line. When one raises, those before it are
    // already in force and those after it are not looked at; when a name is repeated, the last
    // value wins.
    for (const TArgumentPair& pair : SplitCommandLine(ACommandLine)) {
        TCustomArgument* argument = FindByString(pair.Name);
        if (argument == nullptr) {
            std::string name;
            // Quotes in the name are doubled, because the message puts the name between quotes:
            // it's is shown as 'it''s'.
            for (char c : EchoedToken(pair.Name))
                name += c == '\'' ? std::string("''") : std::string(1, c);
            throw EArgumentException("Unknown command line argument '" + name + "'.");
        }
        // Marked before the value is read, so an argument whose value is refused still counts as
        // given.
        argument->SetExists(true);
        argument->SetValueFromString(pair.Value);
    }
}

void TArguments::Parse() { Parse(TStartState::CommandLine()); }

std::string TArguments::Check() const
{
    std::string result;
    for (const TCustomArgument* argument : FArguments)
        result += argument->Check();
    return result;
}

std::string TArguments::ShowRequired() const
{
    std::string result;
    for (const TCustomArgument* argument : FArguments)
        if (argument->RequiredNotFound())
            result += "\n  Argument \"" + argument->Shortcut() + "\" required";
    return result;
}

std::string TArguments::ShowUnused() const
{
    std::string result;
    for (const TCustomArgument* argument : FArguments)
        if (!argument->Used() && argument->RequireCheck() == rcRequired)
            result += "\n  Argument '" + argument->Shortcut() + "' from command line is not used in program";
    return result;
}

void TArguments::WriteUnused() const
{
    const std::string unused = ShowUnused();
    if (!unused.empty())
        ShowWarning(unused);
}

std::size_t TArguments::ExistsCount() const
{
    std::size_t count = 0;
    for (const TCustomArgument* argument : FArguments)
        count += argument->ExistsNoUsed() ? 1 : 0;
    return count;
}

// Counts what is declared as required, whether or not the command line gave it.
std::size_t TArguments::RequiredArgumentCount() const
{
    std::size_t count = 0;
    for (const TCustomArgument* argument : FArguments)
        count += argument->RequireCheck() == rcRequired ? 1 : 0;
    return count;
}

void TArguments::WriteToCommonOutput() const
{
    // Without a common output there is nowhere to write, and the table is not built.
    if (CommonOutput == nullptr)
        return;
    TTable table;
    table.AddRow({"Parameter", "Description", "Required"}).SetFormat(haCenter, ccLightGray);
    for (const TCustomArgument* argument : FArguments)
        table.AddRow({argument->GetArgumentShortcutAndSyntax(), argument->Description(),
                      argument->GetRequired() + argument->GetRequireList()});
    CommonOutput->AddTable(table);
}

// Lists every registered argument, also those that the command line did not give, with the value
// each holds at the moment of the call.
void TArguments::WriteValuesToCommonOutput() const
{
    if (CommonOutput == nullptr)
        return;
    TTable table;
    table.AddRow({"Parameter", "Value"}).SetFormat(haCenter, ccLightGray);
    for (const TCustomArgument* argument : FArguments)
        table.AddRow({argument->Shortcut(), argument->GetValueAsString()});
    CommonOutput->AddTable(table);
}
}  // namespace app
