#include "support/uQIniFile.h"

#include <charconv>
#include <cstring>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uFormatting.h"
#include "support/uLog.h"

namespace app {
TQIniFile* MainIni  = nullptr;
TQIniFile* LocalIni = nullptr;

namespace {
void LogError(const std::string& AText)
{
    MainLogAdd(AText, mlError);
}

// Constant-initialised, so a report installed by another file's static initialiser stays.
TIniErrorReport ErrorReport = &LogError;

constexpr const char* cUtf8Mark = "\xEF\xBB\xBF";

// An INI file of ours never gets near this; a larger file is not read into memory.
constexpr std::uint64_t cMaxIniFileSize = 16 << 20;

// A NUL character does not occur in a text file: such a file is binary, not an INI file.
bool IsText(const std::string& AText)
{
    return AText.find('\0') == std::string::npos;
}

// A save that failed: the user is told (and the log takes it).
void ReportError(const std::string& AText)
{
    ErrorReport(AText);
}

// A file that is taken as missing is reported once, at loading; it is never written.
void ReportUnreadable(const std::string& AText)
{
    ErrorReport(AText + " (the file is left as it is, and settings are not saved to it)");
}

std::string NumberText(std::int64_t AValue)
{
    return std::to_string(AValue);
}

std::string WithoutGroupSeparators(const std::string& AText)
{
    std::string digits;
    for (char c : AText)
        if (c != ',')
            digits += c;
    return digits;
}

std::int64_t ParseInteger(const std::string& AText)
{
    std::size_t position = 0;
    return ReadInteger(WithoutGroupSeparators(AText), position);
}

std::uint64_t ParseUnsignedInteger(const std::string& AText)
{
    std::size_t position = 0;
    return ReadUnsignedInteger(WithoutGroupSeparators(AText), position);
}
}  // namespace

void TRWFile::SetFileName(const std::string& AValue)
{
    if (AValue == FFileName)
        return;
    FFileName = AValue;
    RWData(false);
}

void SetIniErrorReport(TIniErrorReport AReport)
{
    ErrorReport = AReport != nullptr ? AReport : &LogError;
}

TQIniFile::TQIniFile(const std::string& AFileName)
{
    FFileName = AFileName;
    LoadFromFile();
}

TQIniFile::~TQIniFile()
{
    if (FFileSaved)
        return;
    try {
        UpdateFile();  // reports its own failure
    } catch (const std::exception& e) {
        ReportError(e.what());  // a destructor never throws
    }
}

void TQIniFile::RWData(bool ASave)
{
    if (ASave) {
        UpdateFile();
    } else {
        FreeData();
        LoadFromFile();
    }
}

void TQIniFile::LoadFromFile()
{
    FSections.clear();
    FInMemory  = true;
    FFileSaved = true;
    FKeepFile  = false;
    if (FFileName.empty() || (!FileExists(FFileName) && !DirectoryExists(FFileName)))
        return;
    // From here on the name is taken: whatever cannot be read stays as it is.
    FKeepFile = true;
    std::string text;
    try {
        // Opened without blocking and examined first: a FIFO or device is refused, not waited on.
        text = ReadTextFile(FFileName, cMaxIniFileSize);
    } catch (const EError& e) {
        ReportUnreadable(e.what());
        return;
    }
    if (!IsText(text)) {
        ReportUnreadable("Not a text file: " + FFileName);
        return;
    }
    FKeepFile = false;
    ParseString(text);
}

void TQIniFile::EnsureLoaded()
{
    if (!FInMemory)
        LoadFromFile();
}

void TQIniFile::ParseString(const std::string& AText)
{
    FSections.clear();
    FInMemory        = true;
    TSection* current = nullptr;
    std::size_t position = 0;
    while (position < AText.size()) {
        std::size_t end = AText.find_first_of("\r\n", position);
        if (end == std::string::npos)
            end = AText.size();
        const std::string line = AText.substr(position, end - position);
        if (end == AText.size())
            position = end;
        else if (AText[end] == '\r' && end + 1 < AText.size() && AText[end + 1] == '\n')
            position = end + 2;
        else
            position = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::string name = line.substr(1);
            if (!name.empty() && name.back() == ']')
                name.pop_back();
            FSections.push_back({name, {}});
            current = &FSections.back();
        } else if (current != nullptr) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                current->Keys.emplace_back(line, "");
            else
                current->Keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
}

std::string TQIniFile::AsString()
{
    EnsureLoaded();
    std::string text = "\r\n";
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += "[" + FSections[i].Name + "]\r\n";
        for (const auto& [key, value] : FSections[i].Keys)
            text += key + "=" + value + "\r\n";
    }
    return text;
}

bool TQIniFile::UpdateFile()
{
    if (FFileName.empty())
        return FFileSaved;
    if (FKeepFile) {
        MainLogAdd("Not saved, the unreadable file is kept as it is: " + FFileName, mlWarning);
        FFileSaved = false;
        return false;
    }
    try {
        WriteTextFile(FFileName, cUtf8Mark + AsString());
        FFileSaved = true;
    } catch (const EError& e) {
        ReportError(e.what());
        FFileSaved = false;
    }
    return FFileSaved;
}

void TQIniFile::FreeData()
{
    FSections.clear();
    FInMemory  = false;
    FFileSaved = true;
}

TQIniFile::TSection* TQIniFile::FindSection(const std::string& ASection)
{
    EnsureLoaded();
    for (TSection& section : FSections)
        if (section.Name == ASection)
            return &section;
    return nullptr;
}

const std::string* TQIniFile::FindValue(const std::string& ASection, const std::string& AKey)
{
    TSection* section = FindSection(ASection);
    if (section == nullptr)
        return nullptr;
    for (const auto& [key, value] : section->Keys)
        if (key == AKey)
            return &value;
    return nullptr;
}

