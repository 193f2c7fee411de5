#include "support/uProjectInfo.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "support/uErrors.h"
#include "support/uFormatting.h"

extern char** environ;

#ifndef MARROW_VERSION
#define MARROW_VERSION "0.0.0.0"
#endif

namespace app {
namespace {
constexpr const char* cFieldNames[cVersionFieldCount] = {
    "FileVersion", "FileDescription", "LegalCopyright", "CompanyName",    "InternalName",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Author",
    "EMail",           "Release",          "Web",
};

// The build's version constants (the Windows version resource's place).
constexpr const char* cRawVersion      = MARROW_VERSION;
constexpr const char* cCompanyName     = "VySoft";
constexpr const char* cInternalName    = "Marrow";
constexpr const char* cProductName     = "Marrow";
constexpr const char* cFileDescription = "UCI/WinBoard Chess Engine";
constexpr const char* cLegalCopyright  = "Copyright \u00A9 2026";
constexpr const char* cOriginalName    = "marrow";

TBuildFlags ThisBuild()
{
    TBuildFlags flags;
#ifndef NDEBUG
    flags.Debug = true;
#endif
    return flags;
}

std::string WithSlash(const std::string& AFolder)
{
    return !AFolder.empty() && AFolder.back() == '/' ? AFolder : AFolder + "/";
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

std::string XdgFolder(const char* AVariable, const char* ADefaultBelowHome)
{
    const char* value = std::getenv(AVariable);
    if (value != nullptr && value[0] == '/')
        return WithSlash(value);
    return WithSlash(HomeFolder()) + ADefaultBelowHome;
}

std::string CompanyAndProgram()
{
    const std::string company = CompanyName();
    return (company.empty() ? "" : company + "/") + InternalName() + "/";
}

bool IsNameStart(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsNameChar(char C)
{
    return IsNameStart(C) || (C >= '0' && C <= '9');
}
}  // namespace

std::string VersionFieldName(TVersionField AField)
{
    return AField < cVersionFieldCount ? cFieldNames[AField] : "";
}

std::string VersionFieldValue(TVersionField AField)
{
    switch (AField) {
    case piFileVersion:
        return FileVersion();
    case piFileDescription:
        return cFileDescription;
    case piLegalCopyright:
        return cLegalCopyright;
    case piCompanyName:
        return cCompanyName;
    case piInternalName:
        return cInternalName;
    case piOriginalFilename:
        return cOriginalName;
    case piProductName:
        return cProductName;
    case piProductVersion:
        return ComposeProductVersion(cRawVersion, ThisBuild());
    case piLegalTrademarks:
    case piAuthor:
    case piEMail:
    case piRelease:
    case piWeb:
        break;
    }
    return "";
}

std::string ProductName() { return VersionFieldValue(piProductName); }
std::string ProductVersion() { return VersionFieldValue(piProductVersion); }
std::string CompanyName() { return VersionFieldValue(piCompanyName); }
std::string InternalName() { return VersionFieldValue(piInternalName); }
std::string FileDescription() { return VersionFieldValue(piFileDescription); }
std::string LegalCopyright() { return VersionFieldValue(piLegalCopyright); }

std::string FileVersion()
{
    const std::string version = cRawVersion;
    return version == "0.0.0.0" ? "N/A" : version;
}

std::string BuildSuffix(const TBuildFlags& AFlags)
{
    std::string suffix;
    if (AFlags.PreRelease)
        suffix = AFlags.SpecialBuild ? "pre-\u03B1" : "\u03B1";
    else if (AFlags.SpecialBuild)
        suffix = "\u03B2";
    if (AFlags.Patched)
        suffix += " patched";
    if (AFlags.PrivateBuild)
        suffix += " private";
    if (AFlags.Debug)
        suffix += " debug";
    return suffix;
}

std::string ComposeProductVersion(const std::string& ARawVersion, const TBuildFlags& AFlags)
{
    // Whole zero parts go, so 1.10 stays 1.10 (dropping zero characters would make it 1.1).
    std::string version = ARawVersion;
    while (version.size() >= 2 && version.compare(version.size() - 2, 2, ".0") == 0)
        version.resize(version.size() - 2);
    while (!version.empty() && (version.back() == '.' || version.back() == ','))
        version.pop_back();
    return version + BuildSuffix(AFlags) + (sizeof(void*) == 8 ? " x64" : "");
}

std::string RoamingAppDataFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config/");
}

std::string LocalAppDataFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state/");
}

std::string RoamingProgramFolder()
{
    return RoamingAppDataFolder() + CompanyAndProgram();
}

std::string LocalProgramFolder()
{
    return LocalAppDataFolder() + CompanyAndProgram();
}

std::string MainIniFileName()
{
    return RoamingProgramFolder() + InternalName() + ".ini";
}

std::string LocalIniFileName()
{
    return LocalProgramFolder() + InternalName() + ".ini";
}

std::string LogFileName()
{
    return LocalProgramFolder() + "Log/" + InternalName() + ".log";
}

void TTextMacro::Add(const std::string& AName, const std::string& AValue)
{
    FNamesAndValues.emplace_back(AName, AValue);
}

bool TTextMacro::FindValue(const std::string& AName, std::string& AValue) const
{
    for (const auto& [name, value] : FNamesAndValues)
        if (CaseSensitive ? name == AName : SameText(name, AName)) {
            AValue = value;
            return true;
        }
    return false;
}

std::string TTextMacro::RemoveVariables(const std::string& AText) const
{
    std::string result;
    std::size_t position = 0;
    while (position < AText.size()) {
        const std::size_t open = AText.find(VariableSeparator, position);
        const std::size_t close
            = open == std::string::npos ? open : AText.find(VariableSeparator, open + 1);
        if (close == std::string::npos) {
            result += AText.substr(position);
            break;
        }
        result += AText.substr(position, open - position);
        const std::string name = AText.substr(open + 1, close - open - 1);
        std::string       value;
        if (FindValue(name, value)) {
            result += value;
            position = close + 1;
        } else if (RaiseErrorIfVariableNotFound) {
            throw EArgumentException(FormatPlaceholders("Variable %1 not found.", {name}));
        } else {
            // Kept as written; its closing separator may open the next name.
            result += AText.substr(open, close - open);
            position = close;
        }
    }
    return result;
}

const TTextMacro& StartupEnvironment()
{
    static const TTextMacro environment = [] {
        TTextMacro macro;
        macro.CaseSensitive                = false;
        macro.RaiseErrorIfVariableNotFound = false;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos && equals > 0)
                macro.Add(text.substr(0, equals), text.substr(equals + 1));
        }
        return macro;
    }();
    return environment;
}

