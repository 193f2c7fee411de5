/*
 * Keeps an INI file as a list of lines, each with its raw bytes, its line end and its decoded name
 * and value, so that untouched lines can be saved as they were read. Loading finds the text form,
 * splits the bytes and classifies each line; lookups scan the list, and an edit encodes the line
 * concerned again. The typed readers and writers work on the stored text, and the RW methods take
 * their direction from FSave. Callbacks tie owners to the file: RegisterRW loads, RWData runs them
 * all, and UnregisterRW stores one last time. FKeepFile blocks saving over a file that could not
 * be taken over.
 */
#include "support/uQIniFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "support/uDateTime.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uNumberReaders.h"
#include "support/uProjectInfo.h"
#include "support/uRegionalSettings.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uUtf8.h"
#include "support/uVyParser.h"

namespace app {
// Both start as null, so code that may run before they are set must test them.
TQIniFile* MainIni  = nullptr;
TQIniFile* LocalIni = nullptr;

namespace {
// Adapts the argument order: a report gets the level first, the log takes the text first.
void LogReport(TMessageLevel ALevel, const std::string& AText)
{
    MainLogAdd(AText, ALevel);
}

// Constant-initialised, so a report installed by another file's static initialiser stays.
TIniErrorReport ErrorReport = &LogReport;

// The UTF-8 byte order mark. A file created here starts with it, so the next load knows the
// charset without testing the bytes.
constexpr const char* cUtf8Mark = "\xEF\xBB\xBF";

// An INI file of ours never gets near this; a larger file is not read into memory.
constexpr std::uint64_t cMaxIniFileSize = 16 << 20;

// A save that failed: the user is told (and the log takes it).
void ReportError(const std::string& AText)
{
    ErrorReport(mlError, AText);
}

// A file that is kept as it is, reported once, when it is read.
void ReportKept(const std::string& AText)
{
    ErrorReport(mlWarning, AText + " (the file is left as it is, and settings are not saved to it)");
}

// Returns a view into AText, which must outlive the result.
std::string_view TrimBlanks(std::string_view AText)
{
    while (!AText.empty() && IsClassBlank(AText.front()))
        AText.remove_prefix(1);
    while (!AText.empty() && IsClassBlank(AText.back()))
        AText.remove_suffix(1);
    return AText;
}

std::string WithoutGroupSeparators(const std::string& AText)
{
    std::string digits;
    for (char c : AText)
        if (c != ',')
            digits += c;
    return digits;
}

// A stored integer: an optional sign run and decimal digits, every "," removed. Overflow tells
// that the digits went beyond the largest 64-bit value (Magnitude then holds that value).
struct TStoredInteger {
    bool          Negative  = false;
    bool          Overflow  = false;
    std::uint64_t Magnitude = 0;
};

// Reads as far as it can and does not fail: "1,234" gives 1234, "12px" gives 12, and text without
// leading digits gives 0. The callers decide what Overflow and Negative mean for their type.
TStoredInteger ParseStoredInteger(const std::string& AText)
{
    const std::string text = WithoutGroupSeparators(AText);
    TStoredInteger    result;
    std::size_t       position = 0;
    SkipBlanks(text, position);
    for (; position < text.size() && (text[position] == '+' || text[position] == '-'); ++position)
        result.Negative ^= text[position] == '-';
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        const auto digit = static_cast<std::uint64_t>(text[position] - '0');
        // Tests before multiplying, as the product itself would wrap. With 1844674407370955161 so
        // far, a digit 5 still fits and gives the largest value; for a digit 6 the limit drops to
        // 1844674407370955160, and the number overflows.
        if (result.Magnitude > (UINT64_MAX - digit) / 10) {
            result.Overflow  = true;
            result.Magnitude = UINT64_MAX;
        } else if (!result.Overflow) {
            result.Magnitude = result.Magnitude * 10 + digit;
        }
    }
    return result;
}
}  // namespace

void TRWFile::SetFileName(const std::string& AValue)
{
    // The same name does not read the file again, so edits in memory are kept. A new name goes to
    // RWData(false), which reads and does not save first.
    if (AValue == FFileName)
        return;
    FFileName = AValue;
    RWData(false);
}

void SetIniErrorReport(TIniErrorReport AReport)
{
    // Null brings back the log report, so ErrorReport can be called without a test.
    ErrorReport = AReport != nullptr ? AReport : &LogReport;
}

TQIniFile::TQIniFile(const std::string& AFileName)
{
    FFileName = AFileName;
    LoadFromFile();
}

