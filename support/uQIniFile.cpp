#include "support/uQIniFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uFormatting.h"
#include "support/uLog.h"
#include "support/uProjectInfo.h"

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
        CallRWList(true);
        UpdateFile();
    } else {
        FreeData();
        LoadFromFile();
        CallRWList(false);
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

// --- Value forms ---------------------------------------------------------------------------

namespace {
std::string TimeValueText(TDateTime AValue)
{
    const TDateTimeParts parts = DecodeDateTime(AValue);
    return TimeText(AValue, parts.Millisecond != 0 ? 3 : 0, smNone);
}

// The integers of AText separated by ";", when there are exactly ACount of them.
bool ReadIntegerList(const std::string& AText, std::size_t ACount, std::vector<std::int32_t>& AValues)
{
    const std::vector<std::string> parts = SplitText(AText, ';');
    if (parts.size() != ACount)
        return false;
    AValues.clear();
    for (const std::string& part : parts) {
        const std::string text     = Trim(part);
        std::size_t       position = 0;
        const std::int64_t value   = ReadInteger(text, position);
        if (text.empty() || position != text.size() || value < INT32_MIN || value > INT32_MAX)
            return false;
        AValues.push_back(static_cast<std::int32_t>(value));
    }
    return true;
}

std::string IntegerList(std::initializer_list<std::int32_t> AValues)
{
    std::string text;
    for (const std::int32_t value : AValues)
        text += (text.empty() ? "" : ";") + std::to_string(value);
    return text;
}
}  // namespace

TDateTime TQIniFile::ReadDate(const std::string& ASection, const std::string& AKey,
                              TDateTime ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr || value->empty())
        return ADefault;
    const TDateTime date = app::ReadDate(*value);
    return date != 0 ? date : ADefault;
}

void TQIniFile::WriteDate(const std::string& ASection, const std::string& AKey, TDateTime AValue)
{
    WriteString(ASection, AKey, DateText(AValue, smNone));
}

TDateTime TQIniFile::ReadTime(const std::string& ASection, const std::string& AKey,
                              TDateTime ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr || value->empty())
        return ADefault;
    return static_cast<double>(app::ReadTime(*value)) / static_cast<double>(cMillisecondsPerDay);
}

void TQIniFile::WriteTime(const std::string& ASection, const std::string& AKey, TDateTime AValue)
{
    WriteString(ASection, AKey, TimeValueText(AValue));
}

TDateTime TQIniFile::ReadDateTime(const std::string& ASection, const std::string& AKey,
                                  TDateTime ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr || value->empty())
        return ADefault;
    TDateTime result = ADefault;
    return TryReadDateTime(*value, result) ? result : ADefault;
}

void TQIniFile::WriteDateTime(const std::string& ASection, const std::string& AKey,
                              TDateTime AValue)
{
    // Day 0 is written as a date too: a time on 30 December 1899 must not lose its date.
    const TDateTimeParts parts = DecodeDateTime(AValue);
    WriteString(ASection, AKey,
                AValue == 0 ? std::string()
                            : DateText(parts.Year, parts.Month, parts.Day) + " " + TimeValueText(AValue));
}

void TQIniFile::RWDate(const std::string& ASection, const std::string& AKey, TDateTime& AValue)
{
    if (FSave)
        WriteDate(ASection, AKey, AValue);
    else
        AValue = ReadDate(ASection, AKey, AValue);
}

void TQIniFile::RWTime(const std::string& ASection, const std::string& AKey, TDateTime& AValue)
{
    if (FSave)
        WriteTime(ASection, AKey, AValue);
    else
        AValue = ReadTime(ASection, AKey, AValue);
}

void TQIniFile::RWDateTime(const std::string& ASection, const std::string& AKey, TDateTime& AValue)
{
    if (FSave)
        WriteDateTime(ASection, AKey, AValue);
    else
        AValue = ReadDateTime(ASection, AKey, AValue);
}