std::string ExpandEnvironmentMacros(const std::string& AText)
{
    // "$NAME" is matched in exact case, as the shell does.
    static const TTextMacro exactEnvironment = [] {
        TTextMacro macro    = StartupEnvironment();
        macro.CaseSensitive = true;
        return macro;
    }();
    const TTextMacro& environment = StartupEnvironment();
    // One pass over both forms: an inserted value is never scanned again.
    std::string result;
    std::size_t i = 0;
    while (i < AText.size()) {
        std::string value;
        if (AText[i] == '%') {
            const std::size_t close = AText.find('%', i + 1);
            if (close == std::string::npos) {
                result += AText.substr(i);
                break;
            }
            if (environment.FindValue(AText.substr(i + 1, close - i - 1), value)) {
                result += value;
                i = close + 1;
            } else {
                result += AText.substr(i, close - i);  // the closing "%" may open the next name
                i = close;
            }
            continue;
        }
        if (AText[i] == '$' && i + 1 < AText.size()) {
            std::size_t nameStart = i + 1;
            std::size_t nameEnd   = nameStart;
            std::size_t end       = std::string::npos;
            if (AText[nameStart] == '{') {
                ++nameStart;
                nameEnd = AText.find('}', nameStart);
                if (nameEnd != std::string::npos)
                    end = nameEnd + 1;
            } else if (IsNameStart(AText[nameStart])) {
                while (nameEnd < AText.size() && IsNameChar(AText[nameEnd]))
                    ++nameEnd;
                end = nameEnd;
            }
            if (end != std::string::npos && nameEnd > nameStart
                && exactEnvironment.FindValue(AText.substr(nameStart, nameEnd - nameStart), value)) {
                result += value;
                i = end;
                continue;
            }
        }
        result += AText[i++];
    }
    return result;
}
}  // namespace app
