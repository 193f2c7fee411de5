#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {
// A named file whose contents are kept in memory; setting another name loads that file.
class TRWFile {
public:
    TRWFile()                          = default;
    TRWFile(const TRWFile&)            = delete;
    TRWFile& operator=(const TRWFile&) = delete;
    virtual ~TRWFile()                 = default;

    const std::string& FileName() const { return FFileName; }
    void               SetFileName(const std::string& AValue);  // a new name loads it
    void               Open(const std::string& AFileName) { SetFileName(AFileName); }

protected:
    // The load/save operation: load (false) discards the contents and reads the file anew;
    // save (true) writes the file.
    virtual void RWData(bool ASave) = 0;

    std::string FFileName;
};

// The program's INI reader and writer. Text format: "[Section]" lines and "key=value" lines
// below them, no comments, no escapes; names compared exactly; a repeated section or key adds
// another entry and lookups find the first. Saved as UTF-8 with a byte-order mark, only when
// something was written since the last save, and then only when the text differs from the
// file's, through a protected file: a failed write (a full disk) leaves the old file whole, and
// a file reached through a symbolic link is written where the link points, its permission bits
// kept. Text without a byte-order mark that is not UTF-8 is read in the 8-bit code page (a name
// typed in Latin-1 stays that name). A file that exists but cannot be read as text (unreadable,
// not a plain file, binary, larger than 16 MiB, an unknown charset) is reported and treated as
// empty, and then never written, so nothing of the user's is lost. Belongs to one thread at a
// time.
class TQIniFile : public TRWFile {
public:
    TQIniFile() = default;
    explicit TQIniFile(const std::string& AFileName);  // reads the file if it exists
    ~TQIniFile() override;  // saves when changed; reports a failure, never throws

    // Plain values
    std::string ReadString(const std::string& ASection, const std::string& AKey,
                           const std::string& ADefault);
    void        WriteString(const std::string& ASection, const std::string& AKey,
                            const std::string& AValue);
    // "0"/"1"; read as an integer, non-zero = true; missing or empty gives the default.
    bool          ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault);
    void          WriteBool(const std::string& ASection, const std::string& AKey, bool AValue);
    // Plain decimal; read with every "," removed, an optional sign run and the digits;
    // missing or empty gives the default.
    std::int64_t  ReadInteger(const std::string& ASection, const std::string& AKey,
                              std::int64_t ADefault);
    void          WriteInteger(const std::string& ASection, const std::string& AKey,
                               std::int64_t AValue);
    std::uint64_t ReadUInt64(const std::string& ASection, const std::string& AKey,
                             std::uint64_t ADefault);
    void          WriteUInt64(const std::string& ASection, const std::string& AKey,
                              std::uint64_t AValue);
    // Shortest general form with "." decimals; missing or unreadable gives the default.
    double ReadFloat(const std::string& ASection, const std::string& AKey, double ADefault);
    void   WriteFloat(const std::string& ASection, const std::string& AKey, double AValue);

    // Two-way operations: read into AValue while Save() is false, write it while true.
    bool Save() const { return FSave; }
    void SetSave(bool AValue) { FSave = AValue; }
    void RWString(const std::string& ASection, const std::string& AKey, std::string& AValue);
    void RWBool(const std::string& ASection, const std::string& AKey, bool& AValue);
    void RWNum(const std::string& ASection, const std::string& AKey, std::int64_t& AValue);
    void RWNum(const std::string& ASection, const std::string& AKey, std::uint64_t& AValue);
    void RWNum(const std::string& ASection, const std::string& AKey, double& AValue);
    // Writing: stores AValue. Reading: adds the stored number to AValue (a missing key adds 0).
    void ReadAndIncrementOrWrite(const std::string& ASection, const std::string& AKey,
                                 std::uint64_t& AValue);

    // Sections and keys
    bool        SectionExists(const std::string& ASection);
    bool        ValueExists(const std::string& ASection, const std::string& AKey);
    void        AddSection(const std::string& ASection);  // unless it exists
    void        EmptySection(const std::string& ASection);   // removes its keys
    void        DeleteSection(const std::string& ASection);  // every section of that name
    void        EraseSection(const std::string& ASection) { DeleteSection(ASection); }
    void        DeleteValue(const std::string& ASection, const std::string& AKey);
    int         SectionCount();
    std::string GetSectionName(int AIndex);
    std::vector<std::string> SectionKeys(const std::string& ASection);

    // The whole text
    void        ParseString(const std::string& AText);  // replaces the contents
    std::string AsString();  // CR LF, then the sections separated by an empty line
    void        LoadFromFile();
    // Writes the file (only when its text differs); answers whether the file now holds the
    // contents. A failure is reported (not raised) and leaves FileSaved false.
    bool UpdateFile();
    bool FileSaved() const { return FFileSaved; }
    void FreeData();  // forgets the contents; the next access loads the file again

protected:
    void RWData(bool ASave) override;

private:
    struct TSection {
        std::string                                      Name;
        std::vector<std::pair<std::string, std::string>> Keys;
    };

    void                EnsureLoaded();
    TSection*           FindSection(const std::string& ASection);
    const std::string*  FindValue(const std::string& ASection, const std::string& AKey);
    void                Changed() { FFileSaved = false; }

    bool                  FInMemory  = false;  // contents loaded
    bool                  FFileSaved = true;   // nothing unsaved
    bool                  FKeepFile  = false;  // the file exists but was not read: never written
    bool                  FSave      = false;  // direction of the two-way operations
    std::vector<TSection> FSections;
};

// The program's configuration files; set and cleared by the application.
extern TQIniFile* MainIni;
extern TQIniFile* LocalIni;

// Where a failed save is reported. By default only the main log hears of it (at mlError); the
// message layer, which lies above this library, installs a report that tells the user as well.
// nullptr restores the default.
using TIniErrorReport = void (*)(const std::string& AText);
void SetIniErrorReport(TIniErrorReport AReport);
}  // namespace app
