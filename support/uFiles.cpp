#include "support/uFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/uErrors.h"
#include "support/uFormatting.h"
#include "support/uLog.h"
#include "support/uProjectInfo.h"

namespace app {
namespace {
struct TMark {
    TFileCharset Charset;
    const char*  Bytes;
    std::size_t  Length;
};
// In the order they are tried; the first match wins.
constexpr TMark cMarks[] = {
    {fcUTF8, "\xEF\xBB\xBF", 3},          {fcUTF16BE, "\xFE\xFF", 2},
    {fcUTF16LE, "\xFF\xFE", 2},           {fcUTF32BE, "\x00\x00\xFE\xFF", 4},
    {fcUTF32LE, "\xFF\xFE\x00\x00", 4},   {fcUTF7a, "\x2B\x2F\x76\x38", 4},
    {fcUTF7b, "\x2B\x2F\x76\x39", 4},     {fcUTF7c, "\x2B\x2F\x76\x2B", 4},
    {fcUTF7d, "\x2B\x2F\x76\x2F", 4},     {fcUTF1, "\xF7\x64\x4C", 3},
    {fcUTFEBCDIC, "\xDD\x73\x66\x73", 4}, {fcSCSU, "\x0E\xFE\xFF", 3},
    {fcBOCU1, "\xFB\xEE\x28", 3},         {fcBOCU1b, "\xFB\xEE\x28\xFF", 4},
    {fcGB18030, "\x84\x31\x95\x33", 4},
};

[[noreturn]] void RaiseIOError(const std::string& APath, int AError = errno)
{
    throw EIOException(std::string(std::strerror(AError)) + ": " + APath);
}

void LogDebug(TLogger* ALogger, const std::string& AText)
{
    if (ALogger != nullptr && ALogger->Debug())
        ALogger->Add(AText, mlDebug);
}

std::string StartFolderAtStart()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return "/";
    const std::string folder(buffer);
    return folder.back() == '/' ? folder : folder + "/";
}

// Read while the program's modules are set up, before anything can change the folder.
const std::string cStartFolder = StartFolderAtStart();

std::string Utf16ToUtf8(const std::string& AData, std::size_t AStart, bool ABigEndian)
{
    std::string   result;
    std::uint32_t high = 0;
    for (std::size_t i = AStart; i + 1 < AData.size(); i += 2) {
        const auto first  = static_cast<unsigned char>(AData[i]);
        const auto second = static_cast<unsigned char>(AData[i + 1]);
        const std::uint32_t unit = ABigEndian ? (first << 8 | second) : (second << 8 | first);
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && high != 0)
            AppendUtf8(result, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        else
            AppendUtf8(result, unit);
        high = 0;
    }
    return result;
}

// The counters are plain fields so that the statistics can copy them as a whole; increments
// from several threads go through atomic references.
std::atomic_ref<std::uint64_t> Counter(std::uint64_t& AField)
{
    return std::atomic_ref<std::uint64_t>(AField);
}
}  // namespace

TFileStatistics& FileStatistics()
{
    static TFileStatistics statistics;
    return statistics;
}

void CountFileRead(std::uint64_t ABytes)
{
    TFileStatistics& statistics = FileStatistics();
    Counter(statistics.ReadCount).fetch_add(1, std::memory_order_relaxed);
    Counter(statistics.ReadBytes).fetch_add(ABytes, std::memory_order_relaxed);
}

void CountFileWrite(std::uint64_t ABytes)
{
    TFileStatistics& statistics = FileStatistics();
    Counter(statistics.WriteCount).fetch_add(1, std::memory_order_relaxed);
    Counter(statistics.WriteBytes).fetch_add(ABytes, std::memory_order_relaxed);
}

std::string FileModeName(TFileMode AMode)
{
    switch (AMode) {
    case fmReadOnly:
        return "ReadOnly";
    case fmRewrite:
        return "Rewrite";
    case fmAppend:
        return "Append";
    case fmReadAndWrite:
        return "ReadAndWrite";
    }
    return "";
}

TFileCharset DetectCharset(const std::string& AData, std::size_t& AMarkLength)
{
    for (const TMark& mark : cMarks)
        if (AData.size() >= mark.Length && AData.compare(0, mark.Length, mark.Bytes, mark.Length) == 0) {
            AMarkLength = mark.Length;
            return mark.Charset;
        }
    AMarkLength = 0;
    return fcUnknown;
}

std::string DecodeText(const std::string& AData, const std::string& AFileName)
{
    std::size_t        markLength = 0;
    const TFileCharset charset    = DetectCharset(AData, markLength);
    switch (charset) {
    case fcUnknown:
        return AData;
    case fcUTF8:
        return AData.substr(markLength);
    case fcUTF16LE:
    case fcUTF16BE:
        return Utf16ToUtf8(AData, markLength, charset == fcUTF16BE);
    default:
        throw EIOException(FormatPlaceholders("Unsupported charset in file %1", {AFileName}));
    }
}

TFile::TFile() : FLogger(MainLog) { }