TQIniFile::~TQIniFile()
{
    // A save that failed was reported; the same save would fail the same way.
    if (FFileSaved || FSaveFailed)
        return;
    try {
        UpdateFile();  // reports its own failure
    } catch (const std::exception& e) {
        ReportError(e.what());  // a destructor never throws
    }
}

// Saving lets the callbacks write their values into the lines and then writes the file; the other
// order would save old values. Loading drops the lines, unsaved edits included, reads the file and
// hands the values out.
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
    // Everything is reset before the first return, so an object without a file name, or with a
    // file that does not exist yet, is an empty and usable INI file in UTF-8 with CR LF.
    FLines.clear();
    FMark      = cUtf8Mark;  // a file the program creates
    FForm      = tfUtf8;
    FLineEnd   = "\r\n";
    FInMemory   = true;
    FFileSaved  = true;
    FSaveFailed = false;
    FKeepFile   = false;
    if (FFileName.empty())
        return;
    // Tested before FileExists, which could take such a link for a missing file; a save would then
    // put something in the link's place.
    if (IsDanglingLink(FFileName)) {
        FKeepFile = true;
        ReportKept("The symbolic link " + FFileName + " names " + ResolveSymbolicLinks(FFileName)
                   + ", which does not exist");
        return;
    }
    // A folder of this name also counts as taken and goes on to the read below, instead of passing
    // for a new file.
    if (!FileExists(FFileName) && !DirectoryExists(FFileName))
        return;
    // From here on the name is taken: whatever cannot be read stays as it is.
    FKeepFile = true;
    std::string data;
    try {
        // Opened without blocking and examined first: a FIFO or device is refused, not waited on.
        data = ReadFileBytes(FFileName, cMaxIniFileSize);
    } catch (const EError& e) {
        ReportKept(e.what());
        return;
    }
    // On failure no lines are left, so readers get their defaults.
    if (!ParseBytes(data)) {
        ReportKept("Not a text file of a charset that is read: " + FFileName);
        return;
    }
    // Checked after parsing: the settings of a read-only file can be read, they are just not
    // saved. The link is resolved so that the target's rights count.
    if (IsReadOnlyFile(ResolveSymbolicLinks(FFileName))) {
        ReportKept("Read-only file: " + FFileName);
        return;
    }
    // Cleared only here, after every check; each return above leaves the file protected.
    FKeepFile = false;
}

// FreeData leaves FInMemory false, and the next access then reads the file again.
void TQIniFile::EnsureLoaded()
{
    if (!FInMemory)
        LoadFromFile();
}

// Used to look at a line, not to change it: repaired characters appear in the result, while Raw
// keeps its bytes until the line is edited.
std::string TQIniFile::Decode(std::string_view ARaw) const
{
    switch (FForm) {
    case tfCodePage:
        return CodePageToUtf8(ARaw);
    case tfUtf16LE:
    case tfUtf16BE:
        return Utf16ToUtf8(ARaw, FForm == tfUtf16BE);
    case tfUtf8:
        break;
    }
    return RepairUtf8(ARaw);
}

std::string TQIniFile::Encode(std::string_view AText) const
{
    switch (FForm) {
    case tfCodePage:
        return Utf8ToCodePage(AText);
    case tfUtf16LE:
    case tfUtf16BE:
        return Utf8ToUtf16(AText, FForm == tfUtf16BE);
    case tfUtf8:
        break;
    }
    // A broken byte would make the whole text read as the 8-bit code page next time.
    return RepairUtf8(AText);
}

// Derives Kind, Name and Value from Raw, so it must run again after each change of Raw. Name and
// Value are trimmed.
void TQIniFile::Classify(TLine& ALine, bool AInSection) const
{
    const std::string      text    = Decode(ALine.Raw);
    const std::string_view trimmed = TrimBlanks(text);
    ALine.Kind = lkOther;
    ALine.Name.clear();
    ALine.Value.clear();
    if (trimmed.empty())
        return;
    if (trimmed.front() == '[') {
        std::string_view name  = trimmed.substr(1);
        // The last "]" closes the name, so "[a]b]" is the section "a]b", and "[Main" without one
        // is the section "Main".
        const std::size_t close = name.rfind(']');
        if (close != std::string_view::npos)
            name = name.substr(0, close);
        ALine.Kind = lkSection;
        ALine.Name = TrimBlanks(name);
        return;
    }
    // A line before the first section is no key, so lookups do not see it, but it is kept and
    // saved. The same goes for comments.
    if (!AInSection || trimmed.front() == ';' || trimmed.front() == '#')
        return;
    // Splits at the first "=": "a = b = c" has the name "a" and the value "b = c". A line without
    // "=" is a key with an empty value.
    const std::size_t equals = text.find('=');
    ALine.Kind               = lkKey;
    if (equals == std::string::npos) {
        ALine.Name = trimmed;
        return;
    }
    ALine.Name  = TrimBlanks(std::string_view(text).substr(0, equals));
    ALine.Value = TrimBlanks(std::string_view(text).substr(equals + 1));
}

