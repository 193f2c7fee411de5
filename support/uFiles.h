#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace app {
class TLogger;

// The file layer: process-wide input/output counters, the file class, whole-file text
// reading and writing, path utilities and a CSV reader. Every function may be called from
// any thread; a TFile or TCSVFile object belongs to one thread at a time.

// Process-wide input/output counters that every block read or write adds to. The run
// statistics copy them in at start and out at the end, while no other thread does I/O. A
// counter at its largest value stays there.
struct TFileStatistics {
    std::uint64_t ReadCount  = 0;
    std::uint64_t WriteCount = 0;
    std::uint64_t ReadBytes  = 0;
    std::uint64_t WriteBytes = 0;
};
TFileStatistics& FileStatistics();
// The sum, or the largest value where the sum would wrap: a counter that is full stays full.
constexpr std::uint64_t SaturatingAdd(std::uint64_t AValue, std::uint64_t AAddend)
{
    return AValue > UINT64_MAX - AAddend ? UINT64_MAX : AValue + AAddend;
}
void             CountFileRead(std::uint64_t ABytes);   // one read of ABytes (atomic)
void             CountFileWrite(std::uint64_t ABytes);  // one write of ABytes (atomic)

enum TFileMode : std::uint8_t { fmReadOnly, fmRewrite, fmAppend, fmReadAndWrite };
std::string FileModeName(TFileMode AMode);  // "ReadOnly", "Rewrite" …

// Byte-order marks, tried in this order.
enum TFileCharset : std::uint8_t {
    fcUnknown, fcAnsi, fcUTF8, fcUTF16BE, fcUTF16LE, fcUTF32BE, fcUTF32LE, fcUTF7a, fcUTF7b,
    fcUTF7c, fcUTF7d, fcUTF1, fcUTFEBCDIC, fcSCSU, fcBOCU1, fcBOCU1b, fcGB18030
};
// The charset whose mark begins AData (AMarkLength set to its length); fcUnknown and 0 when
// no mark matches. FF FE 00 00 is found as UTF-16LE, the earlier entry.
TFileCharset DetectCharset(const std::string& AData, std::size_t& AMarkLength);
std::string  CharsetMark(TFileCharset ACharset);  // "" for fcAnsi and fcUnknown
// AData without its mark, as UTF-8: UTF-16 converted (a broken unit becomes U+FFFD); a marked
// UTF-8 text keeps its valid sequences and reads each broken byte in the 8-bit code page; text
// without a mark is UTF-8 when valid and the 8-bit code page otherwise. Other charsets raise
// EIOException "Unsupported charset in file 'name'".
std::string DecodeText(const std::string& AData, const std::string& AFileName);

// "I/O:  <code> – <system message>", the form every file error takes.
std::string IOErrorText(int AErrorCode);
// The question asked when a system call on a file fails: true repeats the call. The message
// layer installs one that asks the person at the console; without one (and while a protocol
// runs, where the input belongs to the GUI) the call fails at once with a plain error.
using TIORetryQuestion = bool (*)(const std::string& APath, int AErrorCode);
void SetIORetryQuestion(TIORetryQuestion AQuestion);

enum TBackupFolder : std::uint8_t { bfNone, bfSame, bfSub, bfSubEx };

// A file with a read buffer, byte-order marks and protected writes. Errors raise EIOException
// with IOErrorText, ": " and the path, after the retry question (SetIORetryQuestion) was
// answered no. Only plain files are opened: a FIFO, socket or device is refused at once (it
// is opened without blocking and examined before anything is read), so nothing ever waits on
// one. Every block read or write adds to FileStatistics and, with a logger, is logged at the
// debug level. Belongs to one thread at a time.
//
// Protection (on by default): fmRewrite and fmReadAndWrite work on a temporary copy beside the
// file, which replaces the file at Close. A failed write (a full disk, a file-size limit)
// therefore leaves the old file whole, and the copy is removed. The replacement goes through a
// symbolic link to the file it names and keeps the file's permission bits; with SkipSameData the
// file is not touched when the contents are the same. A protected open refuses, before anything
// is written, a file that is read-only (IsReadOnlyFile) and a symbolic link whose target does not
// exist (nothing is created where it points).
class TFile {
public:
    static constexpr std::size_t cBufferSize = 262144;

    TFile();  // logs to the main log when there is one
    TFile(const TFile&)            = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();  // an open file is closed with the warning "Forcing close of file 'name'."

    // An open file is closed first (warning "Forcing close file 'name'."). Creates a missing
    // file in the writing modes; fmRewrite writes the mark of Charset, fmAppend moves to the end
    // (a new file gets the mark), fmReadOnly and fmReadAndWrite detect the charset by its mark.
    void Open(const std::string& AFileName, TFileMode AMode);
    // Closes and, when protected, puts the copy in place. AForced drops a protected copy
    // instead. Closing a closed file gives the warning "Cannot again close file 'name'." and
    // false.
    bool Close(bool AChangeDate = true, bool AForced = false);