std::string TQIniFile::ReadString(const std::string& ASection, const std::string& AKey,
                                  const std::string& ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    return value != nullptr ? *value : ADefault;
}

void TQIniFile::WriteString(const std::string& ASection, const std::string& AKey,
                            const std::string& AValue)
{
    TSection* section = FindSection(ASection);
    if (section == nullptr) {
        FSections.push_back({ASection, {}});
        section = &FSections.back();
    }
    Changed();
    for (auto& [key, value] : section->Keys)
        if (key == AKey) {
            value = AValue;
            return;
        }
    section->Keys.emplace_back(AKey, AValue);
}

bool TQIniFile::ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    return value == nullptr || value->empty() ? ADefault : ParseInteger(*value) != 0;
}

void TQIniFile::WriteBool(const std::string& ASection, const std::string& AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? "1" : "0");
}

std::int64_t TQIniFile::ReadInteger(const std::string& ASection, const std::string& AKey,
                                    std::int64_t ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    return value == nullptr || value->empty() ? ADefault : ParseInteger(*value);
}

void TQIniFile::WriteInteger(const std::string& ASection, const std::string& AKey,
                             std::int64_t AValue)
{
    WriteString(ASection, AKey, NumberText(AValue));
}

std::uint64_t TQIniFile::ReadUInt64(const std::string& ASection, const std::string& AKey,
                                    std::uint64_t ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    return value == nullptr || value->empty() ? ADefault
                                              : ParseUnsignedInteger(*value);
}

void TQIniFile::WriteUInt64(const std::string& ASection, const std::string& AKey,
                            std::uint64_t AValue)
{
    WriteString(ASection, AKey, std::to_string(AValue));
}

double TQIniFile::ReadFloat(const std::string& ASection, const std::string& AKey, double ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr)
        return ADefault;
    double      result = ADefault;
    const char* first  = value->data();
    if (first != value->data() + value->size() && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, value->data() + value->size(), result);
    return error == std::errc() ? result : ADefault;
}

void TQIniFile::WriteFloat(const std::string& ASection, const std::string& AKey, double AValue)
{
    char       buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    WriteString(ASection, AKey, std::string(buffer, result.ptr));
}

void TQIniFile::RWString(const std::string& ASection, const std::string& AKey, std::string& AValue)
{
    if (FSave)
        WriteString(ASection, AKey, AValue);
    else
        AValue = ReadString(ASection, AKey, AValue);
}

void TQIniFile::RWBool(const std::string& ASection, const std::string& AKey, bool& AValue)
{
    if (FSave)
        WriteBool(ASection, AKey, AValue);
    else
        AValue = ReadBool(ASection, AKey, AValue);
}

void TQIniFile::RWNum(const std::string& ASection, const std::string& AKey, std::int64_t& AValue)
{
    if (FSave)
        WriteInteger(ASection, AKey, AValue);
    else
        AValue = ReadInteger(ASection, AKey, AValue);
}

void TQIniFile::RWNum(const std::string& ASection, const std::string& AKey, std::uint64_t& AValue)
{
    if (FSave)
        WriteUInt64(ASection, AKey, AValue);
    else
        AValue = ReadUInt64(ASection, AKey, AValue);
}

void TQIniFile::RWNum(const std::string& ASection, const std::string& AKey, double& AValue)
{
    if (FSave)
        WriteFloat(ASection, AKey, AValue);
    else
        AValue = ReadFloat(ASection, AKey, AValue);
}

void TQIniFile::ReadAndIncrementOrWrite(const std::string& ASection, const std::string& AKey,
                                        std::uint64_t& AValue)
{
    if (FSave)
        WriteUInt64(ASection, AKey, AValue);
    else
        AValue += ReadUInt64(ASection, AKey, 0);
}

bool TQIniFile::SectionExists(const std::string& ASection)
{
    return FindSection(ASection) != nullptr;
}

bool TQIniFile::ValueExists(const std::string& ASection, const std::string& AKey)
{
    return FindValue(ASection, AKey) != nullptr;
}

void TQIniFile::AddSection(const std::string& ASection)
{
    if (FindSection(ASection) != nullptr)
        return;
    FSections.push_back({ASection, {}});
    Changed();
}

void TQIniFile::EmptySection(const std::string& ASection)
{
    TSection* section = FindSection(ASection);
    if (section != nullptr && !section->Keys.empty()) {
        section->Keys.clear();
        Changed();
    }
}

void TQIniFile::DeleteSection(const std::string& ASection)
{
    EnsureLoaded();
    const auto removed = std::erase_if(FSections, [&](const TSection& ASectionItem) {
        return ASectionItem.Name == ASection;
    });
    if (removed != 0)
        Changed();
}

void TQIniFile::DeleteValue(const std::string& ASection, const std::string& AKey)
{
    TSection* section = FindSection(ASection);
    if (section == nullptr)
        return;
    const auto removed = std::erase_if(section->Keys, [&](const auto& APair) { return APair.first == AKey; });
    if (removed != 0)
        Changed();
}

int TQIniFile::SectionCount()
{
    EnsureLoaded();
    return static_cast<int>(FSections.size());
}

std::string TQIniFile::GetSectionName(int AIndex)
{
    EnsureLoaded();
    return AIndex >= 0 && AIndex < SectionCount() ? FSections[static_cast<std::size_t>(AIndex)].Name : "";
}

std::vector<std::string> TQIniFile::SectionKeys(const std::string& ASection)
{
    std::vector<std::string> keys;
    if (const TSection* section = FindSection(ASection))
        for (const auto& pair : section->Keys)
            keys.push_back(pair.first);
    return keys;
}
}  // namespace app