// Cuts AData from AStart, behind the mark, into lines without changing a byte. CR LF, LF and CR
// alone each end a line. FForm must be set before, as it decides the unit size and the decoding.
void TQIniFile::SetLines(std::string_view AData, std::size_t AStart)
{
    FLines.clear();
    FLineEnd.clear();
    const bool        wide = FForm == tfUtf16LE || FForm == tfUtf16BE;
    const std::size_t unit = wide ? 2 : 1;
    // The ASCII character of the unit at APosition, or 0 for any other.
    auto charAt = [&](std::size_t APosition) -> char {
        if (!wide)
            return AData[APosition];
        // Looks at the whole unit: in UTF-16LE the bytes 0A 0D are the single character U+0D0A,
        // not a line break.
        const char high = AData[APosition + (FForm == tfUtf16BE ? 0 : 1)];
        return high == 0 ? AData[APosition + (FForm == tfUtf16BE ? 1 : 0)] : '\0';
    };
    bool        inSection = false;
    std::size_t start     = AStart;
    std::size_t position  = AStart;
    // The bound keeps charAt from reading half a unit at the end of the data.
    while (position + unit <= AData.size()) {
        const char c = charAt(position);
        if (c != '\r' && c != '\n') {
            position += unit;
            continue;
        }
        std::size_t end = position + unit;
        if (c == '\r' && end + unit <= AData.size() && charAt(end) == '\n')
            end += unit;
        TLine line;
        line.Raw = AData.substr(start, position - start);
        line.End = AData.substr(position, end - position);
        // The first line end found becomes the one for lines added later, so new lines match the
        // file.
        if (FLineEnd.empty())
            FLineEnd = Decode(line.End);
        Classify(line, inSection);
        // Stays true once a section was seen; from there on a line that is no comment, header or
        // blank is a key.
        inSection = inSection || line.Kind == lkSection;
        FLines.push_back(std::move(line));
        start = position = end;
    }
    if (start < AData.size()) {  // a last line without an end (an odd last byte of UTF-16 too)
        TLine line;
        line.Raw = AData.substr(start);
        Classify(line, inSection);
        FLines.push_back(std::move(line));
    }
    if (FLineEnd.empty())
        FLineEnd = "\r\n";
    FInMemory = true;
}

void TQIniFile::ParseString(const std::string& AText)
{
    // The text is taken as UTF-8 without a search for a mark. FMark keeps what it held and still
    // goes in front in AsBytes.
    FForm = tfUtf8;
    SetLines(AText, 0);
}

bool TQIniFile::ParseBytes(const std::string& AData)
{
    std::size_t        markLength = 0;
    const TFileCharset charset    = DetectCharset(AData, markLength);
    FLines.clear();
    FInMemory = true;
    switch (charset) {
    case fcUnknown:
        // Without a mark the bytes decide: text that is valid UTF-8, plain ASCII included, is read
        // as such, and the rest as the 8-bit code page.
        FForm = IsValidUtf8(AData) ? tfUtf8 : tfCodePage;
        break;
    case fcUTF8:
        FForm = tfUtf8;
        break;
    case fcUTF16LE:
        FForm = tfUtf16LE;
        break;
    case fcUTF16BE:
        FForm = tfUtf16BE;
        break;
    default:
        return false;
    }
    // Kept apart from the lines, so the mark is not part of the first name and is written back
    // unchanged.
    FMark = AData.substr(0, markLength);
    SetLines(AData, markLength);
    // A NUL character does not occur in a text file: such a file is binary, not an INI file.
    for (const TLine& line : FLines)
        if (Decode(line.Raw).find('\0') != std::string::npos) {
            FLines.clear();
            return false;
        }
    return true;
}

std::string TQIniFile::AsString()
{
    EnsureLoaded();
    std::string text;
    for (const TLine& line : FLines)
        text += Decode(line.Raw) + Decode(line.End);
    return text;
}

