#pragma once

// Console output: colour themes and the class-level writer that every text for a person goes
// through. Colours are console attribute words at this interface (foreground in bits 0-3,
// background in bits 4-7; 1 blue, 2 green, 4 red, 8 intensity) and become ANSI escape
// sequences only when written to a terminal; redirected output (a pipe or a file, as a GUI
// runs the engine) never receives them.
//
// Thread safety: every Write/WriteLine/WriteErrorLine call reaches its stream as one locked
// stdio operation, so calls from several threads never interleave within one call. No lock of
// our own is taken; a caller that needs several calls kept together brings its own lock.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "support/uMessageLevel.h"

namespace app {
enum TConsoleColor : std::uint8_t {
    ccBlack = 0,
    ccBlue,
    ccGreen,
    ccAqua,
    ccRed,
    ccPurple,
    ccYellow,
    ccLightGray,
    ccGray,
    ccLightBlue,
    ccLightGreen,
    ccLightAqua,
    ccLightRed,
    ccLightPurple,
    ccLightYellow,
    ccWhite
};

enum THorizontalAlignment : std::uint8_t { haLeft, haCenter, haRight };
enum TVerticalAlignment : std::uint8_t { vaTop, vaCenter, vaBottom };

// Output code pages as the console numbers them; from cCodePageUnicode on, every character
// passes unchanged and tables use the double-line frame.
constexpr unsigned cCodePageUnicode = 65000;
constexpr unsigned cCodePageUTF8    = 65001;

// Picks attributes that stay readable on the user's default background.
class TConsoleCustomTheme {
public:
    virtual ~TConsoleCustomTheme() = default;

    virtual std::uint16_t GetColor(TConsoleColor AForegroundColor,
                                   TConsoleColor ABackgroundColor) const = 0;
    virtual std::uint16_t GetColorForMessageLevel(TMessageLevel AMessageLevel) const = 0;

    // 1-6 <-> 9-14, 0 <-> 15, 7 <-> 8; bits above the low byte are kept.
    static std::uint16_t ChangeColorIntensity(std::uint16_t AColor);
    static bool          IsLightColor(std::uint16_t AColor);
    // Foreground + 16 * background; a foreground equal to the background changes intensity.
    static std::uint16_t ReadableColor(std::uint16_t AForegroundColor,
                                       std::uint16_t ABackgroundColor);

    TConsoleColor DefaultForegroundColor() const { return TConsoleColor(FDefaultColor & 0x0F); }
    TConsoleColor DefaultBackgroundColor() const { return TConsoleColor((FDefaultColor >> 4) & 0x0F); }

    std::uint16_t DefaultColor() const { return FDefaultColor; }
    void          SetDefaultColor(std::uint16_t AValue);  // stored as its own ReadableColor

private:
    std::uint16_t FDefaultColor = ccLightGray;
};

// The only theme: bright foregrounds on a dark background, their other intensity on a light one.
class TConsoleDarkTheme final : public TConsoleCustomTheme {
public:
    std::uint16_t GetColor(TConsoleColor AForegroundColor,
                           TConsoleColor ABackgroundColor) const override;
    std::uint16_t GetColorForMessageLevel(TMessageLevel AMessageLevel) const override;
};

// The theme of the run, created on first use with the console's attributes at that moment.
TConsoleDarkTheme& ConsoleTheme();

class TConsole {
public:
    TConsole() = delete;

    // Text without a line end; it reaches a terminal at once and is buffered when redirected.
    static void Write(const std::string& AText);
    // Sets the attribute (when it is not the theme's default and output is a terminal) and
    // restores the default after the text.
    static void Write(const std::string& AText, std::uint16_t AColorAttribute);
    static void Write(const std::string& AText, TConsoleColor AForegroundColor,
                      TConsoleColor ABackgroundColor);
    static void Write(const std::string& AText, TConsoleColor AForegroundColor);