TFile::~TFile()
{
    Close();
}

void TFile::Open(const std::string& AFileName, TFileMode AMode)
{
    Close();
    int flags = O_CLOEXEC;
    switch (AMode) {
    case fmReadOnly:
        flags |= O_RDONLY;
        break;
    case fmRewrite:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case fmAppend:
        flags |= O_RDWR | O_CREAT | O_APPEND;
        break;
    case fmReadAndWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    LogDebug(FLogger, "Opening for " + FileModeName(AMode) + " " + AFileName);
    const int handle = ::open(AFileName.c_str(), flags, 0644);
    if (handle < 0)
        RaiseIOError(AFileName);
    struct stat status {};
    if (fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(handle);
        RaiseIOError(AFileName, EISDIR);
    }
    FHandle   = handle;
    FFileName = AFileName;
    FMode     = AMode;
}

void TFile::Close()
{
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

bool TFile::TryLock()
{
    return Opened() && flock(FHandle, LOCK_EX | LOCK_NB) == 0;
}

std::string TFile::ReadAll()
{
    std::string result;
    char        buffer[65536];
    off_t       offset = 0;
    for (;;) {
        const ssize_t count = pread(FHandle, buffer, sizeof buffer, offset);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            RaiseIOError(FFileName);
        }
        if (count == 0)
            break;
        CountFileRead(static_cast<std::uint64_t>(count));
        result.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
    if (FLogger != nullptr && FLogger->Debug())
        FLogger->Add("Reading " + ByteSizeText(result.size(), smFixed) + " from " + FFileName, mlDebug);
    return result;
}

void TFile::Write(const std::string& AData)
{
    std::size_t written = 0;
    while (written < AData.size()) {
        const ssize_t count = ::write(FHandle, AData.data() + written, AData.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            if (FLogger != nullptr && FLogger->Warning())
                FLogger->Add("Writing only " + std::to_string(written) + "/"
                                 + std::to_string(AData.size()) + " to " + FFileName,
                             mlWarning);
            RaiseIOError(FFileName, error);
        }
        written += static_cast<std::size_t>(count);
    }
    CountFileWrite(AData.size());
    if (FLogger != nullptr && FLogger->Debug())
        FLogger->Add("Writing " + std::to_string(AData.size()) + " to " + FFileName, mlDebug);
}

void TFile::Flush()
{
    if (Opened() && fdatasync(FHandle) != 0 && errno != EINVAL)
        RaiseIOError(FFileName);
}

std::uint64_t TFile::Size() const
{
    struct stat status {};
    if (!Opened() || fstat(FHandle, &status) != 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

bool FileExists(const std::string& AFileName)
{
    struct stat status {};
    return !AFileName.empty() && stat(AFileName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool RegularFileExists(const std::string& AFileName)
{
    struct stat status {};
    return !AFileName.empty() && stat(AFileName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool DirectoryExists(const std::string& ADirectory)
{
    struct stat status {};
    return !ADirectory.empty() && stat(ADirectory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void ForceDirectories(const std::string& ADirectory)
{
    std::string path = ADirectory;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || DirectoryExists(path))
        return;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        ForceDirectories(path.substr(0, slash));
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        RaiseIOError(path);
    if (!DirectoryExists(path))
        RaiseIOError(path, ENOTDIR);
}

std::string ReadTextFile(const std::string& AFileName)
{
    TFile file;
    file.Open(AFileName, fmReadOnly);
    return DecodeText(file.ReadAll(), AFileName);
}

bool WriteTextFile(const std::string& AFileName, const std::string& AText)
{
    // Only a plain file is compared: opening a FIFO to read it would wait for a writer.
    if (RegularFileExists(AFileName)) {
        try {
            TFile file;
            file.Open(AFileName, fmReadOnly);
            if (file.ReadAll() == AText)
                return false;
        } catch (const EIOException&) {
            // unreadable: written anew below
        }
    }
    const std::string temporary = ExtractFilePath(AFileName) + ".~" + ExtractFileName(AFileName)
        + "." + std::to_string(getpid());
    try {
        TFile file;
        file.Open(temporary, fmRewrite);
        file.Write(AText);
        file.Flush();
        file.Close();
        RenameFile(temporary, AFileName);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    return true;
}

bool CanOpenForReadWrite(const std::string& AFileName)
{
    const int handle = ::open(AFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle < 0)
        return false;
    ::close(handle);
    return true;
}

bool SameFileContents(const std::string& AFileName1, const std::string& AFileName2)
{
    try {
        TFile first;
        TFile second;
        first.Open(AFileName1, fmReadOnly);
        second.Open(AFileName2, fmReadOnly);
        return first.Size() == second.Size() && first.ReadAll() == second.ReadAll();
    } catch (const EIOException&) {
        return false;
    }
}

std::uint64_t FileSize(const std::string& AFileName)
{
    struct stat status {};
    return stat(AFileName.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

std::time_t FileLastWriteTime(const std::string& AFileName)
{
    struct stat status {};
    return stat(AFileName.c_str(), &status) == 0 ? status.st_mtime : 0;
}

void RenameFile(const std::string& ASource, const std::string& ATarget)
{
    if (std::rename(ASource.c_str(), ATarget.c_str()) != 0)
        throw EIOException(std::string(std::strerror(errno)) + "\n" + ASource + "\n" + ATarget);
}

void DeleteFile(const std::string& AFileName)
{
    if (MainLogDebug())
        MainLogAdd("Delete file " + DoubleQuotedStr(AFileName), mlDebug);
    if (::unlink(AFileName.c_str()) != 0)
        RaiseIOError(AFileName);
}

std::string StartFolder()
{
    return cStartFolder;
}

std::string ProgramFileName()
{
    char          buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string ProgramFolder()
{
    return ExtractFilePath(ProgramFileName());
}

std::string NormalizePath(const std::string& APath)
{
    const bool               absolute      = !APath.empty() && APath[0] == '/';
    const bool               trailingSlash = !APath.empty() && APath.back() == '/';
    std::vector<std::string> parts;
    std::size_t              position = 0;
    while (position <= APath.size()) {
        std::size_t slash = APath.find('/', position);
        if (slash == std::string::npos)
            slash = APath.size();
        const std::string part = APath.substr(position, slash - position);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);  // above a relative start: kept
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        position = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        result += (i > 0 ? "/" : "") + parts[i];
    if (trailingSlash && !parts.empty())
        result += "/";
    return result.empty() ? "." : result;
}

std::string ResolvePath(const std::string& AText)
{
    if (AText.empty())
        return StartFolder();
    const std::string text = ExpandEnvironmentMacros(AText);
    if (!text.empty() && text[0] == '/')
        return NormalizePath(text);
    return NormalizePath(StartFolder() + text);
}

std::string ExtractFilePath(const std::string& AFileName)
{
    const std::size_t slash = AFileName.rfind('/');
    return slash == std::string::npos ? std::string() : AFileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& AFileName)
{
    const std::size_t slash = AFileName.rfind('/');
    return slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& AFileName)
{
    const std::string name = ExtractFileName(AFileName);
    const std::size_t dot  = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string FileNameWithoutExtension(const std::string& AFileName)
{
    return AFileName.substr(0, AFileName.size() - ExtractFileExt(AFileName).size());
}

std::string FileNameWithSuffix(const std::string& AFileName, const std::string& ASuffix)
{
    return FileNameWithoutExtension(AFileName) + ASuffix + ExtractFileExt(AFileName);
}

std::string FreeFileName(const std::string& AFileName)
{
    struct stat status {};
    if (lstat(AFileName.c_str(), &status) != 0)
        return AFileName;
    for (int i = 1; i <= 9999; ++i) {
        std::string suffix = "_";
        suffix += std::to_string(i);
        const std::string name = FileNameWithSuffix(AFileName, suffix);
        if (lstat(name.c_str(), &status) != 0)
            return name;
    }
    return "";
}

void TCSVFile::Open(const std::string& AFileName, const std::vector<std::string>& AColumnNames)
{
    FRows.clear();
    FColumnIndexes.clear();
    FErrors.clear();
    FRowIndex    = 0;
    FColumnCount = AColumnNames.size();
    const std::string text = ReadTextFile(AFileName);

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string>              row;
    std::string                           field;
    bool                                  quoted     = false;
    bool                                  lineStart  = true;
    bool                                  skipLine   = false;
    auto endRow = [&] {
        if (!skipLine && (!row.empty() || !field.empty())) {
            row.push_back(field);
            rows.push_back(row);
        }
        row.clear();
        field.clear();
        lineStart = true;
        skipLine  = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart) {
            lineStart = false;
            if (c == '#') {
                skipLine = !AcceptRemark;
                continue;
            }
        }
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else if (c == '\n' || c == '\r') {
                field += "\r\n";  // a line break inside a quoted field joins with CR LF
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == '\t' || c == ',' || c == ';') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRow();
        } else {
            field += c;
        }
    }
    endRow();

    if (rows.empty())
        return;
    for (const std::string& name : rows.front()) {
        int index = -1;
        for (std::size_t i = 0; i < AColumnNames.size(); ++i)
            if (AColumnNames[i] == name)
                index = static_cast<int>(i);
        if (index < 0)
            FErrors.push_back("Column " + name + " not used.");
        FColumnIndexes.push_back(index);
    }
    FRows.assign(rows.begin() + 1, rows.end());
}

std::vector<std::string> TCSVFile::ReadLine()
{
    std::vector<std::string> values(FColumnCount);
    if (Eof())
        return values;
    const std::vector<std::string>& row = FRows[FRowIndex++];
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i >= FColumnIndexes.size()) {
            FErrors.push_back("Skip column index " + std::to_string(i) + " in row "
                              + std::to_string(FRowIndex));
            continue;
        }
        if (FColumnIndexes[i] >= 0)
            values[static_cast<std::size_t>(FColumnIndexes[i])] = row[i];
    }
    return values;
}
}  // namespace app