std::string TQIniFile::AsBytes()
{
    EnsureLoaded();
    std::string bytes = FMark;
    // Raw bytes are joined without decoding, so a line that was not edited comes out exactly as it
    // was read.
    for (const TLine& line : FLines)
        bytes += line.Raw + line.End;
    // Text in the 8-bit code page is told from UTF-8 only by being no valid UTF-8. Once a change
    // has made it valid (the one broken sequence was in a replaced value), its other bytes would
    // read as UTF-8, and so mean other characters: the whole text then becomes UTF-8, so that
    // every line keeps what it says.
    if (FForm == tfCodePage && IsValidUtf8(bytes)
        && std::any_of(bytes.begin(), bytes.end(), [](char AChar) { return static_cast<unsigned char>(AChar) >= 0x80; })) {
        // The line ends need no conversion, as CR and LF are the same bytes in both forms.
        for (TLine& line : FLines)
            line.Raw = Decode(line.Raw);
        FForm = tfUtf8;
        // Joins the lines once more. FForm is now tfUtf8, so the test above fails and the
        // recursion ends there.
        return AsBytes();
    }
    return bytes;
}

bool TQIniFile::UpdateFile()
{
    if (FFileName.empty())
        return FFileSaved;
    if (FKeepFile) {
        // Goes to the log alone: the user was already told through ErrorReport when the file was
        // read.
        MainLogAdd("Not saved, the file is kept as it is: " + FFileName, mlWarning);
        FFileSaved = false;
        return false;
    }
    try {
        WriteTextFile(FFileName, AsBytes());
        FFileSaved = true;
    } catch (const EError& e) {
        ReportError("Not saved: " + FFileName + ": " + e.what());
        FFileSaved = false;
    }
    // Tells the destructor that this state was tried in vain, so it does not try and report again.
    FSaveFailed = !FFileSaved;
    return FFileSaved;
}

void TQIniFile::FreeData()
{
    FLines.clear();
    FInMemory  = false;
    // The dropped lines no longer count as unsaved, otherwise the destructor would write a file
    // for them.
    FFileSaved = true;
}

TQIniFile::TLine TQIniFile::NewLine(const std::string& AText) const
{
    TLine line;
    line.Raw = Encode(AText);
    line.End = Encode(FLineEnd);
    // Classified as if inside a section, so a "key=value" text becomes a key. The caller must
    // therefore insert it behind a section header.
    Classify(line, true);
    return line;
}

// AIndex may be at most the number of lines. Lines behind it move up, so indexes and value
// pointers taken before no longer fit.
void TQIniFile::InsertLine(std::size_t AIndex, TLine ALine)
{
    // Only the last line can lack its end; a line put after it gives it one. A half UTF-16 unit
    // there (an odd last byte) would shift every unit after it: it becomes U+FFFD, as it reads.
    if (AIndex > 0 && FLines[AIndex - 1].End.empty()) {
        TLine& last = FLines[AIndex - 1];
        if ((FForm == tfUtf16LE || FForm == tfUtf16BE) && last.Raw.size() % 2 != 0)
            last.Raw = Encode(Decode(last.Raw));
        last.End = Encode(FLineEnd);
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(AIndex), std::move(ALine));
}

// Names are compared in exact case. The first section of a name wins, so values in a later section
// of the same name are not found.
std::size_t TQIniFile::FindSectionLine(const std::string& ASection)
{
    EnsureLoaded();
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == lkSection && FLines[i].Name == ASection)
            return i;
    return cNone;
}

// The index behind the section's last line: the next header or the end of the list. Comments and
// empty lines before the next header belong to this section.
std::size_t TQIniFile::SectionEnd(std::size_t AHeader) const
{
    std::size_t end = AHeader + 1;
    while (end < FLines.size() && FLines[end].Kind != lkSection)
        ++end;
    return end;
}

std::size_t TQIniFile::FindKeyLine(const std::string& ASection, const std::string& AKey)
{
    const std::size_t header = FindSectionLine(ASection);
    if (header == cNone)
        return cNone;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (FLines[i].Kind == lkKey && FLines[i].Name == AKey)
            return i;
    return cNone;
}

std::size_t TQIniFile::SectionLine(int ASectionIndex)
{
    EnsureLoaded();
    int index = 0;
    // The right side of && runs only for headers, so index counts sections, not lines. A negative
    // index matches none and gives cNone.
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == lkSection && index++ == ASectionIndex)
            return i;
    return cNone;
}