void TQIniFile::RWNum(const std::string& ASection, const std::string& AKey, float& AValue)
{
    double value = AValue;
    if (FSave) {
        // The shortest text of the float itself, not of its double: 0.1f stays "0.1".
        char       buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
        WriteString(ASection, AKey, std::string(buffer, result.ptr));
        return;
    }
    RWNum(ASection, AKey, value);
    AValue = static_cast<float>(value);
}

void TQIniFile::RWEnum(const std::string& ASection, const std::string& ATypeName,
                       const std::vector<std::string>& ANames, int& AValue)
{
    const std::string key = !ATypeName.empty() && ATypeName[0] == 'T' ? ATypeName.substr(1) : ATypeName;
    if (FSave) {
        const bool named = AValue >= 0 && static_cast<std::size_t>(AValue) < ANames.size();
        WriteString(ASection, key, named ? ANames[static_cast<std::size_t>(AValue)] : std::to_string(AValue));
        return;
    }
    const std::string* value = FindValue(ASection, key);
    if (value == nullptr || value->empty())
        return;
    if ((*value)[0] >= '0' && (*value)[0] <= '9') {
        std::size_t        position = 0;
        const std::int64_t number   = app::ReadInteger(*value, position);
        if (position == value->size() && number < static_cast<std::int64_t>(ANames.size()))
            AValue = static_cast<int>(number);
        return;
    }
    for (std::size_t i = 0; i < ANames.size(); ++i)
        if (SameText(ANames[i], *value)) {
            AValue = static_cast<int>(i);
            return;
        }
}

void TQIniFile::RWPoint(const std::string& ASection, const std::string& AKey, TPoint& AValue)
{
    if (FSave) {
        WriteString(ASection, AKey, IntegerList({AValue.X, AValue.Y}));
        return;
    }
    std::vector<std::int32_t> values;
    const std::string*        value = FindValue(ASection, AKey);
    if (value != nullptr && ReadIntegerList(*value, 2, values))
        AValue = {values[0], values[1]};
}

void TQIniFile::RWRect(const std::string& ASection, const std::string& AKey, TRect& AValue)
{
    if (FSave) {
        WriteString(ASection, AKey, IntegerList({AValue.Left, AValue.Top, AValue.Right, AValue.Bottom}));
        return;
    }
    std::vector<std::int32_t> values;
    const std::string*        value = FindValue(ASection, AKey);
    if (value != nullptr && ReadIntegerList(*value, 4, values))
        AValue = {values[0], values[1], values[2], values[3]};
}

void TQIniFile::RWMultilineString(const std::string& ASection, const std::string& AKey,
                                  std::string& AValue)
{
    if (FSave) {
        WriteString(ASection, AKey, EscapeText(AValue, true));
        return;
    }
    if (const std::string* value = FindValue(ASection, AKey))
        AValue = UnescapeText(*value);
}

void TQIniFile::RWFileName(const std::string& ASection, const std::string& AKey, std::string& AValue)
{
    if (FSave) {
        WriteString(ASection, AKey, AValue);
        return;
    }
    if (const std::string* value = FindValue(ASection, AKey))
        AValue = ExpandEnvironmentMacros(*value);
}

void TQIniFile::RWFileNames(const std::string& ASection, std::vector<std::string>& AValue)
{
    if (FSave) {
        const std::int64_t stored = ReadInteger(ASection, "Count", 0);
        for (std::int64_t i = static_cast<std::int64_t>(AValue.size()); i < stored; ++i)
            DeleteValue(ASection, std::to_string(i));
        WriteInteger(ASection, "Count", static_cast<std::int64_t>(AValue.size()));
        for (std::size_t i = 0; i < AValue.size(); ++i)
            WriteString(ASection, std::to_string(i), AValue[i]);
        return;
    }
    if (!ValueExists(ASection, "Count"))
        return;
    // The count is not trusted further than the keys that are there.
    const std::int64_t count = std::max<std::int64_t>(ReadInteger(ASection, "Count", 0), 0);
    AValue.clear();
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string* name = FindValue(ASection, std::to_string(i));
        if (name == nullptr)
            break;
        AValue.push_back(ExpandEnvironmentMacros(*name));
    }
}

