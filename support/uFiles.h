#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace app {
class TLogger;

// The file layer: process-wide input/output counters, a small file class, whole-file text
// reading and writing, path utilities and a CSV reader. Every function may be called from
// any thread; a TFile or TCSVFile object belongs to one thread at a time.

// Process-wide input/output counters that every block read or write adds to. The run
// statistics copy them in at start and out at the end, while no other thread does I/O.
struct TFileStatistics {
    std::uint64_t ReadCount  = 0;
    std::uint64_t WriteCount = 0;
    std::uint64_t ReadBytes  = 0;
    std::uint64_t WriteBytes = 0;
};
TFileStatistics& FileStatistics();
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
// AData without its mark, as UTF-8 (UTF-16 converted; text without a mark taken as UTF-8,
// the system code page here). Other charsets raise EIOException
// "Unsupported charset in file 'name'".
std::string DecodeText(const std::string& AData, const std::string& AFileName);

// An open file. Raises EIOException (system error text, ": ", path) when a system call fails.
// Reads and writes are unbuffered and add to FileStatistics; with a logger they are logged at
// the debug level.
class TFile {
public:
    TFile();  // logs to the main log when there is one
    TFile(const TFile&)            = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();

    // Creates a missing file for the writing modes; fmRewrite truncates, fmAppend writes at
    // the end. An open file is closed first.
    void Open(const std::string& AFileName, TFileMode AMode);
    void Close();
    // Takes an exclusive advisory lock without waiting; false when another holds one.
    bool TryLock();

    std::string   ReadAll();  // from the start, whole
    void          Write(const std::string& AData);
    void          Flush();  // to the disk
    std::uint64_t Size() const;

    bool               Opened() const { return FHandle >= 0; }
    const std::string& FileName() const { return FFileName; }
    void               SetLogger(TLogger* AValue) { FLogger = AValue; }

private:
    int         FHandle = -1;
    std::string FFileName;
    TFileMode   FMode   = fmReadOnly;
    TLogger*    FLogger = nullptr;  // not owned
};

bool FileExists(const std::string& AFileName);  // exists and is not a directory
// Exists and is a plain file: not a folder, FIFO, socket or device, whose opening or reading
// may block or never end.
bool RegularFileExists(const std::string& AFileName);
bool DirectoryExists(const std::string& ADirectory);
// Creates the folder and all missing parents; EIOException when that fails.
void ForceDirectories(const std::string& ADirectory);
// The whole file as UTF-8, its byte-order mark dropped; EIOException when it cannot be read.
std::string ReadTextFile(const std::string& AFileName);
// Writes AText unless the file holds exactly that already (then the file is not touched).
// Writes a temporary file beside it and renames it over the target, so the file is never
// left half-written. Answers whether it wrote; EIOException on failure.
bool WriteTextFile(const std::string& AFileName, const std::string& AText);
// Whether the file can be opened for reading and writing (a missing one is created).
bool CanOpenForReadWrite(const std::string& AFileName);
bool SameFileContents(const std::string& AFileName1, const std::string& AFileName2);

std::uint64_t FileSize(const std::string& AFileName);           // 0 when missing
std::time_t   FileLastWriteTime(const std::string& AFileName);  // 0 when missing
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