std::size_t TQIniFile::AppendSection(const std::string& ASection)
{
    EnsureLoaded();
    // A new file starts with an empty line; in any file, an empty line comes before the section.
    if (FLines.empty() || !TrimBlanks(Decode(FLines.back().Raw)).empty())
        InsertLine(FLines.size(), NewLine(""));
    InsertLine(FLines.size(), NewLine("[" + ASection + "]"));
    Changed();
    // The header was put at the end, so this is its index, which WriteString uses to insert the
    // key.
    return FLines.size() - 1;
}

// The pointer leads into FLines and holds until the lines change. Null means the key is missing,
// which is not the same as an empty value.
const std::string* TQIniFile::FindValue(const std::string& ASection, const std::string& AKey)
{
    const std::size_t line = FindKeyLine(ASection, AKey);
    return line == cNone ? nullptr : &FLines[line].Value;
}

void TQIniFile::ReportOutOfRange(const std::string& ASection, const std::string& AKey,
                                 const std::string& AValue, const std::string& ATaken) const
{
    ErrorReport(mlWarning, "Number out of range in " + FFileName + ", section " + QuotedStr(ASection)
                               + ", key " + QuotedStr(AKey) + ": " + QuotedStr(AValue) + " (" + ATaken
                               + " is taken)");
}

// An empty stored value is returned as "". The default is for a missing key alone, while the
// number readers also take it for an empty value.
std::string TQIniFile::ReadString(const std::string& ASection, const std::string& AKey,
                                  const std::string& ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    return value != nullptr ? *value : ADefault;
}

void TQIniFile::WriteString(const std::string& ASection, const std::string& AKey,
                            const std::string& AValue)
{
    Changed();
    const std::size_t found = FindKeyLine(ASection, AKey);
    if (found != cNone) {
        TLine& line = FLines[found];
        if (line.Value == AValue)
            return;  // the line keeps its bytes
        // Only the value is replaced: the key, the blanks around "=" and after the value stay.
        std::string       text   = Decode(line.Raw);
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            text += "=" + AValue;
        } else {
            // Narrows the range to the old value without its blanks: writing 12 into "Size = 10  "
            // gives "Size = 12  ". With no old value the new one goes behind the blanks.
            std::size_t start = equals + 1;
            SkipBlanks(text, start);
            std::size_t end = text.size();
            while (end > start && IsClassBlank(text[end - 1]))
                --end;
            text.replace(start, end - start, AValue);
        }
        line.Raw = Encode(text);
        // Name and Value are derived from Raw and would otherwise still give the old value.
        Classify(line, true);
        return;
    }
    std::size_t header = FindSectionLine(ASection);
    if (header == cNone)
        header = AppendSection(ASection);
    // The new key goes behind the last key, before the blank lines and comments that close the
    // section. With a header at 4, keys at 5 and 6, an empty line at 7 and the next header at 8,
    // after is 6 and the line goes in at 7.
    std::size_t       after = header;
    const std::size_t end   = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (FLines[i].Kind == lkKey)
            after = i;
    InsertLine(after + 1, NewLine(AKey + "=" + AValue));
}

bool TQIniFile::ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    // Any number but zero is true, "-1" included; text without leading digits has magnitude 0 and
    // is false.
    return value == nullptr || value->empty() ? ADefault : ParseStoredInteger(*value).Magnitude != 0;
}

void TQIniFile::WriteBool(const std::string& ASection, const std::string& AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? "1" : "0");
}

std::int64_t TQIniFile::ReadInteger(const std::string& ASection, const std::string& AKey,
                                    std::int64_t ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr || value->empty())
        return ADefault;
    const TStoredInteger number = ParseStoredInteger(*value);
    // The negative side reaches one further than the positive: magnitude 9223372036854775808 is
    // valid with a minus and out of range without. An out-of-range number is reported and becomes
    // the nearest limit.
    constexpr auto       limit  = static_cast<std::uint64_t>(INT64_MAX);
    if (number.Negative && (number.Overflow || number.Magnitude > limit + 1)) {
        ReportOutOfRange(ASection, AKey, *value, std::to_string(INT64_MIN));
        return INT64_MIN;
    }
    if (number.Negative)
        return number.Magnitude == limit + 1 ? INT64_MIN : -static_cast<std::int64_t>(number.Magnitude);
    if (number.Overflow || number.Magnitude > limit) {
        ReportOutOfRange(ASection, AKey, *value, std::to_string(INT64_MAX));
        return INT64_MAX;
    }
    return static_cast<std::int64_t>(number.Magnitude);
}