    // As Write, then a line end; redirected output is flushed when AutoFlush is on.
    static void WriteLine();
    static void WriteLine(const std::string& AText);
    static void WriteLine(const std::string& AText, std::uint16_t AColorAttribute);
    static void WriteLine(const std::string& AText, TConsoleColor AForegroundColor,
                          TConsoleColor ABackgroundColor);
    static void WriteLine(const std::string& AText, TConsoleColor AForegroundColor);

    // A line on standard error in the theme's error colour.
    static void WriteErrorLine(const std::string& AText);

    // Pads the text to AFixedWidth characters; a longer text is cut to AFixedWidth - 1
    // characters and followed by a light yellow "»".
    static void WriteAligned(const std::string& AText, int AFixedWidth,
                             THorizontalAlignment AHorizontalAlignment,
                             TConsoleColor AForegroundColor);
    static void WriteAligned(const std::string& AText, int AFixedWidth,
                             THorizontalAlignment AHorizontalAlignment,
                             TConsoleColor AForegroundColor, TConsoleColor ABackgroundColor);

    // Columns in the low 16 bits, rows in the high 16 bits; 256 columns and 0 rows when
    // redirected or when the terminal cannot be asked.
    static std::uint32_t GetSize();
    static int           Columns() { return static_cast<int>(GetSize() & 0xFFFF); }
    // The terminal's default attribute (from COLORFGBG where the terminal sets it), 7 when
    // redirected or unknown.
    static std::uint16_t GetAttributes();
    // Standard output is not a terminal; decided once and kept.
    static bool IsRedirected();
    // Default colour, blank screen, cursor at the top left corner; nothing when redirected.
    static void ClearScreen();

    static bool AutoFlush();
    static void SetAutoFlush(bool AValue);
    static void Flush();

    // The output code page; UTF-8 unless set otherwise. Below cCodePageUnicode every "©"
    // is written as "(c)".
    static unsigned OutputCodePage();
    static void     SetOutputCodePage(unsigned AValue);

    // Reads one line of standard input without its line end; false at the end of input.
    // Confirmations read their answers here. A reader thread that buffers standard input
    // itself installs its own line source with SetLineReader (an empty function: std::cin);
    // the source answers false at the end of input.
    static bool ReadLine(std::string& ALine);
    static void SetLineReader(std::function<bool(std::string& ALine)> AReader);

    // Columns a UTF-8 text takes on a terminal (wide characters 2, combining marks 0), and the
    // byte length of its longest prefix that fits ACount columns.
    static std::size_t TextLength(std::string_view AText);
    static std::size_t TextPrefixBytes(std::string_view AText, std::size_t ACount);
};

// Test hook: while an object lives, TConsole writes into its strings instead of the process's
// streams, reads input from it, and takes the given redirection, default colour (the theme's
// DefaultColor is set to it and restored afterwards) and, when AColumns > 0, size; otherwise
// the size follows the redirection rule. Only one may live at a time; create it before the
// threads that write and destroy it after they end.
class TConsoleCapture {
public:
    explicit TConsoleCapture(bool ARedirected = true, int AColumns = 0,
                             std::uint16_t ADefaultColor = ccLightGray, int ARows = 25);
    TConsoleCapture(const TConsoleCapture&)            = delete;
    TConsoleCapture& operator=(const TConsoleCapture&) = delete;
    ~TConsoleCapture();

    std::string Output() const;
    std::string Error() const;
    void        Clear();
    void        SetInput(const std::string& AInput);

private:
    friend class TConsole;
    friend class TConsoleStreams;

    mutable std::mutex FLock;  // guards the strings and the input position
    bool               FRedirected;
    std::uint32_t      FSize;  // 0: not forced
    std::uint16_t      FDefaultColor;
    std::uint16_t      FSavedThemeColor;
    unsigned           FSavedCodePage;
    std::string        FOutput;
    std::string        FError;
    std::string        FInput;
    std::size_t        FInputPosition = 0;
};
}  // namespace app