    // Text in the file's charset, converted from and to UTF-8.
    bool Readln(std::string& ALine);  // up to CR, LF or CR LF; false at the end
    void Write(const std::string& AText);
    void Writeln(const std::string& AText);  // with CR LF
    std::string ReadAll();  // from the start, whole, raw bytes (the mark included)

    // Blocks of bytes at FilePos, which counts after the mark.
    std::size_t   BlockRead(void* ABuffer, std::size_t ACount);  // short at the end (warned)
    void          BlockWrite(const void* ABuffer, std::size_t ACount);
    void          Seek(std::uint64_t APosition);
    void          SeekBegin() { Seek(0); }
    void          SeekEnd() { Seek(FileSize()); }
    void          Truncate();  // at FilePos
    bool          Eof();
    std::uint64_t FilePos() const { return FFilePos; }
    std::uint64_t FileSize() const;  // after the mark
    std::uint64_t Size() const;      // the whole file

    // Advisory whole-file lock without waiting; false when another open file holds one.
    bool TryLock();
    bool Lock() { return TryLock(); }
    void UnLock();
    void Flush();  // to the disk
    void FlushFileBuffers() { Flush(); }

    bool               Opened() const { return FHandle >= 0; }
    const std::string& FileName() const { return FFileName; }
    const std::string& TempFileName() const { return FTempFileName; }
    int                Handle() const { return FHandle; }
    TFileCharset       Charset() const { return FCharset; }
    void               SetCharset(TFileCharset AValue) { FCharset = AValue; }
    TFileCharset       DefaultCharset() const { return FDefaultCharset; }
    void               SetDefaultCharset(TFileCharset AValue) { FDefaultCharset = AValue; }
    bool               Protection() const { return FProtection; }
    void               SetProtection(bool AValue) { FProtection = AValue; }
    bool               SkipSameData() const { return FSkipSameData; }
    void               SetSkipSameData(bool AValue) { FSkipSameData = AValue; }
    bool               DeleteAfterClose() const { return FDeleteAfterClose; }
    void               SetDeleteAfterClose(bool AValue) { FDeleteAfterClose = AValue; }
    TBackupFolder      BackupFolder() const { return FBackupFolder; }
    void               SetBackupFolder(TBackupFolder AValue) { FBackupFolder = AValue; }
    // Whether a failed call asks the retry question; the log's own file never does (the
    // question is logged, and the log would wait for itself).
    void               SetAskRetry(bool AValue) { FAskRetry = AValue; }
    TLogger*           Logger() const { return FLogger; }
    void               SetLogger(TLogger* AValue) { FLogger = AValue; }

private:
    bool        Protected() const;
    bool        RetryAfter(int AError) const;  // EINTR, or the person asked for it
    std::size_t ReadAt(std::uint64_t AOffset, char* ABuffer, std::size_t ACount);
    bool        FillBuffer();  // from FFilePos; false at the end
    void        WriteRaw(const char* AData, std::size_t ACount);
    void        DetectFileCharset();
    void        Backup(const std::string& ATarget);

    TFileCharset      FCharset         = fcUTF8;
    bool              FProtection      = true;
    TFileCharset      FDefaultCharset  = fcAnsi;
    bool              FDeleteAfterClose = false;
    int               FHandle          = -1;
    std::string       FFileName;
    std::string       FTempFileName;  // the file actually opened
    TFileMode         FMode            = fmReadOnly;
    TBackupFolder     FBackupFolder    = bfNone;
    bool              FSkipSameData    = true;
    std::vector<char> FBuffer;            // read buffer: file bytes [FBufStart, FBufEnd)
    std::uint64_t     FBufStart        = 0;
    std::uint64_t     FBufEnd          = 0;
    bool              FWritten         = false;
    std::uint64_t     FFileBegin       = 0;  // length of the mark
    std::uint64_t     FFilePos         = 0;  // after the mark
    TLogger*          FLogger          = nullptr;  // not owned
    bool              FAskRetry        = true;
};