void TQIniFile::WriteInteger(const std::string& ASection, const std::string& AKey,
                             std::int64_t AValue)
{
    WriteString(ASection, AKey, std::to_string(AValue));
}

std::uint64_t TQIniFile::ReadUInt64(const std::string& ASection, const std::string& AKey,
                                    std::uint64_t ADefault)
{
    const std::string* value = FindValue(ASection, AKey);
    if (value == nullptr || value->empty())
        return ADefault;
    const TStoredInteger number = ParseStoredInteger(*value);
    if (number.Negative && number.Magnitude != 0) {
        ReportOutOfRange(ASection, AKey, *value, "0");  // the nearest value, not the two's complement
        return 0;
    }
    // Only reported here; ParseStoredInteger has already set the magnitude to the largest value.
    if (number.Overflow)
        ReportOutOfRange(ASection, AKey, *value, std::to_string(UINT64_MAX));
    // A negative number other than zero returned above, so this covers "-0".
    return number.Negative ? 0 : number.Magnitude;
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
    // from_chars accepts a minus but no plus, so a leading "+" is stepped over. Unlike a
    // locale-based reader it expects "." as the decimal point.
    if (first != value->data() + value->size() && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, value->data() + value->size(), result);
    if (error == std::errc::result_out_of_range) {
        char       buffer[64];
        const auto taken = std::to_chars(buffer, buffer + sizeof buffer, ADefault);
        ReportOutOfRange(ASection, AKey, *value, std::string(buffer, taken.ptr));
        return ADefault;
    }
    // Characters behind the number are ignored: "1.5 cm" gives 1.5. An empty or non-numeric text
    // gives the default.
    return error == std::errc() ? result : ADefault;
}

void TQIniFile::WriteFloat(const std::string& ASection, const std::string& AKey, double AValue)
{
    char       buffer[64];
    // to_chars without a precision writes the shortest text that reads back as the same double,
    // and 64 characters are enough for it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    WriteString(ASection, AKey, std::string(buffer, result.ptr));
}

// Pattern of the RW methods: when saving, AValue is written; when loading, it is both the default
// and the place for the result, so a missing key leaves it unchanged.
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
        AValue = SaturatingAdd(AValue, ReadUInt64(ASection, AKey, 0));  // a full counter stays full
}


bool TQIniFile::SectionExists(const std::string& ASection)
{
    return FindSectionLine(ASection) != cNone;
}

bool TQIniFile::ValueExists(const std::string& ASection, const std::string& AKey)
{
    return FindKeyLine(ASection, AKey) != cNone;
}

void TQIniFile::AddSection(const std::string& ASection)
{
    if (FindSectionLine(ASection) == cNone)
        AppendSection(ASection);
}

// Removes the keys but keeps the header, comments and empty lines, so the section still exists.
// Only the first section of this name is touched.
void TQIniFile::EmptySection(const std::string& ASection)
{
    const std::size_t header = FindSectionLine(ASection);
    if (header == cNone)
        return;
    const std::size_t end     = SectionEnd(header);
    const auto        removed = std::erase_if(FLines, [&, i = std::size_t(0)](const TLine& ALine) mutable {
        const std::size_t index = i++;
        return index > header && index < end && ALine.Kind == lkKey;
    });
    // With no key removed, the file does not count as changed.
    if (removed != 0)
        Changed();
}

void TQIniFile::DeleteSection(const std::string& ASection)
{
    // Repeats until no section of the name is left; otherwise a second one, hidden until now,
    // would become the one that is found.
    for (std::size_t header = FindSectionLine(ASection); header != cNone;
         header              = FindSectionLine(ASection)) {
        // The section line and its lines up to its last key go, and the empty lines after them;
        // comments after the last key stay, as they may speak of the next section.
        const std::size_t end  = SectionEnd(header);
        std::size_t       last = header + 1;
        for (std::size_t i = header + 1; i < end; ++i)
            if (FLines[i].Kind == lkKey)
                last = i + 1;
        while (last < end && TrimBlanks(Decode(FLines[last].Raw)).empty())
            ++last;
        std::size_t first = header;
        if (last == FLines.size())  // nothing follows: the empty lines before it go too
            while (first > 0 && FLines[first - 1].Kind == lkOther
                   && TrimBlanks(Decode(FLines[first - 1].Raw)).empty())
                --first;
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(first),
                     FLines.begin() + static_cast<std::ptrdiff_t>(last));
        Changed();
    }
}