void TQIniFile::RWStringF(const std::string& ASection, const std::string& AKey,
                          const std::function<std::string()>& AGetter,
                          const std::function<void(const std::string&)>& ASetter)
{
    std::string value = AGetter();
    RWString(ASection, AKey, value);
    if (!FSave)
        ASetter(value);
}

void TQIniFile::RWSGF(const std::string& ASection, const std::string& AKey,
                      const std::function<std::int64_t()>& AGetter,
                      const std::function<void(std::int64_t)>& ASetter)
{
    std::int64_t value = AGetter();
    RWNum(ASection, AKey, value);
    if (!FSave)
        ASetter(value);
}

void TQIniFile::RWFGF(const std::string& ASection, const std::string& AKey,
                      const std::function<double()>& AGetter, const std::function<void(double)>& ASetter)
{
    double value = AGetter();
    RWNum(ASection, AKey, value);
    if (!FSave)
        ASetter(value);
}

void TQIniFile::RWBGF(const std::string& ASection, const std::string& AKey,
                      const std::function<bool()>& AGetter, const std::function<void(bool)>& ASetter)
{
    bool value = AGetter();
    RWBool(ASection, AKey, value);
    if (!FSave)
        ASetter(value);
}

void TQIniFile::CallRW(const TRWCallback& ACallback, bool ASave)
{
    const bool saved = FSave;
    FSave            = ASave;
    try {
        ACallback(*this, ASave);
    } catch (...) {
        FSave = saved;
        throw;
    }
    FSave = saved;
}

void TQIniFile::CallRWList(bool ASave)
{
    for (const auto& [handle, callback] : FRWList)
        CallRW(callback, ASave);
}

int TQIniFile::RegisterRW(TRWCallback ACallback)
{
    if (MainLogDebug())
        MainLogAdd("RegisterRW", mlDebug);
    const int handle = FNextRWHandle++;
    FRWList.emplace_back(handle, std::move(ACallback));
    CallRW(FRWList.back().second, false);
    return handle;
}

void TQIniFile::UnregisterRW(int AHandle)
{
    if (MainLogDebug())
        MainLogAdd("UnregisterRW", mlDebug);
    const auto found = std::find_if(FRWList.begin(), FRWList.end(),
                                    [&](const auto& AEntry) { return AEntry.first == AHandle; });
    if (found == FRWList.end())
        return;
    const TRWCallback callback = std::move(found->second);
    FRWList.erase(found);
    CallRW(callback, true);
}

// --- Index operations ------------------------------------------------------------------------

int TQIniFile::GetSectionIndex(const std::string& ASection)
{
    EnsureLoaded();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (FSections[i].Name == ASection)
            return static_cast<int>(i);
    return -1;
}

int TQIniFile::ValueCount(int ASectionIndex)
{
    EnsureLoaded();
    return ASectionIndex >= 0 && ASectionIndex < static_cast<int>(FSections.size())
        ? static_cast<int>(FSections[static_cast<std::size_t>(ASectionIndex)].Keys.size())
        : 0;
}

int TQIniFile::GetValueIndex(int ASectionIndex, const std::string& AKey)
{
    const int count = ValueCount(ASectionIndex);
    for (int i = 0; i < count; ++i)
        if (FSections[static_cast<std::size_t>(ASectionIndex)].Keys[static_cast<std::size_t>(i)].first == AKey)
            return i;
    return -1;
}

bool TQIniFile::GetKeyValue(int ASectionIndex, int AValueIndex, std::string& AKey, std::string& AValue)
{
    if (AValueIndex < 0 || AValueIndex >= ValueCount(ASectionIndex))
        return false;
    const auto& pair = FSections[static_cast<std::size_t>(ASectionIndex)].Keys[static_cast<std::size_t>(AValueIndex)];
    AKey   = pair.first;
    AValue = pair.second;
    return true;
}
}  // namespace app