bool FileExists(const std::string& AFileName);  // exists and is not a directory
// Exists and is a plain file: not a folder, FIFO, socket or device, whose opening or reading
// may block or never end.
bool RegularFileExists(const std::string& AFileName);
bool DirectoryExists(const std::string& ADirectory);
// Creates the folder and all missing parents; EIOException when that fails.
void ForceDirectories(const std::string& ADirectory);
// A symbolic link (or a chain of them) whose final target does not exist.
bool IsDanglingLink(const std::string& AFileName);
// An existing file that must not be written: the user may not write it, or (for a user such as
// root, whom the system lets write anything) it has no write permission bit at all. A rename
// would replace it regardless, so protected writes ask first.
bool IsReadOnlyFile(const std::string& AFileName);
// Files larger than this are not read into memory whole.
constexpr std::uint64_t cMaxTextFileSize = 64 << 20;
// The whole file as it is, byte-order mark included; EIOException when it cannot be read, is no
// plain file or is larger than AMaxSize (then "I/O:  27 – File too large: name").
std::string ReadFileBytes(const std::string& AFileName, std::uint64_t AMaxSize = cMaxTextFileSize);
// The whole file as UTF-8 (DecodeText); EIOException when it cannot be read, is no plain file
// or is larger than AMaxSize (then "I/O:  27 – File too large: name").
std::string ReadTextFile(const std::string& AFileName, std::uint64_t AMaxSize = cMaxTextFileSize);
// Writes AText unless the file holds exactly that already (then the file is not touched),
// through a protected TFile: never left half-written, written through a symbolic link, the
// permission bits kept. Answers whether it wrote; EIOException on failure.
bool WriteTextFile(const std::string& AFileName, const std::string& AText);
// The file a chain of symbolic links ends at (the name itself when it is none); a missing
// final target is still the name to write.
std::string ResolveSymbolicLinks(const std::string& AFileName);
// Whether the file can be opened for reading and writing (a missing one is created).
bool CanOpenForReadWrite(const std::string& AFileName);
bool SameFileContents(const std::string& AFileName1, const std::string& AFileName2);

std::uint64_t FileSize(const std::string& AFileName);           // 0 when missing
std::time_t   FileLastWriteTime(const std::string& AFileName);  // 0 when missing
// Sets the last-access and last-write times; EIOException on failure.
void SetFileTimes(const std::string& AFileName, std::time_t AAccessTime, std::time_t AWriteTime);
// Copies the bytes and the permission bits, replacing the target. Logged "Copy file "src" to
// "dst"" at the debug level; failure: IOErrorText, "During copying file", the source, "to" and
// the target on separate lines.
void CopyFile(const std::string& ASource, const std::string& ATarget);
// Rename, replacing the target; EIOException: system text, source and target on own lines.
void RenameFile(const std::string& ASource, const std::string& ATarget);
void DeleteFile(const std::string& AFileName);  // EIOException on failure

std::string StartFolder();      // the working folder at start, with a trailing "/"
std::string ProgramFileName();  // the running executable
std::string ProgramFolder();    // its folder, with a trailing "/"

// "." and ".." resolved, repeated "/" joined; a trailing "/" stays.
std::string NormalizePath(const std::string& APath);
// Path of a file or directory argument: empty → the start folder; macros expanded; an
// absolute path normalised; anything else below the start folder.
std::string ResolvePath(const std::string& AText);

std::string ExtractFilePath(const std::string& AFileName);  // with trailing "/", or ""
std::string ExtractFileName(const std::string& AFileName);
std::string ExtractFileExt(const std::string& AFileName);  // ".log", or ""
std::string FileNameWithoutExtension(const std::string& AFileName);
// "a/b.log" with "_1" → "a/b_1.log"
std::string FileNameWithSuffix(const std::string& AFileName, const std::string& ASuffix);
// The name itself when free, else with "_1" … "_9999" before the extension; "" when none is.
std::string FreeFileName(const std::string& AFileName);

// An advisory lock (flock) on a lock file of its own, for a read-add-write of a file that is
// replaced by a rename on every write: a lock on that file itself would not hold, as each writer
// would lock a different file. The lock file is created when missing and left in place, since
// removing it would let a later run lock a new file while an earlier one still holds the old.
// The lock ends with Unlock, the destructor or the process. Belongs to one thread at a time.
class TLockFile {
public:
    explicit TLockFile(std::string AFileName) : FFileName(std::move(AFileName)) { }
    TLockFile(const TLockFile&)            = delete;
    TLockFile& operator=(const TLockFile&) = delete;
    ~TLockFile() { Unlock(); }

    // Waits at most ATimeout for the lock: true when it is held. False when another holds it all
    // that time; EIOException when the lock file cannot be opened or created.
    bool Lock(std::chrono::milliseconds ATimeout);
    void Unlock();  // also closes the lock file
    bool Locked() const { return FHandle >= 0; }
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int         FHandle = -1;  // open only while locked
};

// Reads a CSV file: fields separated by tab, "," or ";"; double quotes enclose a field
// (a doubled quote is one quote; separators and line breaks inside belong to the field);
// empty lines are skipped, lines beginning with "#" too unless AcceptRemark. The first row
// names the columns; ReadLine gives each row's values in the order of AColumnNames.
class TCSVFile {
public:
    // EIOException when the file cannot be read.
    void Open(const std::string& AFileName, const std::vector<std::string>& AColumnNames);
    bool Eof() const { return FRowIndex >= FRows.size(); }
    // The next row's values in the caller's column order ("" for a missing column).
    std::vector<std::string> ReadLine();

    bool                            AcceptRemark = false;
    const std::vector<std::string>& Errors() const { return FErrors; }

private:
    std::vector<std::vector<std::string>> FRows;  // data rows after the header
    std::vector<int>                      FColumnIndexes;  // file column → caller column or -1
    std::size_t                           FColumnCount = 0;
    std::size_t                           FRowIndex    = 0;
    std::vector<std::string>              FErrors;
};
}  // namespace app