void TQIniFile::DeleteValue(const std::string& ASection, const std::string& AKey)
{
    // Removes each key of this name in the first section of that name, so that no duplicate turns
    // up with an older value.
    for (std::size_t line = FindKeyLine(ASection, AKey); line != cNone; line = FindKeyLine(ASection, AKey)) {
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(line));
        Changed();
    }
}

int TQIniFile::SectionCount()
{
    EnsureLoaded();
    return static_cast<int>(std::count_if(FLines.begin(), FLines.end(),
                                          [](const TLine& ALine) { return ALine.Kind == lkSection; }));
}

std::string TQIniFile::GetSectionName(int AIndex)
{
    const std::size_t line = SectionLine(AIndex);
    return line == cNone ? "" : FLines[line].Name;
}

// Names in file order; a key that occurs twice is listed twice.
std::vector<std::string> TQIniFile::SectionKeys(const std::string& ASection)
{
    std::vector<std::string> keys;
    const std::size_t        header = FindSectionLine(ASection);
    if (header == cNone)
        return keys;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (FLines[i].Kind == lkKey)
            keys.push_back(FLines[i].Name);
    return keys;
}

// --- Value forms ---------------------------------------------------------------------------

namespace {
std::string TimeValueText(TDateTime AValue)
{
    const TDateTimeParts parts = DecodeDateTime(AValue);
    // Milliseconds are written only when there are any, so whole seconds keep the short form.
    return TimeText(AValue, parts.Millisecond != 0 ? 3 : 0, smNone);
}

// The integers of AText separated by ";", when there are exactly ACount of them.
bool ReadIntegerList(const std::string& AText, std::size_t ACount, std::vector<std::int32_t>& AValues)
{
    const std::vector<std::string> parts = SplitText(AText, ';');
    // The count is checked first, so "1;2;3" is no point. Callers use AValues only on true, as a
    // failure halfway leaves it partly filled.
    if (parts.size() != ACount)
        return false;
    AValues.clear();
    for (const std::string& part : parts) {
        const std::string text     = Trim(part);
        std::size_t       position = 0;
        const std::int64_t value   = ReadInteger(text, position);
        // The whole part must be a number within 32 bits: "10; 20" passes, as blanks are trimmed,
        // while "10;20x" and "10;" fail.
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
    // A result of 0 counts as unreadable and gives the default.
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
    // The time of day in milliseconds becomes a fraction of a day: noon is 43200000 / 86400000 =
    // 0.5.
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
    // The default is returned explicitly, so it does not matter what a failed attempt leaves in
    // result.
    return TryReadDateTime(*value, result) ? result : ADefault;
}

void TQIniFile::WriteDateTime(const std::string& ASection, const std::string& AKey,
                              TDateTime AValue)
{
    // Day 0 is written as a date too: a time on 30 December 1899 must not lose its date.
    const TDateTimeParts parts = DecodeDateTime(AValue);
    // The value 0 stands for no date and is written as an empty text, which ReadDateTime turns
    // back into its default.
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
    // FSave is false here, so this call reads. The old value travels through double and back
    // without loss when the key is missing.
    RWNum(ASection, AKey, value);
    AValue = static_cast<float>(value);
}

void TQIniFile::RWEnum(const std::string& ASection, const std::string& ATypeName,
                       const std::vector<std::string>& ANames, int& AValue)
{
    // The key is the type name without its leading "T": "TColor" is stored under "Color".
    const std::string key = !ATypeName.empty() && ATypeName[0] == 'T' ? ATypeName.substr(1) : ATypeName;
    if (FSave) {
        // A value without a name is written as its number, so nothing is read past the end of
        // ANames.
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
        // A number must fill the whole text and be below the count of names, otherwise AValue
        // stays. Names are tried only for text that does not start with a digit.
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
    // A list that is missing, has another count or holds a bad number leaves AValue as it is; no
    // coordinate is taken alone.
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
        // A raw line break would end the line in the file and turn the rest of the text into lines
        // of its own.
        WriteString(ASection, AKey, EscapeText(AValue, true));
        return;
    }
    // Unescapes stored text only. Going through ReadString would also unescape the caller's own
    // value when the key is missing.
    if (const std::string* value = FindValue(ASection, AKey))
        AValue = UnescapeText(*value);
}

void TQIniFile::RWFileName(const std::string& ASection, const std::string& AKey, std::string& AValue)
{
    if (FSave) {
        WriteString(ASection, AKey, AValue);
        return;
    }
    // As above, only a stored name is expanded, not the caller's default.
    if (const std::string* value = FindValue(ASection, AKey))
        AValue = ExpandEnvironmentMacros(*value);
}

void TQIniFile::RWFileNames(const std::string& ASection, std::vector<std::string>& AValue)
{
    if (FSave) {
        // The old count must be read before the new one replaces it. With 5 stored and 3 to save,
        // the keys "3" and "4" are deleted, so no surplus names remain.
        const std::int64_t stored = ReadInteger(ASection, "Count", 0);
        for (std::int64_t i = static_cast<std::int64_t>(AValue.size()); i < stored; ++i)
            DeleteValue(ASection, std::to_string(i));
        WriteInteger(ASection, "Count", static_cast<std::int64_t>(AValue.size()));
        for (std::size_t i = 0; i < AValue.size(); ++i)
            WriteString(ASection, std::to_string(i), AValue[i]);
        return;
    }
    // Without a count nothing was stored, and the caller's list stays; a count of 0 empties it.
    if (!ValueExists(ASection, "Count"))
        return;
    // The count is not trusted further than the keys that are there.
    const std::int64_t count = std::max<std::int64_t>(ReadInteger(ASection, "Count", 0), 0);
    AValue.clear();
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string* name = FindValue(ASection, std::to_string(i));
        // Stops at the first missing key, so a huge count in a damaged file costs no more than the
        // names present.
        if (name == nullptr)
            break;
        AValue.push_back(ExpandEnvironmentMacros(*name));
    }
}

// For values behind accessors: the getter gives the value to save or the default to load, and the
// setter runs only when loading. Since a default is passed on too, the setter also runs for a
// missing key. The next three methods work the same way.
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
    // The old direction is put back afterwards, also when the callback throws, so a call from
    // within another callback does not turn the outer one around.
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
    // Handles count up and are not taken from the position in the list, so they stay valid when
    // other entries are removed.
    const int handle = FNextRWHandle++;
    FRWList.emplace_back(handle, std::move(ACallback));
    // The new owner gets its stored values at once, before it has the handle.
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
    // Moved out first, as erase destroys the entry. The last call stores the owner's values in the
    // lines; writing the file is left to a later UpdateFile.
    const TRWCallback callback = std::move(found->second);
    FRWList.erase(found);
    CallRW(callback, true);
}

