#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/uDateTime.h"
#include "support/uMessageLevel.h"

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

// The program's INI reader and writer. It keeps everything it does not change: comments (lines
// beginning with ";" or "#"), blank lines, lines before the first section, the order of sections
// and keys, keys it does not know, lines it cannot place, the spacing around "=", each line's
// end and the file's encoding (UTF-8 with or without a byte-order mark, the 8-bit code page,
// UTF-16). A file read and written back unchanged keeps its bytes; a changed value is replaced
// in its line, a new key goes after the last key of its section, a new section at the end. Only
// a file the program creates gets a byte-order mark (UTF-8) and the plain form: an empty line,
// then "[Section]" and "key=value" lines, sections separated by an empty line.
// A section line is "[Name]"; a key line is "key=value" in a section (a line without "=" is a
// key with an empty value). Blanks and tabs around a section name, a key and a value are not
// part of them, so a hand-written "Count = 5" is the key Count; a value written with blanks
// around it reads back without them. Names are compared exactly; a repeated section or key is
// kept, and lookups find the first.
// Saved only when something was written since the last save, and then only when the bytes
// differ from the file's, through a protected file: a failed write (a full disk, a file-size
// limit) leaves the old file whole, and a file reached through a symbolic link is written where
// the link points, its permission bits kept. Never written, and reported once when read: a file
// that exists but cannot be read as text (unreadable, not a plain file, binary, larger than
// 16 MiB, an unknown charset), a read-only file, and a symbolic link whose target does not
// exist (nothing is created there). A number beyond its type's range is reported and taken as
// the nearest value of the range. Belongs to one thread at a time.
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
    // missing or empty gives the default; beyond the range, the nearest end (reported).
    std::int64_t  ReadInteger(const std::string& ASection, const std::string& AKey,
                              std::int64_t ADefault);
    void          WriteInteger(const std::string& ASection, const std::string& AKey,
                               std::int64_t AValue);
    std::uint64_t ReadUInt64(const std::string& ASection, const std::string& AKey,
                             std::uint64_t ADefault);
    void          WriteUInt64(const std::string& ASection, const std::string& AKey,
                              std::uint64_t AValue);
    // Shortest general form with "." decimals; missing or unreadable gives the default, and so
    // does a number beyond the range of a double (reported).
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
    // Writing: stores AValue. Reading: adds the stored number to AValue (a missing key adds 0;
    // a sum beyond the largest value stays at that value).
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
    // reported and taken as the nearest end of the range.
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
    void        ParseString(const std::string& AText);  // replaces the contents with UTF-8 text
    // Replaces the contents with a file's bytes; false (and empty contents) when they are no
    // INI text: binary, or in a charset that is not read.
    bool        ParseBytes(const std::string& AData);
    std::string AsString();  // the text as UTF-8, without a byte-order mark
    std::string AsBytes();   // the bytes a save writes: the mark and the text in its encoding
    void        LoadFromFile();  // reads the file again; unsaved changes are dropped
    // Whether a save may write the file: false for a file that is kept as it is (see above).
    bool        Writable() const { return !FKeepFile; }
    // Writes the file (only when its text differs); answers whether the file now holds the
    // contents. A failure is reported (not raised) and leaves FileSaved false.
    bool UpdateFile();
    bool FileSaved() const { return FFileSaved; }
    void FreeData();  // forgets the contents; the next access loads the file again

protected:
    void RWData(bool ASave) override;

private:
    // How the file's text is encoded; every line keeps its bytes in this form.
    enum TTextForm : std::uint8_t { tfUtf8, tfCodePage, tfUtf16LE, tfUtf16BE };
    enum TLineKind : std::uint8_t { lkOther, lkSection, lkKey };  // lkOther: comment, blank …
    struct TLine {
        std::string Raw;    // the line's bytes as the file has them, without the line end
        std::string End;    // the line end's bytes; "" for a last line without one
        TLineKind   Kind = lkOther;
        std::string Name;   // of a section or a key, without the blanks around it
        std::string Value;  // of a key, without the blanks around it
    };
    static constexpr std::size_t cNone = static_cast<std::size_t>(-1);

    void        EnsureLoaded();
    std::string Decode(std::string_view ARaw) const;
    std::string Encode(std::string_view AText) const;
    void        SetLines(std::string_view AData, std::size_t AStart);  // splits and classifies
    void        Classify(TLine& ALine, bool AInSection) const;
    TLine       NewLine(const std::string& AText) const;
    void        InsertLine(std::size_t AIndex, TLine ALine);
    std::size_t FindSectionLine(const std::string& ASection);
    std::size_t SectionEnd(std::size_t AHeader) const;  // the next section line, or the end
    std::size_t FindKeyLine(const std::string& ASection, const std::string& AKey);
    std::size_t SectionLine(int ASectionIndex);  // the line of the n-th section
    std::size_t AppendSection(const std::string& ASection);
    const std::string* FindValue(const std::string& ASection, const std::string& AKey);
    void        ReportOutOfRange(const std::string& ASection, const std::string& AKey,
                                 const std::string& AValue, const std::string& ATaken) const;
    void        Changed()
    {
        FFileSaved  = false;
        FSaveFailed = false;
    }

    bool               FInMemory  = false;  // contents loaded
    bool               FFileSaved = true;   // nothing unsaved
    bool               FKeepFile  = false;  // the file exists but must not be written
    bool               FSaveFailed = false; // the last save failed, and nothing changed since
    bool               FSave      = false;  // direction of the two-way operations
    std::string        FMark;               // the byte-order mark the file begins with
    TTextForm          FForm = tfUtf8;
    std::string        FLineEnd = "\r\n";   // for new lines, as text: the file's first line end
    std::vector<TLine> FLines;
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
        const std::int64_t taken = std::clamp<std::int64_t>(value, std::numeric_limits<T>::min(),
                                                            std::numeric_limits<T>::max());
        if (!FSave && taken != value)
            ReportOutOfRange(ASection, AKey, ReadString(ASection, AKey, ""), std::to_string(taken));
        AValue = static_cast<T>(taken);
    } else {
        std::uint64_t value = AValue;
        if (!FSave && ReadInteger(ASection, AKey, 0) < 0) {
            // The nearest value, not the two's complement (ReadUInt64 has reported it).
            AValue = static_cast<T>(ReadUInt64(ASection, AKey, 0));
            return;
        }
        RWNum(ASection, AKey, value);
        const std::uint64_t taken = std::min<std::uint64_t>(value, std::numeric_limits<T>::max());
        if (!FSave && taken != value)
            ReportOutOfRange(ASection, AKey, ReadString(ASection, AKey, ""), std::to_string(taken));
        AValue = static_cast<T>(taken);
    }
}

// The program's configuration files; set and cleared by the application.
extern TQIniFile* MainIni;
extern TQIniFile* LocalIni;

// Where the files' problems are reported: a failed save (mlError), a file that is kept as it
// is and a number out of range (mlWarning). By default only the main log hears of them; the
// message layer, which lies above this library, installs a report that tells the user as well,
// on standard error: these reports come at start-up, before a protocol is chosen, and must
// never reach the protocol's output. nullptr restores the default.
using TIniErrorReport = void (*)(TMessageLevel ALevel, const std::string& AText);
void SetIniErrorReport(TIniErrorReport AReport);
}  // namespace app
