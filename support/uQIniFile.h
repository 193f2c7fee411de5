#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/uFormatting.h"

namespace app {
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool         operator==(const TPoint&) const = default;
};
struct TRect {
    std::int32_t Left   = 0;
    std::int32_t Top    = 0;
    std::int32_t Right  = 0;
    std::int32_t Bottom = 0;
    bool         operator==(const TRect&) const = default;
};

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

    // Dates "yyyy-mm-dd" ("" for 0), times "hh:mm:ss" with ".zzz" only when the milliseconds
    // are not 0, date-times as date, blank, time. A missing, empty or unreadable value gives the
    // default.
    TDateTime ReadDate(const std::string& ASection, const std::string& AKey, TDateTime ADefault);
    void      WriteDate(const std::string& ASection, const std::string& AKey, TDateTime AValue);
    TDateTime ReadTime(const std::string& ASection, const std::string& AKey, TDateTime ADefault);
    void      WriteTime(const std::string& ASection, const std::string& AKey, TDateTime AValue);
    TDateTime ReadDateTime(const std::string& ASection, const std::string& AKey,
                           TDateTime ADefault);
    void      WriteDateTime(const std::string& ASection, const std::string& AKey, TDateTime AValue);
    void RWDate(const std::string& ASection, const std::string& AKey, TDateTime& AValue);
    void RWTime(const std::string& ASection, const std::string& AKey, TDateTime& AValue);
    void RWDateTime(const std::string& ASection, const std::string& AKey, TDateTime& AValue);

    // Integers of every width and single floats; a stored number beyond the type's range is
    // taken as the nearest end of the range.
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    void RWNum(const std::string& ASection, const std::string& AKey, T& AValue);
    void RWNum(const std::string& ASection, const std::string& AKey, float& AValue);

    // An enumeration under the key of its type name without the leading "T", stored by the
    // value's name; reading accepts a name (any case) or, when the text begins with a digit, a
    // number; an unknown one leaves AValue as it is.
    void RWEnum(const std::string& ASection, const std::string& ATypeName,
                const std::vector<std::string>& ANames, int& AValue);
    template <typename E>
        requires std::is_enum_v<E>
    void RWEnum(const std::string& ASection, const std::string& ATypeName,
                const std::vector<std::string>& ANames, E& AValue)
    {
        int value = static_cast<int>(AValue);
        RWEnum(ASection, ATypeName, ANames, value);
        AValue = static_cast<E>(value);
    }
    // "x;y" and "left;top;right;bottom"; a value of another shape leaves AValue as it is.
    void RWPoint(const std::string& ASection, const std::string& AKey, TPoint& AValue);
    void RWRect(const std::string& ASection, const std::string& AKey, TRect& AValue);
    // Line breaks, tabs and other control characters escaped ("\n", "\\" …), so the value
    // stays on its line.
    void RWMultilineString(const std::string& ASection, const std::string& AKey,
                           std::string& AValue);
    // A file name; "%NAME%" and "$NAME" in a stored name are expanded from the environment.
    void RWFileName(const std::string& ASection, const std::string& AKey, std::string& AValue);
    // A list of names in its own section: "Count", then the keys "0", "1" …; writing removes
    // the keys of a longer list stored before.
    void RWFileNames(const std::string& ASection, std::vector<std::string>& AValue);

    // The general forms: the value passes through a getter and a setter (a property) instead
    // of a variable.
    void RWStringF(const std::string& ASection, const std::string& AKey,
                   const std::function<std::string()>& AGetter,
                   const std::function<void(const std::string&)>& ASetter);
    void RWSGF(const std::string& ASection, const std::string& AKey,
               const std::function<std::int64_t()>& AGetter,
               const std::function<void(std::int64_t)>& ASetter);
    void RWFGF(const std::string& ASection, const std::string& AKey,
               const std::function<double()>& AGetter, const std::function<void(double)>& ASetter);
    void RWBGF(const std::string& ASection, const std::string& AKey,
               const std::function<bool()>& AGetter, const std::function<void(bool)>& ASetter);

    // Custom readers and writers: a callback that reads its settings (ASave false) or writes
    // them (true) with the two-way operations. Registering calls it at once to read; it is
    // called again to read after each load and to write before each save; unregistering calls
    // it once more to write. The handle names it for UnregisterRW.
    using TRWCallback = std::function<void(TQIniFile& AIni, bool ASave)>;
    int  RegisterRW(TRWCallback ACallback);
    void UnregisterRW(int AHandle);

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
    // Positions in file order; -1 when there is none. Repeated names find the first.
    int  GetSectionIndex(const std::string& ASection);
    int  ValueCount(int ASectionIndex);
    int  GetValueIndex(int ASectionIndex, const std::string& AKey);
    // The key and value at AValueIndex of the section at ASectionIndex; false when out of range.
    bool GetKeyValue(int ASectionIndex, int AValueIndex, std::string& AKey, std::string& AValue);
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
    std::vector<std::pair<int, TRWCallback>> FRWList;  // registered readers and writers
    int                                      FNextRWHandle = 1;

    void CallRW(const TRWCallback& ACallback, bool ASave);
    void CallRWList(bool ASave);
};

template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void TQIniFile::RWNum(const std::string& ASection, const std::string& AKey, T& AValue)
{
    if constexpr (std::is_signed_v<T>) {
        std::int64_t value = AValue;
        RWNum(ASection, AKey, value);
        AValue = static_cast<T>(std::clamp<std::int64_t>(value, std::numeric_limits<T>::min(),
                                                         std::numeric_limits<T>::max()));
    } else {
        std::uint64_t value = AValue;
        if (!FSave && ReadInteger(ASection, AKey, 0) < 0) {
            AValue = 0;  // the nearest value, not the two's complement
            return;
        }
        RWNum(ASection, AKey, value);
        AValue = static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
    }
}

// The program's configuration files; set and cleared by the application.
extern TQIniFile* MainIni;
extern TQIniFile* LocalIni;

// Where a failed save is reported. By default only the main log hears of it (at mlError); the
// message layer, which lies above this library, installs a report that tells the user as well.
// nullptr restores the default.
using TIniErrorReport = void (*)(const std::string& AText);
void SetIniErrorReport(TIniErrorReport AReport);
}  // namespace app