// --- Index operations ------------------------------------------------------------------------

int TQIniFile::GetSectionIndex(const std::string& ASection)
{
    EnsureLoaded();
    int index = 0;
    for (const TLine& line : FLines)
        if (line.Kind == lkSection) {
            if (line.Name == ASection)
                return index;
            ++index;
        }
    return -1;
}

int TQIniFile::ValueCount(int ASectionIndex)
{
    const std::size_t header = SectionLine(ASectionIndex);
    if (header == cNone)
        return 0;
    const std::size_t end = SectionEnd(header);
    return static_cast<int>(std::count_if(FLines.begin() + static_cast<std::ptrdiff_t>(header) + 1,
                                          FLines.begin() + static_cast<std::ptrdiff_t>(end),
                                          [](const TLine& ALine) { return ALine.Kind == lkKey; }));
}

// Counts keys only, not lines, so the result fits the AValueIndex of GetKeyValue; -1 when the
// section or key is missing.
int TQIniFile::GetValueIndex(int ASectionIndex, const std::string& AKey)
{
    const std::size_t header = SectionLine(ASectionIndex);
    if (header == cNone)
        return -1;
    int               index = 0;
    const std::size_t end   = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (FLines[i].Kind == lkKey) {
            if (FLines[i].Name == AKey)
                return index;
            ++index;
        }
    return -1;
}

// Walks the section's keys in file order, 0-based. On false, AKey and AValue are untouched, so a
// caller can loop until the first false.
bool TQIniFile::GetKeyValue(int ASectionIndex, int AValueIndex, std::string& AKey, std::string& AValue)
{
    const std::size_t header = SectionLine(ASectionIndex);
    if (header == cNone || AValueIndex < 0)
        return false;
    int               index = 0;
    const std::size_t end   = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (FLines[i].Kind == lkKey && index++ == AValueIndex) {
            AKey   = FLines[i].Name;
            AValue = FLines[i].Value;
            return true;
        }
    return false;
}
}  // namespace app
