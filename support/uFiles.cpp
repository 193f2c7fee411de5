/*
 * Reads, writes, copies and names files through POSIX calls, and parses CSV text. TFile keeps a
 * position counted from behind the charset mark: reads by position go through one buffer that
 * FillBuffer reloads, while writes go out at once and discard that buffer. A protected file is
 * written as a copy beside the target, and only Close makes the backup and renames the copy into
 * place, so a writer has to call Close for its data to arrive. RaiseIOError turns a failed system
 * call into an EIOException.
 */
#include "support/uFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uNumberText.h"
#include "support/uProjectInfo.h"
#include "support/uRegionalSettings.h"
#include "support/uTextUtilities.h"
#include "support/uUtf8.h"

namespace app {
namespace {
// The length is stored because some marks contain zero bytes, which would end a C string early.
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

TIORetryQuestion GIORetryQuestion = nullptr;

// The default argument is evaluated at each call, so it picks up the errno of the call that has
// just failed. Where close or unlink runs in between, the error has to be saved first and passed
// in.
[[noreturn]] void RaiseIOError(const std::string& APath, int AError = errno)
{
    throw EIOException(IOErrorText(AError) + ": " + APath);
}

// Whether a failed call is tried again: the person at the console is asked, when there is one.
bool AskRetry(const std::string& APath, int AError)
{
    const TIORetryQuestion question = GIORetryQuestion;
    return question != nullptr && question(APath, AError);
}

// The GNU and the XSI strerror_r differ in their result; both are served.
[[maybe_unused]] const char* ErrorMessage(int AResult, const char* ABuffer)
{
    return AResult == 0 ? ABuffer : "Unknown error";
}
// Overload resolution follows the type strerror_r returns: the XSI one returns a status and fills
// the buffer, the GNU one returns the text itself, which need not be in the buffer.
[[maybe_unused]] const char* ErrorMessage(const char* AResult, const char*)
{
    return AResult;
}

void LogWarning(TLogger* ALogger, const std::string& AText)
{
    if (ALogger != nullptr && ALogger->Warning())
        ALogger->Add(AText, mlWarning);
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

// The counters are plain fields so that the statistics can copy them as a whole; increments
// from several threads go through atomic references. They continue from the stored totals, so a
// total at the largest value must stay there rather than wrap round to a small one.
void AddToCounter(std::uint64_t& AField, std::uint64_t AValue)
{
    std::atomic_ref<std::uint64_t> counter(AField);
    std::uint64_t                  old = counter.load(std::memory_order_relaxed);
    // A failed exchange stores the current value in old, so the next round adds to what another
    // thread has just written and no increment is lost.
    while (!counter.compare_exchange_weak(old, SaturatingAdd(old, AValue), std::memory_order_relaxed)) {
    }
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
    AddToCounter(statistics.ReadCount, 1);
    AddToCounter(statistics.ReadBytes, ABytes);
}

void CountFileWrite(std::uint64_t ABytes)
{
    TFileStatistics& statistics = FileStatistics();
    AddToCounter(statistics.WriteCount, 1);
    AddToCounter(statistics.WriteBytes, ABytes);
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

// Returns the charset together with the length of its mark. The bytes EF BB BF 41 give fcUTF8 and
// 3, so the text starts at "A"; without a match the length is 0 and the whole data is text.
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

std::string CharsetMark(TFileCharset ACharset)
{
    for (const TMark& mark : cMarks)
        if (mark.Charset == ACharset)
            return std::string(mark.Bytes, mark.Length);
    return "";
}

// Returns the text behind the mark as UTF-8. Only unmarked, UTF-8 and UTF-16 data can be
// converted; another known mark raises EIOException rather than letting its bytes pass as text.
std::string DecodeText(const std::string& AData, const std::string& AFileName)
{
    std::size_t        markLength = 0;
    const TFileCharset charset    = DetectCharset(AData, markLength);
    const std::string_view text   = std::string_view(AData).substr(markLength);
    switch (charset) {
    case fcUnknown:
        return UnmarkedTextToUtf8(text);
    case fcUTF8:
        return RepairUtf8(text);
    case fcUTF16LE:
    case fcUTF16BE:
        return Utf16ToUtf8(text, charset == fcUTF16BE);
    default:
        throw EIOException(FormatPlaceholders("Unsupported charset in file %1", {AFileName}));
    }
}

std::string IOErrorText(int AErrorCode)
{
    char        buffer[256] = {};
    const char* message     = ErrorMessage(strerror_r(AErrorCode, buffer, sizeof buffer), buffer);
    return "I/O:  " + std::to_string(AErrorCode) + " \u2013 " + Trim(message);
}

void SetIORetryQuestion(TIORetryQuestion AQuestion)
{
    GIORetryQuestion = AQuestion;
}

TFile::TFile() : FLogger(MainLog) { }

TFile::~TFile()
{
    if (!Opened())
        return;
    LogWarning(FLogger, FormatPlaceholders("Forcing close of file %1.", {FFileName}));
    try {
        // A protected copy that was never closed may be unfinished (an error left the writer
        // early): it is dropped, and the file stays as it was.
        Close(true, true);
    } catch (const EError& e) {
        LogWarning(FLogger, e.what());  // a destructor never throws
    }
}

// An interrupted call is repeated without asking. For other errors the question hook decides, and
// only when FAskRetry is set; without a hook the first such error is final.
bool TFile::RetryAfter(int AError) const
{
    return AError == EINTR || (FAskRetry && AskRetry(FTempFileName, AError));
}

// Append and read-only work on the file itself, the two other modes on a copy. Open and Close both
// ask here, so FProtection must not change in between, or Close takes the wrong path.
bool TFile::Protected() const
{
    return FProtection && (FMode == fmRewrite || FMode == fmReadAndWrite);
}

// Opens AFileName, or the copy that stands in for it, and then settles the mark and the position.
// FHandle is set only after the check for a plain file, so a refused file leaves the object
// closed.
void TFile::Open(const std::string& AFileName, TFileMode AMode)
{
    if (Opened()) {
        LogWarning(FLogger, FormatPlaceholders("Forcing close file %1.", {FFileName}));
        Close();
    }
    FFileName     = AFileName;
    FTempFileName = AFileName;
    FMode         = AMode;
    FWritten      = false;
    FBufStart = FBufEnd = 0;
    FFileBegin = FFilePos = 0;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer; what is not a
    // plain file is refused below before anything is read from it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (AMode) {
    case fmReadOnly:
        flags |= O_RDONLY;
        break;
    case fmRewrite:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case fmAppend:
        flags |= O_RDWR | O_CREAT | O_APPEND;
        break;
    case fmReadAndWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    if (Protected()) {
        // Links are resolved so that the later rename replaces the file behind the link and not
        // the link itself.
        const std::string target = ResolveSymbolicLinks(AFileName);
        // The copy would be renamed over a read-only file, or would create the file a dangling
        // link names: both are refused before anything is written.
        if (IsDanglingLink(AFileName))
            throw EIOException(IOErrorText(ENOENT) + ": " + target + " (named by the symbolic link "
                               + AFileName + ")");
        if (IsReadOnlyFile(target))
            RaiseIOError(target, EACCES);
        // Beside the file, so that the copy replaces it by a rename on the same file system; the
        // process id and a number keep two writers of the same file apart.
        static std::atomic<unsigned> copies {0};
        // For "/d/a.txt", process 42 and the first copy this is "/d/.~a.txt.42.1".
        FTempFileName = ExtractFilePath(target) + ".~" + ExtractFileName(target) + "."
            + std::to_string(getpid()) + "." + std::to_string(copies.fetch_add(1) + 1);
        ::unlink(FTempFileName.c_str());  // an old copy left by a crash
        if (AMode == fmReadAndWrite && RegularFileExists(target))
            CopyFile(target, FTempFileName);
        if (AMode == fmRewrite)
            flags |= O_EXCL;  // never through a link planted at the copy's name
    }
    LogDebug(FLogger, "Opening for " + FileModeName(AMode) + " " + FTempFileName);
    int handle = -1;
    for (;;) {
        handle = ::open(FTempFileName.c_str(), flags, 0644);
        if (handle >= 0)
            break;
        const int error = errno;
        if (RetryAfter(error))
            continue;
        RaiseIOError(FTempFileName, error);
    }
    struct stat status {};
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        // Opening a directory for reading succeeds, so it is turned down here. If fstat itself
        // failed, status is still all zero and the error is EINVAL.
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(handle);
        RaiseIOError(FTempFileName, error);
    }
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    FHandle = handle;
    switch (AMode) {
    case fmRewrite:
        // FFileBegin is still 0, so the mark lands at the very start; it is raised afterwards so
        // that position 0 means the first byte of text. The temporary strings live until the call
        // returns.
        WriteRaw(CharsetMark(FCharset).data(), CharsetMark(FCharset).size());
        FFileBegin = CharsetMark(FCharset).size();
        break;
    case fmAppend:
        // An empty file gets its mark like a new one. A file with contents has its charset
        // detected, so that appended text is converted to match.
        if (status.st_size == 0) {
            WriteRaw(CharsetMark(FCharset).data(), CharsetMark(FCharset).size());
            FFileBegin = CharsetMark(FCharset).size();
        } else {
            DetectFileCharset();
        }
        FFilePos = FileSize();
        break;
    case fmReadOnly:
    case fmReadAndWrite:
        DetectFileCharset();
        break;
    }
}

// Sets FCharset from the first four bytes, the length of the longest mark, and FFileBegin to the
// length of the mark found. An unsupported mark only logs a warning here, because the raw bytes
// can still be read; DecodeText is the one that refuses it.
void TFile::DetectFileCharset()
{
    char              head[4] = {};
    const std::size_t count   = ReadAt(0, head, sizeof head);
    std::size_t       length  = 0;
    FCharset = DetectCharset(std::string(head, count), length);
    if (FCharset == fcUnknown) {
        // Taken from FFileName, because the name of a protected copy ends in a number.
        const std::string extension = UpperCase(ExtractFileExt(FFileName));
        FCharset = extension == ".XML" || extension == ".DPROJ" ? fcUTF8 : FDefaultCharset;
    } else if (FCharset != fcUTF8 && FCharset != fcUTF16LE && FCharset != fcUTF16BE) {
        LogWarning(FLogger, FormatPlaceholders("Unsupported charset in file %1", {FFileName}));
    }
    FFileBegin = length;
    FFilePos   = 0;
}

// Returns false only for a file that is not open. For a protected file the order matters: sync the
// copy, close it, compare, take over the permissions, back up, rename. A failure before the rename
// leaves the target as it was and removes the copy; AForced drops the copy on purpose.
bool TFile::Close(bool AChangeDate, bool AForced)
{
    if (!Opened()) {
        LogWarning(FLogger, FormatPlaceholders("Cannot again close file %1.", {FFileName}));
        return false;
    }
    const bool wasProtected = Protected();
    const bool written      = FWritten;
    // The data has to be on disk before the rename, or a crash could leave the target name on an
    // incomplete file. EINVAL means that the file does not support syncing, and is not treated as
    // a failure.
    if (written && wasProtected && !AForced && !FDeleteAfterClose && fdatasync(FHandle) != 0
        && errno != EINVAL) {
        const int error = errno;  // the copy may be incomplete: the file stays as it was
        ::close(FHandle);
        FHandle = -1;
        ::unlink(FTempFileName.c_str());
        RaiseIOError(FTempFileName, error);
    }
    // Sets both times to now. A protected file needs no such step, since the renamed copy brings
    // its own times.
    if (written && AChangeDate && !wasProtected)
        futimens(FHandle, nullptr);
    ::close(FHandle);
    FHandle = -1;
    FBuffer.clear();
    FBuffer.shrink_to_fit();
    if (!wasProtected) {
        if (FDeleteAfterClose)
            DeleteFile(FFileName);
        return true;
    }
    if (AForced || FDeleteAfterClose) {
        ::unlink(FTempFileName.c_str());
        return true;
    }
    const std::string target = ResolveSymbolicLinks(FFileName);
    try {
        if (!DirectoryExists(ExtractFilePath(target).empty() ? "." : ExtractFilePath(target)))
            RaiseIOError(target, ENOENT);
        struct stat status {};
        const bool  exists = ::stat(target.c_str(), &status) == 0;
        if (exists && !S_ISREG(status.st_mode))
            RaiseIOError(target, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);  // a FIFO stays one
        // Equal contents leave the target untouched, with its times, and make no backup.
        if (exists && FSkipSameData && SameFileContents(FTempFileName, target)) {
            ::unlink(FTempFileName.c_str());
            return true;
        }
        if (exists) {
            // Done before the rename, so that the new file does not appear under the target name
            // with other permissions first.
            chmod(FTempFileName.c_str(), status.st_mode & 07777);  // the file's permissions stay
            Backup(target);
        }
        // The rename replaces the target in one step, so a reader finds either the old file or the
        // new one.
        RenameFile(FTempFileName, target);
    } catch (...) {
        ::unlink(FTempFileName.c_str());
        throw;
    }
    return true;
}

// Copies the current target to a stamped name and leaves the target in place for the rename.
// Backups go beside the file for bfSame, into "~backup/" below its folder for bfSub, and into a
// further folder named after the file for bfSubEx.
void TFile::Backup(const std::string& ATarget)
{
    if (FBackupFolder == bfNone)
        return;
    std::string folder = ExtractFilePath(ATarget);
    if (FBackupFolder == bfSub || FBackupFolder == bfSubEx)
        folder += "~backup/";
    if (FBackupFolder == bfSubEx)
        folder += ExtractFileName(ATarget) + "/";
    ForceDirectories(folder);
    const std::time_t now = std::time(nullptr);
    std::tm           local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H_%M_%S", &local);
    // With bfSame, "a.txt" becomes "~a", the stamp and ".txt". A second backup within the same
    // second gets "_1" from FreeFileName.
    const std::string name = (FBackupFolder == bfSame ? "~" : "") + ExtractFileName(ATarget);
    const std::string free = FreeFileName(folder + FileNameWithSuffix(name, stamp));
    if (free.empty())
        RaiseIOError(folder + name, EEXIST);
    CopyFile(ATarget, free);
}

// Reads from an absolute offset, mark included, without moving FFilePos or the handle's own
// position. Short reads are continued, so a result below ACount means the end of the file.
std::size_t TFile::ReadAt(std::uint64_t AOffset, char* ABuffer, std::size_t ACount)
{
    std::size_t done = 0;
    while (done < ACount) {
        const ssize_t count
            = pread(FHandle, ABuffer + done, ACount - done, static_cast<off_t>(AOffset + done));
        if (count < 0) {
            const int error = errno;
            if (RetryAfter(error))
                continue;
            RaiseIOError(FTempFileName, error);
        }
        if (count == 0)
            break;
        CountFileRead(static_cast<std::uint64_t>(count));
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// Makes sure that the buffer holds the byte at the current position and returns false at the end
// of the file. The buffer covers the offsets from FBufStart up to but not including FBufEnd; a
// seek needs no reset, because a position outside this range causes a reload.
bool TFile::FillBuffer()
{
    const std::uint64_t position = FFileBegin + FFilePos;
    if (position >= FBufStart && position < FBufEnd)
        return true;
    FBuffer.resize(cBufferSize);
    FBufStart = position;
    FBufEnd   = position + ReadAt(position, FBuffer.data(), cBufferSize);
    return FBufEnd > FBufStart;
}

// Copies from the buffer piece by piece and moves the position along. Too few bytes are logged and
// not raised, so the caller has to check the result.
std::size_t TFile::BlockRead(void* ABuffer, std::size_t ACount)
{
    auto*       target = static_cast<char*>(ABuffer);
    std::size_t done   = 0;
    while (done < ACount && FillBuffer()) {
        const std::uint64_t position = FFileBegin + FFilePos;
        const std::size_t   take
            = std::min<std::size_t>(ACount - done, static_cast<std::size_t>(FBufEnd - position));
        std::memcpy(target + done, FBuffer.data() + (position - FBufStart), take);
        done += take;
        FFilePos += take;
    }
    if (done < ACount)
        LogWarning(FLogger, "Reading only " + std::to_string(done) + "/" + std::to_string(ACount)
                       + " from " + FFileName);
    else
        LogDebug(FLogger, "Reading " + ByteSizeText(done, smFixed) + " from " + FFileName);
    return done;
}

bool TFile::Eof()
{
    return !FillBuffer();
}

// Reads unit by unit up to LF, CR or CR LF, none of which ends up in ALine, and converts the
// collected bytes at the end. An empty line returns true with an empty ALine; false means that no
// unit was read.
bool TFile::Readln(std::string& ALine)
{
    ALine.clear();
    const bool  wide      = FCharset == fcUTF16LE || FCharset == fcUTF16BE;
    const auto  unitSize  = static_cast<std::size_t>(wide ? 2 : 1);
    std::string raw;
    bool        any = false;
    char        unit[2];
    auto        unitChar = [&] {  // the unit as a character when it is ASCII, else 0
        if (!wide)
            return unit[0];
        // The high byte must be zero for a match: U+010A has the low byte 0A but yields 1 here, so
        // it does not end the line.
        const char high = FCharset == fcUTF16BE ? unit[0] : unit[1];
        return high == 0 ? (FCharset == fcUTF16BE ? unit[1] : unit[0]) : '\x01';
    };
    while (FillBuffer()) {
        const std::uint64_t position = FFileBegin + FFilePos;
        if (FBufEnd - position < unitSize) {  // a unit split by the buffer's end
            if (ReadAt(position, unit, unitSize) < unitSize)
                break;
        } else {
            std::memcpy(unit, FBuffer.data() + (position - FBufStart), unitSize);
        }
        FFilePos += unitSize;
        any = true;
        const char c = unitChar();
        if (c == '\n')
            break;
        if (c == '\r') {
            // A CR LF pair is one line end.
            char next[2];
            // Read from the file and not from the buffer, because the LF may lie beyond the
            // buffer's end. Without this look ahead a CR LF file would give an empty line after
            // each line.
            if (ReadAt(FFileBegin + FFilePos, next, unitSize) == unitSize) {
                std::memcpy(unit, next, unitSize);
                if (unitChar() == '\n')
                    FFilePos += unitSize;
            }
            break;
        }
        raw.append(unit, unitSize);
    }
    if (wide && FFileBegin + FFilePos == FBufEnd && (FBufEnd - FFileBegin) % 2 != 0)
        ++FFilePos;  // an odd last byte of a UTF-16 file
    if (wide)
        ALine = Utf16ToUtf8(raw, FCharset == fcUTF16BE);
    else if (FCharset == fcUTF8)
        ALine = RepairUtf8(raw);
    else
        ALine = UnmarkedTextToUtf8(raw);
    return any;
}

// Writes at the current position but leaves FFilePos to the caller: BlockWrite advances it, while
// Open writes the mark without counting it as text.
void TFile::WriteRaw(const char* AData, std::size_t ACount)
{
    std::size_t written = 0;
    while (written < ACount) {
        // In append mode the handle has O_APPEND and the system places each write at the end;
        // otherwise the offset includes the part already written, so a short write is continued
        // where it stopped.
        const ssize_t count = FMode == fmAppend
            ? ::write(FHandle, AData + written, ACount - written)
            : pwrite(FHandle, AData + written, ACount - written,
                     static_cast<off_t>(FFileBegin + FFilePos + written));
        if (count < 0) {
            const int error = errno;
            if (RetryAfter(error))
                continue;
            LogWarning(FLogger, "Writing only " + std::to_string(written) + "/"
                           + std::to_string(ACount) + " to " + FFileName);
            RaiseIOError(FTempFileName, error);
        }
        written += static_cast<std::size_t>(count);
    }
    // Also set when ACount is 0, so a rewrite that adds no text still counts as written in Close.
    FWritten = true;
    FBufStart = FBufEnd = 0;  // the read buffer may hold the old bytes
    if (ACount > 0)
        CountFileWrite(ACount);
}

void TFile::BlockWrite(const void* ABuffer, std::size_t ACount)
{
    WriteRaw(static_cast<const char*>(ABuffer), ACount);
    FFilePos += ACount;
    LogDebug(FLogger, "Writing " + std::to_string(ACount) + " to " + FFileName);
}

void TFile::Write(const std::string& AText)
{
    std::string data;
    switch (FCharset) {
    case fcUTF16LE:
    case fcUTF16BE:
        data = Utf8ToUtf16(AText, FCharset == fcUTF16BE);
        break;
    case fcAnsi:
        data = Utf8ToCodePage(AText);
        break;
    default:
        BlockWrite(AText.data(), AText.size());
        return;
    }
    BlockWrite(data.data(), data.size());
}

void TFile::Writeln(const std::string& AText)
{
    // The line end is added before the conversion, so that it becomes UTF-16 too where the file
    // needs it.
    Write(AText + "\r\n");
}

// Returns the raw bytes from offset 0, mark included, and leaves the position alone. The resize
// shortens the result when the file shrank after its size was taken.
std::string TFile::ReadAll()
{
    std::string result(static_cast<std::size_t>(Size()), '\0');
    result.resize(ReadAt(0, result.data(), result.size()));
    LogDebug(FLogger, "Reading " + ByteSizeText(result.size(), smFixed) + " from " + FFileName);
    return result;
}

// The position counts from behind the mark and is not checked; beyond the end, reads return
// nothing.
void TFile::Seek(std::uint64_t APosition)
{
    FFilePos = APosition;
}

// Cuts the file at the current position. FFileBegin is added, so cutting at position 0 keeps the
// mark.
void TFile::Truncate()
{
    while (ftruncate(FHandle, static_cast<off_t>(FFileBegin + FFilePos)) != 0) {
        const int error = errno;
        if (!RetryAfter(error))
            RaiseIOError(FTempFileName, error);
    }
    FWritten  = true;
    FBufStart = FBufEnd = 0;
}

std::uint64_t TFile::FileSize() const
{
    const std::uint64_t size = Size();
    return size > FFileBegin ? size - FFileBegin : 0;
}

std::uint64_t TFile::Size() const
{
    struct stat status {};
    if (!Opened() || fstat(FHandle, &status) != 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

// Returns false at once when another handle holds the lock. flock is advisory: it only keeps out
// those who ask for the lock as well.
bool TFile::TryLock()
{
    return Opened() && flock(FHandle, LOCK_EX | LOCK_NB) == 0;
}

void TFile::UnLock()
{
    if (Opened())
        flock(FHandle, LOCK_UN);
}

void TFile::Flush()
{
    if (Opened() && fdatasync(FHandle) != 0 && errno != EINVAL)
        RaiseIOError(FTempFileName);
}

// True for devices and FIFOs too, but not for folders; RegularFileExists is the strict form. stat
// follows links, so a dangling link does not exist for either.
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

// Creates missing parents first by calling itself: for "/a/b/c" with only "/a" present it makes
// "/a/b" and then "/a/b/c".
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
    // Another process may create the folder between the test and mkdir, so EEXIST is no error yet;
    // the check below then tells a folder from a file of that name.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        RaiseIOError(path);
    if (!DirectoryExists(path))
        RaiseIOError(path, ENOTDIR);
}

bool IsDanglingLink(const std::string& AFileName)
{
    struct stat status {};
    return lstat(AFileName.c_str(), &status) == 0 && S_ISLNK(status.st_mode)
        && stat(AFileName.c_str(), &status) != 0 && errno == ENOENT;
}

// The mode bits are tested as well, because access() grants root writing even to a file without
// write bits. A missing file is not read-only, so a new one can be created.
bool IsReadOnlyFile(const std::string& AFileName)
{
    struct stat status {};
    if (stat(AFileName.c_str(), &status) != 0)
        return false;
    return access(AFileName.c_str(), W_OK) != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string ReadFileBytes(const std::string& AFileName, std::uint64_t AMaxSize)
{
    TFile file;
    file.Open(AFileName, fmReadOnly);
    // Checked before reading, so an oversized file costs no memory.
    if (file.Size() > AMaxSize)
        RaiseIOError(AFileName, EFBIG);
    std::string data = file.ReadAll();
    file.Close();
    return data;
}

std::string ReadTextFile(const std::string& AFileName, std::uint64_t AMaxSize)
{
    return DecodeText(ReadFileBytes(AFileName, AMaxSize), AFileName);
}

// Returns whether the file changed. For a protected file TempFileName is the copy, which is
// compared with the old file before Close; if they are equal, Close is forced and drops the copy,
// so the target keeps its times.
bool WriteTextFile(const std::string& AFileName, const std::string& AText)
{
    TFile file;
    file.SetCharset(fcUnknown);  // AText carries its own mark, if any
    file.Open(AFileName, fmRewrite);
    file.BlockWrite(AText.data(), AText.size());
    const bool same = SameFileContents(file.TempFileName(), ResolveSymbolicLinks(AFileName));
    file.Close(true, same);
    return !same;
}

// Follows only the last part of the path. A relative target counts from the folder of its link:
// "/a/x" pointing to "../b" gives "/a/../b". A name that is no link, or does not exist, comes back
// unchanged.
std::string ResolveSymbolicLinks(const std::string& AFileName)
{
    std::string name = AFileName;
    for (int depth = 0; depth < 40; ++depth) {  // the kernel's own limit on a chain
        char          buffer[PATH_MAX];
        const ssize_t length = readlink(name.c_str(), buffer, sizeof buffer - 1);
        if (length <= 0)
            return name;
        const std::string target(buffer, static_cast<std::size_t>(length));
        name = target[0] == '/' ? target : ExtractFilePath(name) + target;
    }
    return name;
}

// Tests by really opening the file, so a missing one is created, and stays, when the folder allows
// it.
bool CanOpenForReadWrite(const std::string& AFileName)
{
    const int handle = ::open(AFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (handle < 0)
        return false;
    struct stat status {};
    const bool plain = fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
    ::close(handle);
    return plain;
}

bool SameFileContents(const std::string& AFileName1, const std::string& AFileName2)
{
    try {
        TFile first;
        TFile second;
        // A probe: a missing or unreadable file only means "not the same".
        for (TFile* file : {&first, &second}) {
            file->SetLogger(nullptr);
            file->SetAskRetry(false);
        }
        first.Open(AFileName1, fmReadOnly);
        second.Open(AFileName2, fmReadOnly);
        // Compared after the marks; marks of different lengths are different heads.
        if (first.Size() != second.Size() || first.FileSize() != second.FileSize())
            return false;
        std::vector<char> one(65536);
        std::vector<char> two(65536);
        first.SeekBegin();
        second.SeekBegin();
        for (;;) {
            // A block shorter than the buffer is the last one: 70000 bytes take blocks of 65536
            // and 4464. With exactly 65536 a second, empty round ends the loop.
            const std::size_t count = first.BlockRead(one.data(), one.size());
            if (second.BlockRead(two.data(), count) != count
                || std::memcmp(one.data(), two.data(), count) != 0)
                return false;
            if (count < one.size())
                return true;
        }
    } catch (const EIOException&) {
        return false;
    }
}

// Returns true when the lock is held, also when this object already had it, and false after the
// timeout; a timeout of 0 makes a single attempt.
bool TLockFile::Lock(std::chrono::milliseconds ATimeout)
{
    if (Locked())
        return true;
    const int handle = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (handle < 0)
        RaiseIOError(FFileName);
    // Polled rather than blocking, so that the wait has its bound without a timer signal; the
    // pause grows from 1 ms, so a lock held briefly is taken soon after it is released.
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    auto       pause    = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(handle, LOCK_EX | LOCK_NB) == 0) {
            FHandle = handle;
            return true;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(handle);
            RaiseIOError(FFileName, error);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            ::close(handle);
            return false;
        }
        // The sleep is cut to the time left: with a timeout of 10 ms the pauses are about 1, 2, 4
        // and 3 ms, and one last attempt follows.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
}

// The lock file stays on disk. If it were deleted, a process still waiting on the old file and one
// creating a new file could both get a lock.
void TLockFile::Unlock()
{
    if (!Locked())
        return;
    flock(FHandle, LOCK_UN);
    ::close(FHandle);
    FHandle = -1;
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

// Replaces an existing target. Both names must be on the same file system, as rename does not
// copy.
void RenameFile(const std::string& ASource, const std::string& ATarget)
{
    if (std::rename(ASource.c_str(), ATarget.c_str()) != 0)
        throw EIOException(IOErrorText(errno) + "\n" + ASource + "\n" + ATarget);
}

void SetFileTimes(const std::string& AFileName, std::time_t AAccessTime, std::time_t AWriteTime)
{
    const timespec times[2] = {{AAccessTime, 0}, {AWriteTime, 0}};
    if (utimensat(AT_FDCWD, AFileName.c_str(), times, 0) != 0)
        RaiseIOError(AFileName);
}

// Copies contents and permission bits, overwriting an existing target. It reads at its own offset
// through the source handle, so the buffer and position of TFile play no part.
void CopyFile(const std::string& ASource, const std::string& ATarget)
{
    if (MainLogDebug())
        MainLogAdd("Copy file " + DoubleQuotedStr(ASource) + " to " + DoubleQuotedStr(ATarget), mlDebug);
    auto fail = [&](int AError) {
        throw EIOException(IOErrorText(AError) + "\nDuring copying file\n" + ASource + "\nto\n" + ATarget);
    };
    TFile source;
    source.SetLogger(nullptr);
    try {
        source.Open(ASource, fmReadOnly);
    } catch (const EIOException&) {
        fail(errno != 0 ? errno : EIO);
    }
    struct stat status {};
    fstat(source.Handle(), &status);
    const int target = ::open(ATarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK,
                              status.st_mode & 07777);
    if (target < 0)
        fail(errno);
    fchmod(target, status.st_mode & 07777);  // also when the target existed with other bits
    std::vector<char> buffer(65536);
    for (std::uint64_t offset = 0;; ) {
        const ssize_t count = pread(source.Handle(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : 0;
            // close can report a delayed write error, so its result counts; an earlier read error
            // takes precedence.
            if (::close(target) != 0 && error == 0)
                fail(errno);
            if (error != 0)
                fail(error);
            break;
        }
        CountFileRead(static_cast<std::uint64_t>(count));
        // write may take only part of a block, so the rest is offered again from done on.
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = ::write(target, buffer.data() + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                const int error = errno;
                ::close(target);
                fail(error);
            }
            done += written;
        }
        CountFileWrite(static_cast<std::uint64_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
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

// Linux keeps this link to the running program. If it cannot be read the name is empty, and so is
// ProgramFolder.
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

// Works on the text alone, without looking at the disk, so ".." after a symbolic link just drops
// the link's name. "/a/./b/../c/" gives "/a/c/", "/../b" gives "/b", "../b" stays, and "a/.."
// gives ".".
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
    // Expanded first, because the result may be an absolute path. Other text counts from the start
    // folder: with "/work/" the text "../a" gives "/a".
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
    // A dot at the start makes a hidden file, not an extension: ".profile" has none, "a.tar.gz"
    // has ".gz".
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

// Tries the name itself and then "_1" to "_9999" before the extension; an empty result means that
// all are taken, which the caller must check. lstat counts a dangling link as taken. Nothing is
// reserved, so another process may still take the name.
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

// Parses the whole file at once: the first row becomes the header, the others wait in FRows for
// ReadLine.
void TCSVFile::Open(const std::string& AFileName, const std::vector<std::string>& AColumnNames)
{
    // Cleared before reading, so a file that cannot be read leaves no rows of the previous one.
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
    // Ends a row and resets the state for the next line. Blank lines are dropped, but a line with
    // a lone separator makes a row of two empty fields.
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
            // Only a "#" as the very first character of a line counts. With AcceptRemark it is
            // dropped and the rest read as a normal row; otherwise the line is parsed and thrown
            // away.
            if (c == '#') {
                skipLine = !AcceptRemark;
                continue;
            }
        }
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote character.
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
        // A quote opens a quoted field only at its start; elsewhere it is an ordinary character.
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
    // Takes the last line when the file does not end in a line break.
    endRow();

    if (rows.empty())
        return;
    // Maps each file column to its place in AColumnNames, -1 for an unknown one. With the names
    // original, translated and the header translated, note, original the indexes are 1, -1, 0.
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

// Returns one value per requested column, empty where the row has none. With the indexes 1, -1, 0
// the row x, y, z gives z, x. Past the last row all values are empty, so only Eof tells the end
// from an empty row.
std::vector<std::string> TCSVFile::ReadLine()
{
    std::vector<std::string> values(FColumnCount);
    if (Eof())
        return values;
    const std::vector<std::string>& row = FRows[FRowIndex++];
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i >= FColumnIndexes.size()) {
            // FRowIndex has already moved on, so the first row after the header is reported as row
            // 1.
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
